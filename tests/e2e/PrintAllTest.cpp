// The whole print-all run of both samples, through the menu into one report file and
// through the command line's --report p: both give the golden pages byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/ProgramFixture.h"
#include "support/CommandLineRun.h"
#include "support/Golden.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

class PrintAllTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Sample() const { return GetParam(); }
    // Loads the sample as the offered E2PROM.HEX and asks for every report into the file ALL.
    void TypePrintAllToFile() {
        CopySample(Sample());
        console.pushKey(std::string(1, keys::Enter));
        console.pushKeys("pF");
        console.pushKeys("ALL");
        console.pushKey(std::string(1, keys::Enter));
    }
};

TEST_P(PrintAllTest, GoldenPagesThroughTheMenu) {
    TypePrintAllToFile();
    if (Sample() == "expanded") console.pushKey(std::string(1, keys::Enter));  // remote base type 2
    console.pushKeys("x");
    const int status = Run();
    if (status != 0 && !console.snapshots.empty()) {
        // The screen of the last wait shows which prompt wanted more keys.
        ADD_FAILURE() << console.snapshots.back().text();
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(console.pendingKeys(), 0u);
    ExpectGolden("print-all-" + Sample() + ".txt", ReadFile(folder / "ALL.PRT"));
}

// The page furniture of a printed page: its header lines, its footer and the form feeds.
bool PageFurniture(const std::string& line) {
    return line.find("Report: ") != std::string::npos || line.find("[Input File: ") != std::string::npos ||
           line.starts_with("________") || line.starts_with("12-22-2026") ||
           line.find_first_not_of(" \f") == std::string::npos;
}

TEST_P(PrintAllTest, GoldenPagesThroughTheCommandLine) {
    CopySample(Sample());
    SourceDateVariable goldenMoment(GoldenMoment);
    const CliRun all = Telvaran({"--report", "p", "E2PROM.HEX"});
    ASSERT_EQ(all.status, 0) << all.err;
    ExpectGolden("print-all-" + Sample() + ".txt", all.out);

    // Plain lines are the report lines of the pages without their furniture and margin.
    const CliRun timers = Telvaran({"--report", "e", "E2PROM.HEX"});
    ASSERT_EQ(timers.status, 0) << timers.err;
    ExpectGolden("timers-" + Sample() + ".txt", timers.out);
    std::vector<std::string> pageLines;
    for (const std::string& line : SplitLines(timers.out))
        if (!PageFurniture(line)) pageLines.push_back(line.substr(5));
    const CliRun plain = Telvaran({"--report", "e", "--plain", "E2PROM.HEX"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> plainLines;
    for (const std::string& line : SplitLines(plain.out))
        if (!line.empty()) plainLines.push_back(line);
    EXPECT_EQ(plainLines, pageLines);
}

// ESC typed while the access codes (k) are scanned stops the whole print-all run: the
// page of k is ended, and no later report writes a page, not even an empty one.
TEST_P(PrintAllTest, EscapeDuringTheAccessCodeScanEndsTheRun) {
    TypePrintAllToFile();
    // The menu again; the remote base question (expanded) would take it and then hang up.
    console.pushKeys("x");
    // Typed while the scan works: other keys for codes 200 to 299, then ESC.
    for (int code = 200; code < 300; ++code) console.pushPollKey(" ");
    console.pushPollKey(std::string(1, keys::Escape));
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(console.pendingKeys(), 0u);

    const std::vector<std::string> golden = SplitPages(GoldenText("print-all-" + Sample() + ".txt"));
    size_t accessCodes = 0;  // the first page of report k
    while (accessCodes < golden.size() && PageTitle(golden[accessCodes]) != "Individual User Access Codes")
        ++accessCodes;
    ASSERT_LT(accessCodes, golden.size());

    const std::string text = ReadFile(folder / "ALL.PRT");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\f');
    const std::vector<std::string> pages = SplitPages(text);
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
