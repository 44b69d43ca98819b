/*
 * Compares text made by a test with a file kept in the source tree, byte for byte, and names the
 * first line that differs. Both checks ask WriteWhenUpdating first: in an update run it writes the
 * file and the check ends there, so nothing is compared. Otherwise the file is read whole and
 * compared at once, and FirstDifference walks the lines only after the texts are known to differ,
 * to word the failure.
 */
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "support/Files.h"

namespace telvaran::testing {

std::string SourcePath(const std::string& relative) { return std::string(TELVARAN_SOURCE_DIR) + "/" + relative; }
std::string BuildPath(const std::string& relative) { return std::string(TELVARAN_BINARY_DIR) + "/" + relative; }
std::string Sample(const std::string& name) { return BuildPath("samples/" + name + "/E2PROM.HEX"); }

namespace {

// A line as C++ would write it, so that a form feed or a blank at its end shows.
std::string Quoted(const std::string& line) {
    std::ostringstream quoted;
    quoted << '"';
    for (const char ch : line) {
        // Where char is signed, byte 0xE9 is negative and would print as \xFFFFFFE9; as an
        // unsigned char it prints as \xE9.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\f') quoted << "\\f";
        else if (ch == '"' || ch == '\\') quoted << '\\' << ch;
        else if (byte >= 0x20 && byte < 0x7F) quoted << ch;
        else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted << escape;
        }
    }
    quoted << '"';
    return quoted.str();
}

// Where two texts part: the first differing line with its number (lines end at '\n'),
// or nothing when they are equal byte for byte.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    // The line starting at start, and whether a '\n' ends it.
    auto lineAt = [](const std::string& text, size_t start) {
        const size_t end = text.find('\n', start);
        // For "a\nb", start 0 gives "a" with true and start 2 gives "b" with false. A start equal
        // to the size is allowed and gives an empty, unended line.
        return std::pair{text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                         end != std::string::npos};
    };
    size_t start = 0;
    for (int number = 1;; ++number) {
        const auto [got, gotEnded] = lineAt(actual, start);
        const auto [wanted, wantedEnded] = lineAt(expected, start);
        // The ended flags catch a lost last line break: "a" and "a\n" hold the same first line but
        // part here, and the message marks one of them "(the end)".
        if (got != wanted || gotEnded != wantedEnded) {
            std::ostringstream where;
            where << "line " << number << ":\n  golden: " << Quoted(wanted) << (wantedEnded ? "" : " (the end)")
                  << "\n  now:    " << Quoted(got) << (gotEnded ? "" : " (the end)");
            return where.str();
        }
        // Both lines matched in text and ending, so both texts stop here together.
        if (!gotEnded) return {};
        start += got.size() + 1;
    }
}

std::string GoldenPath(const std::string& name) { return SourcePath("tests/golden/" + name); }

}  // namespace

std::string GoldenText(const std::string& name) { return ReadFile(GoldenPath(name)); }

namespace {

bool UpdatingGolden() {
    const char* update = std::getenv("TELVARAN_UPDATE_GOLDEN");
    // Just the exact value "1" updates; "0", "true" or an empty value still compares.
    return update && std::string(update) == "1";
}

// True when the file was written.
bool WriteWhenUpdating(const std::string& path, const std::string& text) {
    if (!UpdatingGolden()) return false;
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a write that fails late still shows in the stream's state
    // below.
    out.close();
    EXPECT_TRUE(out) << "cannot write " << path;
    // True even after a failed write, so the caller does not add a comparison failure to the one
    // just reported.
    return true;
}

}  // namespace

void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = GoldenPath(name);
    if (WriteWhenUpdating(path, text)) return;
    const std::string expected = ReadFile(path);
    // ReadFile gives an empty string for a file it cannot read, so an empty golden file counts as
    // absent.
    ASSERT_FALSE(expected.empty()) << "no golden file " << path << " (scripts/update-golden makes it)";
    if (expected != text) ADD_FAILURE() << name << " differs at " << FirstDifference(text, expected);
}

void ExpectMadeFile(const std::string& relative, const std::string& text) {
    const std::string path = SourcePath(relative);
    if (WriteWhenUpdating(path, text)) return;
    if (ReadFile(path) != text)
        ADD_FAILURE() << relative << " no longer matches the program: scripts/update-golden remakes it (read the diff); "
                      << "it differs at " << FirstDifference(text, ReadFile(path));
}

}  // namespace telvaran::testing
