// The macro set report as a whole: which sets it reports, its question, its pages and
// the ESC at a page wait.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/HostError.h"
#include "reports/Reports.h"
#include "reports/macro/MacroCatalog.h"
#include "support/CollectedSettings.h"
#include "support/ImageBytes.h"
#include "support/PageText.h"
#include "support/ReportRun.h"

namespace telvaran {
namespace {

using testing::ScreenRun;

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
    ScreenRun harness;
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
    ScreenRun harness;
    harness.console.pushKeys("12\r-1\r3\r");
    const std::string text = harness.RunToFile(MacroSetReport);
    EXPECT_EQ(PageTitles(text), Repeated("Macro set 3", PagesPerSet));
    EXPECT_EQ(harness.console.pendingKeys(), 0u);
    EXPECT_FALSE(harness.console.cursorVisible());
}

TEST(MacroSetReport, TheQuestionStandsOnTheScreenEachTimeItIsAsked) {
    ScreenRun harness;
    harness.console.pushKeys("12\r-1\r");  // then the keys run out: the wait gives up
    const std::string text = harness.RunToFile(MacroSetReport);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Count(harness.console.screenText(), Prompt + "? "), 3u);
    EXPECT_FALSE(harness.console.cursorVisible());
}

TEST(MacroSetReport, APresetAnswerTakesThePlaceOfTheQuestion) {
    ScreenRun harness;
    harness.answers.macroSet = 7;
    const std::string text = harness.RunToFile(MacroSetReport);
    EXPECT_EQ(PageTitles(text), Repeated("Macro set 7", PagesPerSet));
    EXPECT_EQ(harness.console.screenText().find(Prompt), std::string::npos);
}

TEST(MacroSetReport, APresetAnswerNarrowsAPrintAllRunToItsSet) {
    ScreenRun harness;
    harness.printAll = true;
    harness.answers.macroSet = 2;
    EXPECT_EQ(PageTitles(harness.RunToFile(MacroSetReport)), Repeated("Macro set 2", PagesPerSet));
}

TEST(MacroSetReport, GivingUpAtTheQuestionWritesNothing) {
    ScreenRun harness;  // no keys: the wait counts as a hang-up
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
    ScreenRun harness;
    harness.printAll = GetParam().printAll;
    if (!GetParam().printAll) harness.answers.macroSet = 4;  // a preset set would narrow print-all too
    harness.console.pushKeys(GetParam().keysBeforeEsc);
    harness.console.pushKey(std::string(1, keys::Escape));
    harness.console.pushKeys("zz");  // would be taken by any further wait
    harness.RunOnScreen(MacroSetReport);
    EXPECT_EQ(harness.console.pendingKeys(), 2u);
    EXPECT_TRUE(harness.writer.Stopped());
    const std::string title = std::string(GetParam().lastTitle) + " ";
    EXPECT_EQ(harness.console.rowText(25).substr(0, title.size()), title);
    EXPECT_EQ(harness.writer.Title(), GetParam().stoppedIn);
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
    ScreenRun harness;
    harness.answers.macroSet = 5;
    harness.console.pushKeys("abcdef" "zz");
    harness.RunOnScreen(MacroSetReport);
    EXPECT_EQ(harness.console.pendingKeys(), 2u);
    EXPECT_FALSE(harness.writer.Stopped());
}

TEST(MacroSetReport, AFailedReportFileEndsThePrintAllRunInTheFirstSet) {
    ScreenRun harness;
    StringChannel file(ChannelKind::File);
    file.failWith(errorcode::DiskFull);
    harness.printAll = true;
    harness.RunTo(file, MacroSetReport);
    EXPECT_EQ(harness.writer.FailureCode(), errorcode::DiskFull);
    EXPECT_EQ(harness.writer.Title(), "Macro set 0");
    EXPECT_EQ(file.text(), "");
}


// --- the settings behind the lines ---

using testing::CollectedSetting;
using testing::ReportSettings;

constexpr int ExtensionRowsAddress = 0x1C80;  // row 457, set 0's extension

