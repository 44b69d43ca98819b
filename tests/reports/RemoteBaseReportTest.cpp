/*
 * Pins the text and the settings that RemoteBaseReport gives for known memory bytes, and the
 * dialogue that chooses between its two listings. Most tests erase an image, write records at
 * fixed addresses, run the report on a scripted console and compare lines by position. BCD
 * memories are four-byte records; TM-274 memories are three-byte records that borrow their
 * frequency digits and mode from the BCD record of the same base and memory number. Keys or a
 * preset answer must be in place before the run, since the console replays what was pushed. The
 * last two tests check which bytes each setting names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/ReportWriter.h"
#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/PageText.h"
#include "support/RecordingConsole.h"

namespace telvaran::testing {
namespace {

using Lines = std::vector<std::string>;
// Left margin of a report line. Expectations compared with ReportLines carry no margin, while text
// taken straight from a file channel still starts with these 7 blanks.
constexpr size_t Indent = 7;

// Memories 1 to 5 of base 1 fill 0x07CB to 0x07DE, four bytes each, and base 2 follows directly at
// 0x07DF. Memories 6 to 9 sit in the second area, where base 1 ends at 0x0DDE and base 2 starts at
// 0x0DDF.
constexpr int Base1Memory1 = 0x07CB;
constexpr int Base1Memory6 = 0x0DCF;
constexpr int Base2Memory1 = 0x07DF;
constexpr int Base2Memory6 = 0x0DDF;
// One run of three-byte records across both bases: memory n of base b is 3 * (9 * (b - 1) + n - 1)
// bytes on, so base 2 memory 7 is at +45, or 0x1D6D.
constexpr int FirstTm274 = 0x1D40;

// The BCD listing of an image whose remote base memories are all erased.
Lines ErasedBcdListing() {
    // A base takes 22 lines: title, blank, nine memories of two lines, two blanks. Tests patch
    // entries by index, 22 * (b - 1) + 2 * n for the first line of memory n, so base 2 memory 9 is
    // at 40. A change of layout here moves all those indexes.
    Lines lines;
    for (std::string base : {"1", "2"}) {
        lines.push_back("======= Remote Base " + base + " Memories =======");
        lines.push_back("");
        for (int memory = 1; memory <= 9; ++memory) {
            lines.push_back(" " + std::to_string(memory) + ". No entry");
            lines.push_back("");
        }
        lines.push_back("");
        lines.push_back("");
    }
    return lines;
}

struct BcdCase {
    // Must hold four bytes, as the test body indexes them unchecked.
    std::vector<uint8_t> record;
    Lines shown;  // memory 1's two lines
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// BcdCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const BcdCase& c, std::ostream* out) { *out << c.shown[0]; }

// The leading colons reach GoogleTest; inside telvaran::testing a plain testing would name the
// project's own namespace.
class BcdMemory : public ImageFixture, public ::testing::WithParamInterface<BcdCase> {};

// Byte 0 holds the 100 and 10 kHz digits, the low half of byte 1 the MHz digit. The high half of
// byte 1 is flags: bit 7 state ON, bit 6 adds 5 kHz, bit 5 simplex, bit 4 plus offset. In byte 2,
// bit 7 turns CTCSS off, bits 2 to 6 hold the PL code less one, and the low two bits, with bit 7
// of byte 3 above them, select the band.
TEST_P(BcdMemory, DecodesTheRecord) {
    Erase();
    const BcdCase& c = GetParam();
    SetBytes(image, Base1Memory1, {c.record[0], c.record[1], c.record[2], c.record[3]});
    Lines expected = ErasedBcdListing();
    expected[2] = c.shown[0];
    expected[3] = c.shown[1];
    EXPECT_EQ(ReportLines(RemoteBaseReport, Indent), expected);
}

// Traced for 34 D7 7F 00: the digits give 7.34, bit 6 of D7 makes it 7.345, and band 3 puts 22 in
// front: 227.345. 7F has bit 7 clear and 31 in bits 2 to 6, hence PL code 32. Bands 0 to 7 print
// 2, 5, 14, 22, 44, 90, 120 and nothing, which is why one case shows a bare 6.520.
INSTANTIATE_TEST_SUITE_P(
    Records, BcdMemory,
    ::testing::Values(
        BcdCase{{0x52, 0xA6, 0x82, 0x00},
                {" 1. Freq: 146.520 MHz.  CTCSS: off", "    Mode: SIMPLEX Operation  State is ON"}},
        BcdCase{{0x94, 0x06, 0x12, 0x00},
                {" 1. Freq: 146.940 MHz.  CTCSS: PL code is # 5",
                 "    Mode: DUPLEX Operation  (MINUS Offset)  State is OFF"}},
        BcdCase{{0x94, 0x06, 0x10, 0x00},
                {" 1. Freq: 26.940 MHz.  CTCSS: PL code is # 5",
                 "    Mode: DUPLEX Operation  (MINUS Offset)  State is OFF"}},
        BcdCase{{0x34, 0xD7, 0x7F, 0x00},
                {" 1. Freq: 227.345 MHz.  CTCSS: PL code is # 32",
                 "    Mode: DUPLEX Operation  (PLUS Offset)  State is ON"}},
        // a set simplex bit hides the offset
        BcdCase{{0x00, 0xB4, 0x80, 0x80},
                {" 1. Freq: 444.000 MHz.  CTCSS: off", "    Mode: SIMPLEX Operation  State is ON"}},
        BcdCase{{0x00, 0x47, 0x01, 0x80},
                {" 1. Freq: 907.005 MHz.  CTCSS: PL code is # 1",
                 "    Mode: DUPLEX Operation  (MINUS Offset)  State is OFF"}},
        BcdCase{{0x50, 0x24, 0xFE, 0xFF},
                {" 1. Freq: 1204.500 MHz.  CTCSS: off",
                 "    Mode: SIMPLEX Operation  State is OFF"}},
        BcdCase{{0x52, 0xA6, 0x83, 0x80},
                {" 1. Freq: 6.520 MHz.  CTCSS: off", "    Mode: SIMPLEX Operation  State is ON"}},
        BcdCase{{0x00, 0x00, 0x01, 0x00},
                {" 1. Freq: 50.000 MHz.  CTCSS: PL code is # 1",
                 "    Mode: DUPLEX Operation  (MINUS Offset)  State is OFF"}},
        // a digit above 9 anywhere makes the record empty, whatever the other bytes
        BcdCase{{0x5A, 0xA6, 0x82, 0x00}, {" 1. No entry", ""}},
        BcdCase{{0xA2, 0xA6, 0x82, 0x00}, {" 1. No entry", ""}},
        BcdCase{{0x52, 0xAA, 0x82, 0x00}, {" 1. No entry", ""}}));

TEST_F(ImageFixture, RemoteBaseRecordsSitInTwoPlacesPerBaseAndAreAlwaysFourBytes) {
    Erase();
    // An invalid record must neither end the list nor shift the next one: memory 1 keeps its "No
    // entry" while memory 2, four bytes on, decodes.
    SetBytes(image, Base1Memory1, {0xAA, 0xAA, 0xAA, 0xAA, 0x52, 0xA6, 0x82, 0x00});  // 1 invalid, 2 sound
    // The first byte differs in each of the next four records, so the printed 26.000, 26.100,
    // 26.200 and 26.300 tell which address a line was read from.
    SetBytes(image, Base1Memory1 + 16, {0x00, 0xA6, 0x80, 0x00});                      // 5: ends at 0x07DE
    SetBytes(image, Base1Memory6, {0x10, 0xA6, 0x80, 0x00});
    SetBytes(image, Base2Memory1, {0x20, 0xA6, 0x80, 0x00});
    SetBytes(image, Base2Memory6 + 12, {0x30, 0xA6, 0x80, 0x00});  // 9: ends at 0x0DEE
    Lines expected = ErasedBcdListing();
    const std::string simplexOn = "    Mode: SIMPLEX Operation  State is ON";
    expected[4] = " 2. Freq: 146.520 MHz.  CTCSS: off";
    expected[5] = simplexOn;
    expected[10] = " 5. Freq: 26.000 MHz.  CTCSS: off";
    expected[11] = simplexOn;
    expected[12] = " 6. Freq: 26.100 MHz.  CTCSS: off";
    expected[13] = simplexOn;
    expected[24] = " 1. Freq: 26.200 MHz.  CTCSS: off";
    expected[25] = simplexOn;
    expected[40] = " 9. Freq: 26.300 MHz.  CTCSS: off";
    expected[41] = simplexOn;
    EXPECT_EQ(ReportLines(RemoteBaseReport, Indent), expected);
    EXPECT_EQ(harness.writer.Title(), "Remote Base/Link");
}

// Expanded images: the type dialogue.
class RemoteBaseType : public ImageFixture {
protected:
    void SetUp() override {
        Erase(true);
        SetBytes(image, Base1Memory1, {0x52, 0xA6, 0x82, 0x00});
        SetBytes(image, FirstTm274, {0x02, 0x7F, 0x00});
    }
    // Runs the report to a file with the keys given; returns the file's text.
    std::string RunWithKeys(const std::string& typed) {
        harness.console.pushKeys(typed);
        StringChannel file(ChannelKind::File);
        harness.RunTo(file, RemoteBaseReport, PageForm::Plain);
        return file.text();
    }
    // Seven blanks of margin plus the line's own leading blank, since RunWithKeys strips nothing.
    static constexpr const char* BcdLine = "        1. Freq: 146.520 MHz.  CTCSS: off";
    static constexpr const char* Tm274Line =
        "        1. Freq:  146.520 MHz.  CTCSS:  67.0 hz [ 1], Power level: HIGH";
};

// The screen as the dialogue's first key is read.
TEST(RemoteBaseDialogue, OffersTwoPreFilled) {
    ScreenRunOn<RecordingConsole> run;
    // The row count is what brings up the dialogue; no records are needed because ESC leaves
    // before anything is listed.
    run.image.SetRowCount(ConfigImage::ExpandedRows);
    run.console.pushKey(std::string(1, keys::Escape));
    StringChannel file(ChannelKind::File);
    run.RunTo(file, RemoteBaseReport);

    // ESC must end the dialogue without a second wait, which would add a snapshot.
    ASSERT_EQ(run.console.snapshots.size(), 1u);
    const Snapshot& dialogue = run.console.snapshots[0];
    EXPECT_EQ(dialogue.row(10).substr(29, 36), "Please select Remote Base Type --> 2");
    EXPECT_EQ(dialogue.row(11).substr(31, 27), "(1) BCD Frequency Switching");
    EXPECT_EQ(dialogue.row(12).substr(31, 21), "(2) TM-274-Controlled");
    // Columns count from 1 but substr from 0: the 36 characters from offset 29 end at offset 64,
    // so the pre-filled 2 is in column 65, under the cursor.
    EXPECT_EQ(dialogue.at(10, 65).attr, run.scheme.BarColors());
    EXPECT_TRUE(dialogue.cursorVisible);
    EXPECT_EQ(dialogue.cursor, (CursorPos{10, 65}));
    EXPECT_EQ(run.writer.Title(), "Remote Base/Link & TM-274 Data");
    EXPECT_FALSE(run.console.cursorVisible());
}

TEST_F(RemoteBaseType, AnswerOneGivesTheBcdListingOnly) {
    // The typed 1 replaces the pre-filled 2 instead of joining it.
    const Lines lines = SplitLines(RunWithKeys("1\r"));
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[0], "       ======= Remote Base 1 Memories =======");
    EXPECT_EQ(lines[2], BcdLine);
    EXPECT_FALSE(harness.writer.Stopped());
}

TEST_F(RemoteBaseType, AnswerTwoGivesOnlyTheTm274Sections) {
    // Enter alone accepts the pre-filled 2.
    const Lines lines = SplitLines(RunWithKeys("\r"));
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[0], "       ");
    EXPECT_EQ(lines[1], "        ===== TM-274 Remote Base # 1 Memories =====");
    EXPECT_EQ(lines[2], Tm274Line);
    EXPECT_EQ(lines[3], "           Mode: SIMPLEX");
    EXPECT_EQ(lines[23], "        ===== TM-274 Remote Base # 2 Memories =====");
    // the BCD pass ran silently behind "WORKING"
    EXPECT_EQ(harness.console.rowText(12).substr(35, 7), "WORKING");
    EXPECT_TRUE(harness.console.attrAt(12, 36).blink);
}

TEST_F(RemoteBaseType, WrongAnswersSoundTheToneAndAskAgain) {
    // Three refused answers give three tones. The final 1 must be read as a fresh answer, with
    // nothing left over from the refused ones.
    const Lines lines = SplitLines(RunWithKeys("3\r0\r.\r1\r"));
    EXPECT_EQ(harness.console.tones(), 3);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], BcdLine);
}

// ESC leaves the dialogue with the answer standing; the abort then ends the report at
// its first test, before any line and without the page end.
TEST_F(RemoteBaseType, EscapeEndsTheReportWithoutOutput) {
    // ESC is tried on the untouched default and after a typed but unconfirmed 1; neither may yield
    // a listing.
    for (const std::string typed : {"", "1"}) {
        StringChannel file(ChannelKind::File);
        harness.console.pushKeys(typed);
        harness.console.pushKey(std::string(1, keys::Escape));
        harness.RunTo(file, RemoteBaseReport);
        EXPECT_EQ(file.text(), "") << typed;
        EXPECT_TRUE(harness.writer.Stopped()) << typed;
    }
}

TEST_F(RemoteBaseType, PresetAnswerSkipsTheDialogue) {
    harness.answers.remoteBaseType = 1;
    const Lines bcd = SplitLines(RunWithKeys(""));
    ASSERT_GE(bcd.size(), 3u);
    EXPECT_EQ(bcd[2], BcdLine);
    EXPECT_EQ(harness.console.pendingKeys(), 0u);
    // No key was pushed, so a dialogue that still waited for one would exhaust the script.
    EXPECT_FALSE(harness.console.scriptExhausted());

    harness.answers.remoteBaseType = 2;
    const Lines tm274 = SplitLines(RunWithKeys(""));
    ASSERT_GE(tm274.size(), 3u);
    EXPECT_EQ(tm274[2], Tm274Line);
}

TEST_F(ImageFixture, StandardImageNeverAsksAndIgnoresThePresetType) {
    Erase();
    // The image size decides before the answer does: a standard image gives the BCD listing even
    // with 2 preset.
    harness.answers.remoteBaseType = 2;
    const Lines lines = ReportLines(RemoteBaseReport, Indent);
    EXPECT_EQ(lines, ErasedBcdListing());
    EXPECT_FALSE(harness.console.scriptExhausted());
}

struct Tm274Case {
    // The four-byte BCD record of the same base and memory.
    std::vector<uint8_t> bcdPartner;
    // Band, tone and power level, one byte each.
    std::vector<uint8_t> record;
    Lines shown;
};

void PrintTo(const Tm274Case& c, std::ostream* out) { *out << c.shown[0]; }

class Tm274Memory : public ImageFixture, public ::testing::WithParamInterface<Tm274Case> {};

// The partner gives the digits in its bytes 0 and 1 and the simplex and offset bits; its own band
// and PL code are not used. Partner 94 86 00 00 would list as 26.940 by itself, but band byte 04
// makes it 446.940.
TEST_P(Tm274Memory, CombinesItsBytesWithTheBcdPartner) {
    const Tm274Case& c = GetParam();
    Erase(true);
    harness.answers.remoteBaseType = 2;
    // Memory 7 is the second record of the second area, hence +4.
    SetBytes(image, Base2Memory6 + 4, {c.bcdPartner[0], c.bcdPartner[1], c.bcdPartner[2], c.bcdPartner[3]});
    SetBytes(image, FirstTm274 + 3 * 15, {c.record[0], c.record[1], c.record[2]});  // remote base 2, memory 7
    const Lines lines = ReportLines(RemoteBaseReport, Indent);
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[23], " ===== TM-274 Remote Base # 2 Memories =====");
    // Both listings take 22 lines per base, so base 2 memory 7 is again at 22 + 2 * 7 = 36.
    EXPECT_EQ(lines[36], c.shown[0]);
    EXPECT_EQ(lines[37], c.shown[1]);
    EXPECT_EQ(lines[38], " 8. No entry");
}

// Partner 34 57 gives 7.345 with a plus offset, and band byte 00 puts 124 in front: 1247.345.
// Power byte 00 reads HIGH and FF LOW, while 01 and FE are invalid. FF as the band byte empties
// the record, however sound its partner and other bytes are.
INSTANTIATE_TEST_SUITE_P(
    Records, Tm274Memory,
    ::testing::Values(
        Tm274Case{{0x52, 0xA6, 0x82, 0x00}, {0x02, 0x7F, 0x00},
                  {" 7. Freq:  146.520 MHz.  CTCSS:  67.0 hz [ 1], Power level: HIGH", "    Mode: SIMPLEX"}},
        Tm274Case{{0x94, 0x86, 0x00, 0x00}, {0x04, 0x4D, 0xFF},
                  {" 7. Freq:  446.940 MHz.  CTCSS: 100.0 hz [12], Power level: LOW",
                   "    Mode: DUPLEX  (MINUS Offset)"}},
        Tm274Case{{0x34, 0x57, 0x00, 0x00}, {0x00, 0x40, 0x00},
                  {" 7. Freq: 1247.345 MHz.  CTCSS: 250.3 hz [38], Power level: HIGH",
                   "    Mode: DUPLEX  (PLUS Offset)"}},
        Tm274Case{{0x52, 0xA6, 0x82, 0x00}, {0x06, 0x00, 0x01},
                  {" 7. Freq:   56.520 MHz.  CTCSS: off,           Power level: invalid", "    Mode: SIMPLEX"}},
        // an invalid BCD partner leaves out the digits and the mode
        Tm274Case{{0xFF, 0xFF, 0xFF, 0xFF}, {0x02, 0x0A, 0x00},
                  {" 7. Freq:  14 MHz.  CTCSS: invalid,       Power level: HIGH", "    Mode: "}},
        Tm274Case{{0x5A, 0xA6, 0x82, 0x00}, {0x0A, 0x7F, 0xFE},
                  {" 7. Freq: - MHz.  CTCSS:  67.0 hz [ 1], Power level: invalid", "    Mode: "}},
        Tm274Case{{0x52, 0xA6, 0x82, 0x00}, {0xFF, 0x7F, 0x00}, {" 7. No entry", ""}}));

TEST_F(ImageFixture, Tm274ToneCodesBelow0x10NeverMatch) {
    Erase(true);
    harness.answers.remoteBaseType = 2;
    // Memories 1 to 3 back to back, differing only in the tone bytes 05, 50 and 5D. Their BCD
    // partners are erased, so the frequency shrinks to the band, 14.
    SetBytes(image, FirstTm274, {0x02, 0x05, 0x00, 0x02, 0x50, 0x00, 0x02, 0x5D, 0x00});
    const Lines lines = ReportLines(RemoteBaseReport, Indent);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[2], " 1. Freq:  14 MHz.  CTCSS: invalid,       Power level: HIGH");
    EXPECT_EQ(lines[4], " 2. Freq:  14 MHz.  CTCSS: 241.8 hz [37], Power level: HIGH");
    EXPECT_EQ(lines[6], " 3. Freq:  14 MHz.  CTCSS:  94.8 hz [10], Power level: HIGH");
}

struct MemorySetting {
    const char* section;
    int index;
    const char* key;
    SettingType type;
    // Also carries a flag, nonzero meaning true; not compared for the other types.
    double number;     // a number's value
    const char* text;  // as the page shows it
    const char* unit;
    int address, bytes;
};

// Checks a selection: settings that expected does not name go unnoticed here.
void ExpectMemorySettings(const ReportSettings& report, const std::vector<MemorySetting>& expected) {
    for (const MemorySetting& e : expected) {
        const CollectedSetting* setting = nullptr;
        // An index without a value equals no number, so a setting lacking one is never picked. If
        // several match, the last one is compared.
        for (const CollectedSetting& candidate : report.settings)
            if (candidate.section == e.section && candidate.index == e.index && candidate.key == e.key) setting = &candidate;
        // A failed ASSERT returns from this helper only: the remaining rows are skipped, but the
        // calling test goes on.
        ASSERT_NE(setting, nullptr) << e.section << " " << e.index << " " << e.key;
        ExpectedSetting want{
            .type = e.type, .unit = e.unit, .text = e.text, .address = e.address, .bytes = e.bytes, .secret = false};
        if (e.type == SettingType::Number) want.number = e.number;
        if (e.type == SettingType::Flag) want.flag = e.number != 0;
        EXPECT_TRUE(SettingIs(*setting, want));
    }
}

// Memory 2 starts at +4, so mode, offset and state name its flag byte at +5 and the PL code names
// +6, while freq names the whole record. A value that is off or empty remains a setting, of type
// Null, with its address.
TEST(RemoteBaseReport, BcdMemoriesAreSettingsUnderTheirBaseWithTheRecordsBytes) {
    ReportRun run("expanded", {.remoteBaseType = 1});
    const ReportSettings report = run.Settings(RemoteBaseReport);
    const char* base1 = "Remote Base 1 Memories";
    ExpectMemorySettings(report, {
        {base1, 1, "ctcss_pl_code", SettingType::Null, 0, "off", "", Base1Memory1 + 2, 1},
        {base1, 2, "freq", SettingType::Number, 147.345, "147.345 MHz.", "MHz", Base1Memory1 + 4, 4},
        {base1, 2, "ctcss_pl_code", SettingType::Number, 12, "PL code is # 12", "", Base1Memory1 + 6, 1},
        {base1, 2, "mode", SettingType::Text, 0, "DUPLEX Operation", "", Base1Memory1 + 5, 1},
        {base1, 2, "offset", SettingType::Text, 0, "PLUS Offset", "", Base1Memory1 + 5, 1},
        {base1, 2, "state", SettingType::Flag, 1, "ON", "", Base1Memory1 + 5, 1},
        {base1, 6, "freq", SettingType::Null, 0, "No entry", "MHz", Base1Memory6, 4},
        {"Remote Base 2 Memories", 3, "freq", SettingType::Number, 6.52, "6.520 MHz.", "MHz", Base2Memory1 + 8, 4},
    });
    for (const CollectedSetting& setting : report.settings) EXPECT_TRUE(setting.index.has_value()) << setting.key;
    // Mode, offset and state share an address, so a shared byte alone does not count as a repeat.
    EXPECT_EQ(RepeatedPlaces(report.settings), std::vector<std::string>{});
}

// Memory 9 starts at +24, so its power byte is at +26. Mode and offset name the partner's flag
// byte instead: memory 8 is the third record of the second area, 2 * 4 + 1 = 9 bytes past its
// start.
TEST(RemoteBaseReport, Tm274MemoriesJoinTheirOwnBytesWithThePartnersMode) {
    ReportRun run("expanded", {.remoteBaseType = 2});
    const ReportSettings report = run.Settings(RemoteBaseReport);
    const char* base1 = "TM-274 Remote Base # 1 Memories";
    ExpectMemorySettings(report, {
        {base1, 1, "freq", SettingType::Number, 146.52, "146.520 MHz.", "MHz", FirstTm274, 1},
        {base1, 1, "ctcss", SettingType::Number, 67, "67.0 hz [ 1]", "Hz", FirstTm274 + 1, 1},
        {base1, 1, "power_level", SettingType::Text, 0, "HIGH", "", FirstTm274 + 2, 1},
        {base1, 1, "mode", SettingType::Text, 0, "SIMPLEX", "", Base1Memory1 + 1, 1},
        {base1, 3, "ctcss", SettingType::Null, 0, "off", "Hz", FirstTm274 + 7, 1},
        {base1, 5, "ctcss", SettingType::Null, 0, "invalid", "Hz", FirstTm274 + 13, 1},
        // The BCD partner of memory 6 is invalid: the page shows the band alone.
        {base1, 6, "freq", SettingType::Null, 0, "14 MHz.", "MHz", FirstTm274 + 15, 1},
        {base1, 6, "mode", SettingType::Null, 0, "", "", Base1Memory6 + 1, 1},
        {base1, 7, "freq", SettingType::Null, 0, "No entry", "MHz", FirstTm274 + 18, 1},
        {base1, 8, "offset", SettingType::Text, 0, "MINUS Offset", "", Base1Memory6 + 9, 1},
        {base1, 9, "freq", SettingType::Null, 0, "- MHz.", "MHz", FirstTm274 + 24, 1},
        {base1, 9, "power_level", SettingType::Null, 0, "invalid", "", FirstTm274 + 26, 1},
    });
    // A frequency is its band byte and the digits of its BCD partner: both its places.
    const CollectedSetting* frequency = FindSetting(report.settings, "freq", base1);
    ASSERT_NE(frequency, nullptr);
    EXPECT_EQ(frequency->alsoAt.address, Base1Memory1);
    // Two bytes, not four, because the partner's bytes 0 and 1 hold all the digits taken from it.
    EXPECT_EQ(frequency->alsoAt.bytes, 2);
    // The BCD memories are decoded without being listed, so they give no settings.
    for (const CollectedSetting& setting : report.settings) EXPECT_EQ(setting.section.rfind("TM-274 ", 0), 0u);
}

}  // namespace
}  // namespace telvaran::testing
