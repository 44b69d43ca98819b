// The whole print-all run of both samples, through the menu into one report file, as
// golden pages; the command line's --report p must give the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "e2e/ProgramFixture.h"
#include "support/Harness.h"

namespace telvaran::testing {
namespace {

// Where two texts part: the first differing line with its number (lines end at '\n'),
// or nothing when they are equal byte for byte.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    // The line starting at start, and whether a '\n' ends it.
    auto lineAt = [](const std::string& text, size_t start) {
        const size_t end = text.find('\n', start);
        return std::pair{text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                         end != std::string::npos};
    };
    size_t start = 0;
    for (int number = 1;; ++number) {
        const auto [got, gotEnded] = lineAt(actual, start);
        const auto [wanted, wantedEnded] = lineAt(expected, start);
        if (got != wanted || gotEnded != wantedEnded) {
            std::ostringstream where;
            where << "line " << number << ":\n  got      \"" << got << (gotEnded ? "\"" : "\" (the end)")
                  << "\n  expected \"" << wanted << (wantedEnded ? "\"" : "\" (the end)");
            return where.str();
        }
        if (!gotEnded) return {};
        start += got.size() + 1;
    }
}

class PrintAllTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Sample() const { return GetParam(); }
    void CopySample() {
        std::filesystem::copy_file(BuildPath("samples/" + Sample() + "/E2PROM.HEX"), folder / "E2PROM.HEX");
        std::filesystem::copy_file(BuildPath("speech.dat"), folder / "speech.dat",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_P(PrintAllTest, GoldenPagesThroughTheMenu) {
    CopySample();
    console.pushKey(std::string(1, keys::Enter));  // the offered E2PROM.HEX
    console.pushKeys("pF");
    console.pushKeys("ALL");
    console.pushKey(std::string(1, keys::Enter));
    if (Sample() == "expanded") console.pushKey(std::string(1, keys::Enter));  // remote base type 2
    console.pushKeys("x");
    const int status = Run();
    if (status != 0 && !console.snapshots.empty()) {
        // The screen of the last wait shows which prompt wanted more keys.
        std::string screen;
        for (int row = 1; row <= 25; ++row) screen += console.snapshots.back().row(row) + "\n";
        ADD_FAILURE() << screen;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(console.pendingKeys(), 0u);
    ExpectGolden("print-all-" + Sample() + ".txt", ReadFile((folder / "ALL.PRT").string()));
}

TEST_P(PrintAllTest, CommandLineReportEqualsTheGoldenPages) {
    CopySample();
    // The fixed clock of the golden pages: 12-22-2026 10:00:00.
    ::setenv("SOURCE_DATE_EPOCH", "1797933600", 1);
    CommandLine command = ParseCommandLine({"--report", "p", "E2PROM.HEX"});
    command.executablePath = BuildPath("telvaran");
    std::ostringstream out, err;
    const int status = RunCommandLine(command, out, err);
    ::unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_EQ(status, 0) << err.str();
    const std::string golden = ReadFile(SourcePath("tests/golden/print-all-" + Sample() + ".txt"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(FirstDifference(out.str(), golden), "") << "--report p differs from the print-all golden pages";

    // Plain lines are the golden pages' report lines without the page furniture.
    command = ParseCommandLine({"--report", "e", "--plain", "E2PROM.HEX"});
    command.executablePath = BuildPath("telvaran");
    std::ostringstream plain;
    ASSERT_EQ(RunCommandLine(command, plain, err), 0);
    std::vector<std::string> pageLines;
    for (const std::string& line : SplitLines(ReadFile(SourcePath("tests/golden/timers-" + Sample() + ".txt")))) {
        const bool header = line.find("Report: ") != std::string::npos || line.find("[Input File: ") != std::string::npos ||
                            line.find("________") == 0 || line.find("12-22-2026") == 0;
        if (!header && line.find_first_not_of(" \f") != std::string::npos) pageLines.push_back(line.substr(5));
    }
    std::vector<std::string> plainLines;
    for (const std::string& line : SplitLines(plain.str()))
        if (!line.empty()) plainLines.push_back(line);
    EXPECT_EQ(plainLines, pageLines);
}

// The pages of a report file, each without its form feed.
std::vector<std::string> Pages(const std::string& text) {
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1)
        pages.push_back(text.substr(start, feed - start));
    return pages;
}

std::string PageTitle(const std::string& page) {
    const std::vector<std::string> lines = SplitLines(page);
    return lines.size() > 3 && lines[3].rfind("      Report: ", 0) == 0 ? lines[3].substr(14) : "";
}

// ESC typed while the access codes (k) are scanned stops the whole print-all run: the
// page of k is ended, and no later report writes a page, not even an empty one.
TEST_P(PrintAllTest, EscapeDuringTheAccessCodeScanEndsTheRun) {
    CopySample();
    console.pushKey(std::string(1, keys::Enter));  // the offered E2PROM.HEX
    console.pushKeys("pF");
    console.pushKeys("ALL");
    console.pushKey(std::string(1, keys::Enter));
    // The menu again; the remote base question (expanded) would take it and then hang up.
    console.pushKeys("x");
    // Typed while the scan works: other keys for codes 200 to 299, then ESC.
    for (int code = 200; code < 300; ++code) console.pushPollKey(" ");
    console.pushPollKey(std::string(1, keys::Escape));
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(console.pendingKeys(), 0u);

    const std::string goldenPath = SourcePath("tests/golden/print-all-" + Sample() + ".txt");
    const std::vector<std::string> golden = Pages(ReadFile(goldenPath));
    size_t accessCodes = 0;  // the first page of report k
    while (accessCodes < golden.size() && PageTitle(golden[accessCodes]) != "Individual User Access Codes")
        ++accessCodes;
    ASSERT_LT(accessCodes, golden.size());

    const std::string text = ReadFile((folder / "ALL.PRT").string());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\f');
    const std::vector<std::string> pages = Pages(text);
    ASSERT_EQ(pages.size(), accessCodes + 1) << "pages of the reports after k";
    for (size_t page = 0; page < accessCodes; ++page) EXPECT_EQ(pages[page], golden[page]) << "page " << page + 1;
    // The stopped report's page: its header, its first (empty) line, the codes' line
    // dropped after ESC, the filling lines and the footer.
    const std::vector<std::string> lines = SplitLines(pages.back());
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(PageTitle(pages.back()), "Individual User Access Codes");
    for (size_t line = 6; line + 1 < lines.size(); ++line)
        EXPECT_EQ(lines[line].find_first_not_of(' '), std::string::npos) << "line " << line + 1 << ": " << lines[line];
    EXPECT_EQ(lines.back().substr(72), "Page " + std::to_string(accessCodes + 1));
}

INSTANTIATE_TEST_SUITE_P(Samples, PrintAllTest, ::testing::Values("standard", "expanded"));

}  // namespace
}  // namespace telvaran::testing