TEST(MacroSetReport, EveryLineOfEverySetHandsOverItsSettingsUnderTheSet) {
    testing::ReportRun run("expanded");  // all ten sets
    const ReportSettings report = run.Settings(MacroSetReport);
    // Every line but the separating one, and a tone's frequency beside its table number.
    size_t expected = 0;
    for (const std::string& line : report.plainLines)
        expected += line.find("-----------TM274") != std::string::npos ? 0 : line.ends_with(" hz)") ? 2 : 1;
    ASSERT_EQ(report.settings.size(), expected);

    std::set<std::tuple<int, std::string>> keys;
    for (const CollectedSetting& setting : report.settings) {
        ASSERT_TRUE(setting.index.has_value());
        const int set = *setting.index;
        EXPECT_EQ(setting.section, "Macro set " + std::to_string(set));
        EXPECT_TRUE(keys.insert({set, setting.key}).second) << setting.section << ": " << setting.key;
        EXPECT_FALSE(setting.secret) << setting.key;  // modes and switches, no codes
        // Within the set's own record or extension row.
        const int record = MacroSetPositions[set].Address(), extension = ExtensionRowsAddress + 16 * set;
        const bool inRecord = setting.address >= record && setting.address + setting.bytes <= record + 26;
        const bool inExtension = setting.address >= extension && setting.address + setting.bytes <= extension + 14;
        EXPECT_TRUE(inRecord || inExtension) << setting.section << ": " << setting.key;
        // A digit is the low half of the byte at its place.
        if (setting.key == "link_1_10khz_value_is") {
            const int nibble = run.image.ImageByte(MemoryAddress{setting.address}) & 0x0F;
            EXPECT_TRUE(testing::SettingIs(setting, {.type = nibble <= 9 ? SettingType::Number : SettingType::Null,
                                                          .number = nibble <= 9 ? nibble : 0}));
        }
    }
    EXPECT_EQ(keys.size(), report.settings.size());
    const CollectedSetting* first = testing::FindSetting(report.settings, "repeater_system", "Macro set 3");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(testing::SettingIs(*first, {.type = SettingType::Flag, .address = 0x8CF}));
}

struct MacroLineSetting {
    std::string key, label, text;
    SettingType type;
    double number = 0;       // Number
    std::string words = {};  // Text
    bool flag = false;       // Flag
    std::string unit = {};
    int address = 0;  // from the set's record, or with Extension added from its extension row
    int bytes = 1;
};
constexpr int Extension = 0x10000;

TEST(MacroSetReport, EachKindOfLineGivesItsTypedValueAtItsPlace) {
    ScreenRun harness;
    ConfigImage& image = harness.image;
    image.SetRowCount(ConfigImage::ExpandedRows);
    testing::FillImage(image, 0);
    constexpr int Set = 4;
    const int record = MacroSetPositions[Set].Address(), extension = ExtensionRowsAddress + 16 * Set;
    testing::SetBytes(image, record, {0x20, 0x3C, 0, 0, 0x80});  // Kerchunk off, access mode 15, INHIBIT
    testing::SetBytes(image, record + 15, {0x03});                 // Special ID PENDING
    testing::SetBytes(image, record + 20, {0xA5});                 // digits 5 and 10
    testing::SetBytes(image, record + 24, {0x03, 0x80 | 45});      // band 7, azimuth 45 steps
    testing::SetBytes(image, extension + 4, {12});                 // link 1 band not selected
    testing::SetBytes(image, extension + 8, {0x4D, 0});            // tone 12, tone off

    harness.answers = {.macroSet = Set};
    const ReportSettings report = harness.Settings(MacroSetReport);

    using T = SettingType;
    const MacroLineSetting expected[] = {
        {"kerchunk", "Kerchunk", "DISABLED", T::Flag, 0, {}, false},
        {"repeater_system", "Repeater system", "DISABLED", T::Flag, 0, {}, false},
        {"access_mode", "Access mode", "INVALID", T::Null, 0, {}, false, {}, 1},
        {"autodial_location_readback", "autodial location readback", "INHIBIT", T::Text, 0, "INHIBIT", false, {}, 4},
        {"pending_id", "", "Special ID PENDING", T::Text, 0, "Special ID PENDING", false, {}, 15},
        {"link_1_10khz_value_is", "Link 1 10khz value is", "5", T::Number, 5, {}, false, {}, 20},
        {"link_1_100khz_value_is", "Link 1 100khz value is", "invalid.", T::Null, 0, {}, false, {}, 20},
        {"pl_code_is", "PL code is #", "1", T::Number, 1, {}, false, {}, 24},
        {"remote_base_is", "Remote base is", "HF", T::Text, 0, "HF", false, {}, 24, 2},
        {"remote_base_azimuth_is", "Remote base azimuth is", "180 degrees", T::Number, 180, {}, false, "deg", 25},
        {"link_1_band", "Link 1 Band", "not selected", T::Null, 0, {}, false, {}, Extension + 4},
        {"ctcss_a_tone_table_number", "CTCSS-A Tone Table Number", "12", T::Number, 12, {}, false, {}, Extension + 8},
        {"ctcss_a_frequency", "CTCSS-A frequency", "100.0 hz", T::Number, 100, {}, false, "Hz", Extension + 8},
        {"ctcss_b_tone_table_number", "CTCSS-B Tone Table Number", "off", T::Null, 0, {}, false, {}, Extension + 9},
    };
    for (const MacroLineSetting& want : expected) {
        const CollectedSetting* got = testing::FindSetting(report.settings, want.key, "Macro set 4");
        ASSERT_NE(got, nullptr) << want.key;
        const int address = want.address >= Extension ? extension + want.address - Extension : record + want.address;
        EXPECT_TRUE(testing::SettingIs(*got, {.index = Set, .label = want.label, .type = want.type,
                                                   .number = want.number, .valueText = want.words, .flag = want.flag,
                                                   .unit = want.unit, .text = want.text, .address = address,
                                                   .bytes = want.bytes}));
    }
}

}  // namespace
}  // namespace telvaran
