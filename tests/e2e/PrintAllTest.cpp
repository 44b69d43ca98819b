// The whole print-all run of both samples, through the menu into one report file, as
// golden pages; the command line's --report p must give the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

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

INSTANTIATE_TEST_SUITE_P(Samples, PrintAllTest, ::testing::Values("standard", "expanded"));

}  // namespace
}  // namespace telvaran::testing
