// The macro set report as a whole: which sets it reports, its question, its pages and
// the ESC at a page wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/Reports.h"
#include "support/Harness.h"

namespace telvaran {
namespace {

using testing::Harness;

const std::string Prompt = " which macro set ? ( 0-9) to examine ";

// The set titles of the pages, in page order ("Macro set 3" ...).
std::vector<std::string> PageTitles(const std::string& text) {
    std::vector<std::string> titles;
    for (const std::string& page : testing::SplitPages(text)) titles.push_back(testing::PageTitle(page));
    return titles;
}

std::vector<std::string> Repeated(const std::string& title, int pages) { return std::vector<std::string>(pages, title); }

// 126 lines on 51-line pages: three pages a set (standard image).
constexpr int PagesPerSet = 3;

TEST(MacroSetReport, PrintAllReportsTheTenSetsEachOnItsOwnPagesWithoutAsking) {
    Harness harness;
    harness.printAll = true;
    const std::string text = harness.RunToFile(MacroSetReport);
    std::vector<std::string> expected;
    for (int set = 0; set < 10; ++set) {
        const auto pages = Repeated("Macro set " + std::to_string(set), PagesPerSet);
        expected.insert(expected.end(), pages.begin(), pages.end());
    }
    EXPECT_EQ(PageTitles(text), expected);
    EXPECT_EQ(harness.console.screenText().find(Prompt), std::string::npos);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(MacroSetReport, AsksForASetAgainUntilItIsZeroToNine) {
    Harness harness;
    harness.console.pushKeys("12\r-1\r3\r");
    const std::string text = harness.RunToFile(MacroSetReport);
    EXPECT_EQ(PageTitles(text), Repeated("Macro set 3", PagesPerSet));
    EXPECT_EQ(harness.console.pendingKeys(), 0u);
    EXPECT_FALSE(harness.console.cursorVisible());
}

TEST(MacroSetReport, TheQuestionStandsOnTheScreenEachTimeItIsAsked) {
    Harness harness;
    harness.console.pushKeys("12\r-1\r");  // then the keys run out: the wait gives up
    const std::string text = harness.RunToFile(MacroSetReport);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Count(harness.console.screenText(), Prompt + "? "), 3u);
    EXPECT_FALSE(harness.console.cursorVisible());
}

TEST(MacroSetReport, APresetAnswerTakesThePlaceOfTheQuestion) {
    Harness harness;
    harness.answers.macroSet = 7;
    const std::string text = harness.RunToFile(MacroSetReport);
    EXPECT_EQ(PageTitles(text), Repeated("Macro set 7", PagesPerSet));
    EXPECT_EQ(harness.console.screenText().find(Prompt), std::string::npos);
}

TEST(MacroSetReport, APresetAnswerNarrowsAPrintAllRunToItsSet) {
    Harness harness;
    harness.printAll = true;
    harness.answers.macroSet = 2;
    EXPECT_EQ(PageTitles(harness.RunToFile(MacroSetReport)), Repeated("Macro set 2", PagesPerSet));
}

TEST(MacroSetReport, GivingUpAtTheQuestionWritesNothing) {
    Harness harness;  // no keys: the wait counts as a hang-up
    const std::string text = harness.RunToFile(MacroSetReport);
    EXPECT_EQ(text, "");
    EXPECT_NE(harness.console.screenText().find(Prompt), std::string::npos);
}

// On the screen a set of 126 lines waits before lines 23, 45, 67, 89 and 111 and at its end.
struct EscCase {
    const char* name;
    bool printAll;
    std::string keysBeforeEsc;  // the page waits answered before ESC
    const char* lastTitle;      // the status row after the report
    const char* stoppedIn;      // the set the report was in when it stopped
};

void PrintTo(const EscCase& escCase, std::ostream* os) { *os << escCase.name; }

class MacroSetEsc : public ::testing::TestWithParam<EscCase> {};

TEST_P(MacroSetEsc, EndsTheReportWithoutAnotherWait) {
    Harness harness;
    harness.printAll = GetParam().printAll;
    if (!GetParam().printAll) harness.answers.macroSet = 4;  // a preset set would narrow print-all too
    harness.console.pushKeys(GetParam().keysBeforeEsc);
    harness.console.pushKey(std::string(1, keys::Escape));
    harness.console.pushKeys("zz");  // would be taken by any further wait
    harness.RunOnScreen(MacroSetReport);
    EXPECT_EQ(harness.console.pendingKeys(), 2u);
    EXPECT_TRUE(harness.app.writer.Stopped());
    const std::string title = std::string(GetParam().lastTitle) + " ";
    EXPECT_EQ(harness.console.rowText(25).substr(0, title.size()), title);
    EXPECT_EQ(harness.app.writer.Title(), GetParam().stoppedIn);
}

INSTANTIATE_TEST_SUITE_P(
    PageWaits, MacroSetEsc,
    ::testing::Values(EscCase{"FirstWaitOfOneSet", false, "", "Report: Macro set 4", "Macro set 4"},
                      EscCase{"ThirdWaitOfOneSet", false, "  ", "Report: Macro set 4", "Macro set 4"},
                      EscCase{"FirstWaitOfPrintAll", true, "", "Report: Macro set 0", "Macro set 0"},
                      // ESC at set 1's last wait: set 2 stops after its first line, 3 to 9 never start.
                      EscCase{"EndOfASetInPrintAll", true, std::string(11, ' '), "Report: Macro set 1",
                              "Macro set 2"}),
    [](const ::testing::TestParamInfo<EscCase>& info) { return info.param.name; });

TEST(MacroSetReport, OneSetOnTheScreenWaitsAtEachPageAndAtItsEnd) {
    Harness harness;
    harness.answers.macroSet = 5;
    harness.console.pushKeys("abcdef" "zz");
    harness.RunOnScreen(MacroSetReport);
    EXPECT_EQ(harness.console.pendingKeys(), 2u);
    EXPECT_FALSE(harness.app.writer.Stopped());
}

TEST(MacroSetReport, AFailedReportFileEndsThePrintAllRunInTheFirstSet) {
    Harness harness;
    StringChannel file(ChannelKind::File);
    file.failWith(61);
    harness.printAll = true;
    harness.RunTo(file, MacroSetReport);
    EXPECT_EQ(harness.app.writer.FailureCode(), 61);
    EXPECT_EQ(harness.app.writer.Title(), "Macro set 0");
    EXPECT_EQ(file.text(), "");
}

}  // namespace
}  // namespace telvaran
