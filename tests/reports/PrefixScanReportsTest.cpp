// The toll restriction and access-code reports: the table scan's bit positions and
// lines, the toll question, and the screen (progress bar on row 24, ESC during a scan).
#include <gtest/gtest.h>

#include <optional>

#include "output/ReportWriter.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/ImageBytes.h"
#include "support/RecordingConsole.h"
#include "support/ReportRun.h"

namespace telvaran {
namespace {

using testing::ScreenRun;

constexpr int TollMode = 0x0374;
constexpr int LocalTable = 0x09BC;
constexpr int AdjacentTable = 0x0A20;
constexpr int AccessTable = 0x0F9C;
constexpr uint8_t FullBlock = 219;

// The 100 bytes of a prefix or code table.
void FillTable(ConfigImage& image, int start, uint8_t value) { testing::FillBytes(image, start, 100, value); }

std::string FullLine(int first) {
    std::string line;
    for (int number = first; number < first + 14; ++number) line += std::to_string(number) + "  ";
    return line;
}

// The scan polls for ESC once per number without waiting: a poll finds ESC at
// escapeAtPoll and nothing otherwise, and never counts as a wait, so the keys pushed for
// the question and the page waits reach them. The screens at the waits are kept.
class ScanConsole : public testing::RecordingConsole {
public:
    int polls = 0;
    int escapeAtPoll = 0;  // 1-based poll that finds ESC; 0: none

    std::optional<std::string> readKey(int timeoutMs) override {
        if (timeoutMs != 0) return RecordingConsole::readKey(timeoutMs);
        if (++polls == escapeAtPoll) return std::string(1, keys::Escape);
        return std::nullopt;
    }
};

// A report run on that console, to the screen or to a report file of its own.
struct ScanRig : testing::ScreenRunOn<ScanConsole> {
    StringChannel file{ChannelKind::File};

    void Run(ReportRoutine report, bool toScreen) { RunTo(toScreen ? static_cast<Channel&>(screen) : file, report); }
};

// --- lists and bit positions (plain output) ---

TEST(TollRestrictionReport, AllBitsSetListsEverythingOrNothing) {
    std::vector<std::string> permitted = {"Toll Restrict Mode A is currently selected.", "", ""};
    for (int first = 200; first < 998; first += 14) permitted.push_back(FullLine(first));
    permitted.push_back("998  999  ");
    permitted.push_back("");
    for (int first = 200; first < 998; first += 14) permitted.push_back(FullLine(first));
    permitted.push_back("998  999  ");
    ASSERT_EQ(permitted.size(), 3u + 58 + 1 + 58);

    for (const char list : {'L', 'D'}) {
        ScreenRun h;
        FillTable(h.image, LocalTable, 0xFF);
        FillTable(h.image, AdjacentTable, 0xFF);
        h.answers.tollList = list;
        const auto lines = h.RunPlain(TollRestrictionReport);
        if (list == 'L') {
            EXPECT_EQ(lines, permitted);
        } else {
            EXPECT_EQ(lines, (std::vector<std::string>{"Toll Restrict Mode A is currently selected.", "", "", "", "", ""}));
        }
    }
}

TEST(TollRestrictionReport, ModeAndTableBitPositions) {
    struct Case {
        int table;  // which table gets the bit
        int byteIndex;
        int bit;
        std::string local, adjacent;
    };
    const std::vector<Case> cases = {
        {LocalTable, 0, 0, "200  ", ""},
        {LocalTable, 99, 0, "299  ", ""},
        {LocalTable, 99, 7, "999  ", ""},
        {LocalTable, 23, 3, "523  ", ""},
        {AdjacentTable, 0, 0, "", "200  "},
        {AdjacentTable, 99, 7, "", "999  "},
    };
    for (const Case& c : cases) {
        ScreenRun h;
        FillTable(h.image, LocalTable, 0);
        FillTable(h.image, AdjacentTable, 0);
        testing::SetBytes(h.image, c.table + c.byteIndex, {1 << c.bit});
        h.answers.tollList = 'L';
        const auto lines = h.RunPlain(TollRestrictionReport);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[3], c.local) << c.byteIndex << "/" << c.bit;
        EXPECT_EQ(lines[5], c.adjacent) << c.byteIndex << "/" << c.bit;
    }
    for (const auto& [modeByte, line] : std::vector<std::pair<uint8_t, std::string>>{
             {0x04, "Toll Restrict Mode B is currently selected."},
             {0xFB, "Toll Restrict Mode A is currently selected."}}) {
        ScreenRun h;
        testing::SetBytes(h.image, TollMode, {modeByte});
        h.answers.tollList = 'D';
        EXPECT_EQ(h.RunPlain(TollRestrictionReport).at(0), line);
    }
}

TEST(AccessCodesReport, ListsEnabledCodes) {
    struct Case {
        const char* what;
        int byteIndex;  // -1: none enabled, 100: all enabled
        int bit;
        std::vector<std::string> lines;
    };
    std::vector<std::string> all = {""};
    for (int first = 200; first < 998; first += 14) all.push_back(FullLine(first));
    all.push_back("998  999  ");
    const std::vector<Case> cases = {
        {"none", -1, 0, {"", ""}},
        {"code 523 is bit 3 of 0x0FB3", 0x0FB3 - AccessTable, 3, {"", "523  "}},
        {"code 200", 0, 0, {"", "200  "}},
        {"code 999", 99, 7, {"", "999  "}},
        {"all", 100, 0, all},
    };
    for (const Case& c : cases) {
        ScreenRun h;
        FillTable(h.image, AccessTable, c.byteIndex == 100 ? 0xFF : 0);
        if (c.byteIndex >= 0 && c.byteIndex < 100) testing::SetBytes(h.image, AccessTable + c.byteIndex, {1 << c.bit});
        EXPECT_EQ(h.RunPlain(AccessCodesReport), c.lines) << c.what;
    }
}

// --- the listed numbers as settings ---

// A table's one setting, as a test expects it: its listed numbers, ascending.
struct ListedTable {
    std::string section;
    std::string numbers;  // blank-separated
    int tableStart;
    int count;
};

void ExpectListedTables(const std::vector<testing::CollectedSetting>& settings, const std::string& key,
                        const std::string& label, bool secret, const std::vector<ListedTable>& expected) {
    ASSERT_EQ(settings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ListedTable& table = expected[i];
        EXPECT_TRUE(testing::SettingIs(settings[i], {.section = table.section, .key = key, .label = label,
                                                          .type = SettingType::NumberList,
                                                          .valueText = table.numbers, .text = table.numbers,
                                                          .address = table.tableStart, .bytes = 100,
                                                          .secret = secret}));
        EXPECT_FALSE(settings[i].index.has_value());
        EXPECT_EQ(settings[i].count, table.count);
    }
}

TEST(AccessCodesReport, TheEnabledCodesAreOneSecretSettingOfTheirTable) {
    ScreenRun h;
    FillTable(h.image, AccessTable, 0);
    testing::SetBytes(h.image, AccessTable, {0x01});         // 200
    testing::SetBytes(h.image, AccessTable + 23, {0x08});    // 523
    testing::SetBytes(h.image, AccessTable + 99, {0x80});    // 999
    const testing::ReportSettings report = h.Settings(AccessCodesReport);
    ExpectListedTables(report.settings, "user_access_codes", "User Access Codes", true,
                       {{"", "200 523 999", AccessTable, 3}});
    // None enabled: no setting, so that a redacted run shows the table exactly as before.
    FillTable(h.image, AccessTable, 0);
    EXPECT_TRUE(h.Settings(AccessCodesReport).settings.empty());
}

TEST(TollRestrictionReport, ModeAndEachListedPrefixAreSettingsUnderTheirTable) {
    struct Case {
        char list;
        uint8_t tableByte;  // every byte of both tables but the two set below
        std::string local, adjacent;
    };
    // Local prefix 523 (byte 23, bit 3) and adjacent 299 (byte 99, bit 0) differ from
    // the rest of their tables.
    for (const Case& c : {Case{'L', 0x00, "Permitted Local Telephone Prefixes", "Permitted Adjacent Telephone Prefixes"},
                          Case{'D', 0xFF, "Disallowed Local Telephone Prefixes",
                               "Disallowed Adjacent Telephone Prefixes"}}) {
        ScreenRun h;
        FillTable(h.image, LocalTable, c.tableByte);
        FillTable(h.image, AdjacentTable, c.tableByte);
        testing::SetBytes(h.image, LocalTable + 23, {static_cast<uint8_t>(c.tableByte ^ 0x08)});
        testing::SetBytes(h.image, AdjacentTable + 99, {static_cast<uint8_t>(c.tableByte ^ 0x01)});
        testing::SetBytes(h.image, TollMode, {0x04});
        h.answers = {.tollList = c.list};
        testing::ReportSettings report = h.Settings(TollRestrictionReport);

        ASSERT_FALSE(report.settings.empty());
        EXPECT_TRUE(testing::SettingIs(report.settings.front(), {.section = "", .key = "toll_restrict_mode",
                                                                      .valueText = "B", .address = TollMode,
                                                                      .secret = false}));
        report.settings.erase(report.settings.begin());
        ExpectListedTables(report.settings, "telephone_prefixes", "Telephone Prefixes", false,
                           {{c.local, "523", LocalTable, 1}, {c.adjacent, "299", AdjacentTable, 1}});
    }
}

// --- the toll question ---

TEST(TollRestrictionReport, QuestionKeys) {
    struct Case {
        std::vector<std::string> keys;
        const char* title;  // the title the adjacent list ends with
        int tones;
    };
    const std::string escape(1, keys::Escape);
    const std::vector<Case> cases = {
        {{"l"}, "Permitted Adjacent Telephone Prefixes", 0},
        {{"L"}, "Permitted Adjacent Telephone Prefixes", 0},
        {{"d"}, "Disallowed Adjacent Telephone Prefixes", 0},
        {{"\r"}, "Disallowed Adjacent Telephone Prefixes", 0},
        {{" "}, "Disallowed Adjacent Telephone Prefixes", 0},
        {{"x", "7", "l"}, "Permitted Adjacent Telephone Prefixes", 2},
        {{keys::Up, "d"}, "Disallowed Adjacent Telephone Prefixes", 1},
        {{escape, escape, "l"}, "Permitted Adjacent Telephone Prefixes", 0},
    };
    for (const Case& c : cases) {
        ScanRig rig;
        FillTable(rig.image, LocalTable, 0x0F);
        for (const std::string& key : c.keys) rig.console.pushKey(key);
        rig.Run(TollRestrictionReport, false);
        EXPECT_EQ(rig.writer.Title(), c.title) << c.keys.back();
        EXPECT_EQ(rig.console.tones(), c.tones) << c.keys.back();
        EXPECT_EQ(rig.console.pendingKeys(), 0u);
        // ESC at the question is no answer and must not stop the report.
        EXPECT_NE(rig.file.text().find(c.title), std::string::npos) << c.keys.back();
        EXPECT_FALSE(rig.writer.KeepsPromptRow());
    }
}

TEST(TollRestrictionReport, QuestionScreen) {
    ScanRig rig;
    rig.console.pushKey("d");
    rig.Run(TollRestrictionReport, false);
    ASSERT_FALSE(rig.console.snapshots.empty());
    const testing::Snapshot& question = rig.console.snapshots[0];
    EXPECT_EQ(question.row(12).substr(4, 47), "Display (L)ocal  or  Long (D)istance exchanges?");
    EXPECT_EQ(question.row(13).substr(4, 27), "(Defaults to Long Distance)");
    EXPECT_EQ(question.cursor, (CursorPos{12, 53}));
    EXPECT_TRUE(question.cursorVisible);
    EXPECT_FALSE(rig.console.cursorVisible());
}

TEST(TollRestrictionReport, NoQuestionUnderPrintAllOrAPresetAnswer) {
    struct Case {
        bool printAll;
        char preset;
        const char* title;
    };
    // The command line runs every report as print-all with its preset answer: "L" must hold.
    const std::vector<Case> cases = {
        {true, '\0', "Disallowed Adjacent Telephone Prefixes"},
        {false, 'L', "Permitted Adjacent Telephone Prefixes"},
        {true, 'L', "Permitted Adjacent Telephone Prefixes"},
        {true, 'D', "Disallowed Adjacent Telephone Prefixes"},
    };
    for (const Case& c : cases) {
        ScanRig rig;
        rig.printAll = c.printAll;
        rig.answers.tollList = c.preset;
        rig.Run(TollRestrictionReport, false);
        EXPECT_FALSE(rig.console.scriptExhausted()) << "asked a question";
        EXPECT_EQ(rig.writer.Title(), c.title) << c.printAll << " " << c.preset;
    }
}

TEST(TollRestrictionReport, GivesUpWhenTerminatedAtTheQuestion) {
    ScanRig rig;  // no keys: the wait is a hang-up
    rig.Run(TollRestrictionReport, false);
    EXPECT_TRUE(rig.console.scriptExhausted());
    EXPECT_EQ(rig.file.text(), "");
    EXPECT_FALSE(rig.writer.KeepsPromptRow());
}

// --- the screen ---

std::string BarCells(const Console& console) { return console.rowText(24).substr(4, 71); }

// Every disallowed prefix: both lists run over several screen pages, and every page
// header must leave row 24 alone for the bar to fill all its cells.
TEST(TollRestrictionReport, ProgressBarOnRow24SurvivesPageHeaders) {
    ScanRig rig;
    rig.console.pushKey("d");
    rig.console.pushKeys("      ");  // the page waits
    rig.Run(TollRestrictionReport, true);
    EXPECT_FALSE(rig.console.scriptExhausted());
    EXPECT_EQ(BarCells(rig.console), std::string(71, static_cast<char>(FullBlock)));
    EXPECT_EQ(rig.console.rowText(24).substr(75, 1), " ");
    EXPECT_EQ(rig.console.polls, 1600);
    EXPECT_FALSE(rig.writer.KeepsPromptRow());
}

TEST(TollRestrictionReport, FirstFullLineOnScreenAndEscapeDuringTheScan) {
    ScanRig rig;
    rig.console.pushKey("d");
    rig.console.escapeAtPoll = 30;  // while prefix 229 is scanned
    rig.Run(TollRestrictionReport, true);
    EXPECT_TRUE(rig.writer.Stopped());
    // The local scan stops after 229, the adjacent one after its first prefix.
    EXPECT_EQ(rig.console.polls, 31);
    EXPECT_FALSE(rig.console.scriptExhausted()) << "waited after ESC";
    EXPECT_EQ(rig.console.rowText(2).substr(0, 43), "Toll Restrict Mode A is currently selected.");
    EXPECT_EQ(rig.console.rowText(4).substr(0, 70), FullLine(200));
    EXPECT_EQ(rig.console.rowText(5).substr(0, 70), FullLine(214));
    EXPECT_EQ(rig.console.rowText(6), std::string(80, ' '));
    EXPECT_EQ(rig.console.rowText(25).substr(55, 25), "PRESS ANY KEY TO CONTINUE");
}

TEST(PrefixScanReports, ProgressBarOnFileOutputOnlyForAccessCodes) {
    for (const auto report : {AccessCodesReport, TollRestrictionReport}) {
        ScanRig rig;
        rig.answers.tollList = 'L';
        rig.Run(report, false);
        const std::string expected =
            report == AccessCodesReport ? std::string(71, static_cast<char>(FullBlock)) : std::string(71, ' ');
        EXPECT_EQ(BarCells(rig.console), expected);
    }
}

TEST(AccessCodesReport, EscapeDuringTheScanKeepsTheCodesFound) {
    ScanRig rig;
    FillTable(rig.image, AccessTable, 0xFF);
    rig.console.escapeAtPoll = 16;  // code 215
    rig.Run(AccessCodesReport, false);
    EXPECT_EQ(rig.console.polls, 16);
    // Lines after ESC are dropped by the writer; the full line found before it stays.
    EXPECT_NE(rig.file.text().find(FullLine(200)), std::string::npos);
    EXPECT_EQ(rig.file.text().find("214  215"), std::string::npos);
    EXPECT_EQ(rig.file.text().back(), '\f');
}

}  // namespace
}  // namespace telvaran
