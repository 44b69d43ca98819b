// The macro set walk over its catalogue: every item's two texts, the edge values, where
// each set lies, what is never read, the stop checks, and the catalogue's own check.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "reports/macro/MacroCatalog.h"

namespace telvaran {
namespace {

// The two extreme outputs of one item. The tables below are walked by index against the real
// output, so their order is part of the test: a row moved or dropped shifts the comparison from
// that point on.
struct TwoTexts {
    // Zero bytes do not mean disabled throughout. Some items read their bit inverted, as with
    // Kerchunk, where 0 gives ENABLED.
    const char* zero;  // the line when the set's bytes are all 0
    // With all bits set, an item of several bits reaches its highest value. A four-bit digit
    // becomes 15, which is past 9 and so gives the invalid text, while the six-bit PL code becomes
    // 63 and prints as 64.
    const char* ones;  // the line when they are all 255
};

// Record items 1-126 in report order.
const TwoTexts RecordLines[] = {
    {"Repeater system DISABLED", "Repeater system ENABLED"},  // 1
    {"User command group A DISABLED ", "User command group A ENABLED"},  // 2
    {"Kerchunk ENABLED", "Kerchunk DISABLED"},  // 3
    {"Power Amplifier ENABLED", "Power Amplifier DISABLED"},  // 4
    {"Speech INTERRUPT", "Speech TALKOVER"},  // 5
    {"Speech ENABLED", "Speech DISABLED"},  // 6
    {"Scheduler DISABLED", "Scheduler ENABLED"},  // 7
    {"Access mode A", "Access mode INVALID"},  // 8
    {"Repeater TOT DISABLED", "Repeater TOT ENABLED"},  // 9
    {"Repeater TOT LONG", "Repeater TOT SHORT"},  // 10
    {"TouchTone access mode DOWN", "TouchTone access mode UP"},  // 11
    {"User command group B DISABLED", "User command group B ENABLED"},  // 12
    {"Primary autopatch DISABLED", "Primary autopatch ENABLED"},  // 13
    {"User autodial bank 0 DISABLED", "User autodial bank 0 ENABLED"},  // 14
    {"Primary emergency autodial DISABLED", "Primary emergency autodial ENABLE"},  // 15
    {"User autodial bank 0 UNLOCKED", "User autodial bank 0 LOCKED"},  // 16
    {"Primary autopatch long distance DISABLE", "Primary autopatch long distance ENABLE"},  // 17
    {"Reverse patch DISABLE", "Reverse patch ENABLE"},  // 18
    {"Patch Timer DISABLE", "Patch Timer ENABLE"},  // 19
    {"Secondary autopatch long distance DISABLE", "Secondary autopatch long distance ENABLE"},  // 20
    {"Autopatch number readback SELECTABLE", "Autopatch number readback FORCED"},  // 21
    {"Autopatch HEAR dialing", "Autopatch MUTE dialing"},  // 22
    {"Custom hangup code DISABLED", "Custom hangup code ENABLED"},  // 23
    {"Autopatch PERMIT readback", "Autopatch INHIBIT readback"},  // 24
    {"Autopatch dial REQUIRES click", "Autopatch dial WITHOUT click"},  // 25
    {"PERMIT autodial location readback", "INHIBIT autodial location readback"},  // 26
    {"Patch cover tone SELECTABLE", "Patch cover tone INVALID"},  // 27
    {"Number readback FEMALE", "Number readback OFF"},  // 28
    {"Secondary autopatch DISABLE", "Secondary autopatch ENABLE"},  // 29
    {"User autodial bank 1 DISABLE", "User autodial bank 1 ENABLE"},  // 30
    {"Secondary emergency autodial DISABLE", "Secondary emergency autodial ENABLE"},  // 31
    {"Link 1 crosslink DISABLE", "Link 1 crosslink ENABLE"},  // 32
    {"Link 1 transmit DISABLE", "Link 1 transmit ENABLE"},  // 33
    {"Link 1 rx or tx/rx DISABLE", "Link 1 rx or tx/rx ENABLE"},  // 34
    {"Link 1 control operator DISABLE", "Link 1 control operator ENABLE"},  // 35
    {"Link 3 crosslink DISABLE", "Link 3 crosslink ENABLE"},  // 36
    {"Link 3 transmit DISABLE", "Link 3 transmit ENABLE"},  // 37
    {"Link 3 rx or tx/rx DISABLE", "Link 3 rx or tx/rx ENABLE"},  // 38
    {"Link 3 control operator DISABLE", "Link 3 control operator ENABLE"},  // 39
    {"Link 2 crosslink DISABLE", "Link 2 crosslink ENABLE"},  // 40
    {"Link 2 transmit DISABLE", "Link 2 transmit ENABLE"},  // 41
    {"Link 2 rx or tx/rx DISABLE", "Link 2 rx or tx/rx ENABLE"},  // 42
    {"Link 2 control operator DISABLE", "Link 2 control operator ENABLE"},  // 43
    {"Link 4 crosslink DISABLE", "Link 4 crosslink ENABLE"},  // 44
    {"Link 4 transmit DISABLE", "Link 4 transmit ENABLE"},  // 45
    {"Link 4 rx or tx/rx DISABLE", "Link 4 rx or tx/rx ENABLE"},  // 46
    {"Link 4 control operator DISABLE", "Link 4 control operator ENABLE"},  // 47
    {"TouchTone UNMUTE after # sign", "TouchTone mute INVALID"},  // 48
    {"User autodial bank 1 UNLOCK", "User autodial bank 1 LOCK"},  // 49
    {"Tertiary autopatch DISABLE", "Tertiary autopatch ENABLE"},  // 50
    {"Tertiary autopatch long distance DISABLE", "Tertiary autopatch long distance ENABLE"},  // 51
    {"Tail message OFF", "Tail message INVALID"},  // 52
    {"Patch duplex SELECTABLE", "Patch duplex ALWAYS"},  // 53
    {"Reverse patch mode 0", "Reverse patch mode INVALID"},  // 54
    {"Tail message on TIMER", "Tail message timer INVALID"},  // 55
    {"Courtesy tone DESELECT", "Courtesy tone selection INVALID"},  // 56
    {"Selective Autopatch Voice Readback DISABLED", "Selective Autopatch Voice Readback ENABLED"},  // 57
    {"User autodial bank 2 DISABLE", "User autodial bank 2 ENABLE"},  // 58
    {"User autodial bank 2 UNLOCKED", "User autodial bank 2 LOCKED"},  // 59
    {"Spare audio 1 DISABLE", "Spare audio 1 ENABLE"},  // 60
    {"Serial port 2 control DISABLE", "Serial port 2 control ENABLE"},  // 61
    {"Serial port 1 control DISABLE", "Serial port 1 control ENABLE"},  // 62
    {"Control operator command response UNIQUE", "Control operator command response INVALID"},  // 63
    {"Control receiver audio on air DISABLED", "Control receiver audio on air ENABLED"},  // 64
    {"Spare audio 1 OFF", "Spare audio 1 ON"},  // 65
    {"Alarm 1 DISABLE", "Alarm 1 ENABLE"},  // 66
    {"Alarm 2 DISABLE", "Alarm 2 ENABLE"},  // 67
    {"TouchTone pad test DISABLE", "TouchTone pad test ENABLE"},  // 68
    {"TouchTone cover tone DISABLE", "TouchTone cover tone ENABLE"},  // 69
    {"VOX mode DISABLE", "VOX mode ENABLE"},  // 70
    {"QST ID DISABLE", "QST ID ENABLE"},  // 71
    {"Pending ID 1", "Pending ID select INVALID"},  // 72
    {"Repeater receiver ENABLE", "Repeater receiver DISABLE"},  // 73
    {"Repeater activity timer ENABLE", "Repeater activity timer DISABLE"},  // 74
    {"User map control operator command ENABLE", "User map control operator command DISABLE"},  // 75
    {"Repeater transmit ENABLE", "Repeater transmit DISABLE"},  // 76
    {"User function 1 LOW", "User function 1 HIGH"},  // 77
    {"User function 2 LOW", "User function 2 HIGH"},  // 78
    {"User function 3 LOW", "User function 3 HIGH"},  // 79
    {"User function 4 LOW", "User function 4 HIGH"},  // 80
    {"User function 5 LOW", "User function 5 HIGH"},  // 81
    {"User function 6 LOW", "User function 6 HIGH"},  // 82
    {"User function 7 LOW", "User function 7 HIGH"},  // 83
    {"User function 8 LOW", "User function 8 HIGH"},  // 84
    {"User function 9 LOW", "User function 9 HIGH"},  // 85
    {"User function 10 LOW", "User function 10 HIGH"},  // 86
    {"User function 11 LOW", "User function 11 HIGH"},  // 87
    {"User function 12 LOW", "User function 12 HIGH"},  // 88
    {"User function 13 LOW", "User function 13 HIGH"},  // 89
    {"User function 14 LOW", "User function 14 HIGH"},  // 90
    {"User function 15 LOW", "User function 15 HIGH"},  // 91
    {"User function 16 LOW", "User function 16 HIGH"},  // 92
    {"User function 17 LOW", "User function 17 HIGH"},  // 93
    {"User function 18 LOW", "User function 18 HIGH"},  // 94
    {"User function 19 LOW", "User function 19 HIGH"},  // 95
    {"User function 20 LOW", "User function 20 HIGH"},  // 96
    {"User function 21 LOW", "User function 21 HIGH"},  // 97
    {"User function 22 LOW", "User function 22 HIGH"},  // 98
    {"User function 23 LOW", "User function 23 HIGH"},  // 99
    {"User function 24 LOW", "User function 24 HIGH"},  // 100
    {"User function 25 LOW", "User function 25 HIGH"},  // 101
    {"User function 26 LOW", "User function 26 HIGH"},  // 102
    {"User function 27 LOW", "User function 27 HIGH"},  // 103
    {"User function 28 LOW", "User function 28 HIGH"},  // 104
    {"User function 29 LOW", "User function 29 HIGH"},  // 105
    {"User function 30 LOW", "User function 30 HIGH"},  // 106
    {"User function 31 LOW", "User function 31 HIGH"},  // 107
    {"User function 32 LOW", "User function 32 HIGH"},  // 108
    {"Link 1 10khz value is 0", "Link 1 10khz value is invalid."},  // 109
    {"Link 1 100khz value is 0", "Link 1 100khz value is invalid."},  // 110
    {"Link 1 MHz value is 0", "Link 1 MHz value is invalid."},  // 111
    {"Link 1 MINUS offset", "Link 1 PLUS offset"},  // 112
    {"Link 1 DUPLEX", "Link 1 SIMPLEX"},  // 113
    {"Link 1 NO ADDITIONAL offset", "Link 1 5 khz PLUS offset"},  // 114
    {"Link 1 OFF", "Link 1 ON"},  // 115
    {"Link 2 10 khz value is 0", "Link 2 10 khz value is invalid."},  // 116
    {"Link 2 100khz value is 0", "Link 2 100khz value is invalid."},  // 117
    {"Link 2 MHz value is 0", "Link 2 MHz value is invalid."},  // 118
    {"Link 2 MINUS offset", "Link 2 PLUS offset"},  // 119
    {"Link 2 DUPLEX", "Link 2 SIMPLEX"},  // 120
    {"Link 2 NO ADDITIONAL offset", "Link 2 5 khz PLUS offset"},  // 121
    {"Link 2 OFF", "Link 2 ON"},  // 122
    {"PL code is # 1", "PL code is # 64"},  // 123
    {"Remote base PL ON", "Remote base PL OFF"},  // 124
    {"Remote base is 10M", "Remote base is HF"},  // 125
    {"Remote base azimuth is 0 degrees", "Remote base azimuth is invalid"},  // 126
};

// Extension lines after "-----------TM274 Information-----------".
const TwoTexts ExtensionLines[] = {
    {"Link 3 10khz value is 0", "Link 3 10khz value is invalid."},
    {"Link 3 100khz value is 0", "Link 3 100khz value is invalid."},
    {"Link 3 MHz value is 0", "Link 3 MHz value is invalid."},
    {"Link 3 MINUS offset", "Link 3 PLUS offset"},
    {"Link 3 DUPLEX", "Link 3 SIMPLEX"},
    {"Link 3 NO ADDITIONAL offset", "Link 3 5 khz PLUS offset"},
    {"Link 3 OFF", "Link 3 ON"},
    {"Link 4 10 khz value is 0", "Link 4 10 khz value is invalid."},
    {"Link 4 100khz value is 0", "Link 4 100khz value is invalid."},
    {"Link 4 MHz value is 0", "Link 4 MHz value is invalid."},
    {"Link 4 MINUS offset", "Link 4 PLUS offset"},
    {"Link 4 DUPLEX", "Link 4 SIMPLEX"},
    {"Link 4 NO ADDITIONAL offset", "Link 4 5 khz PLUS offset"},
    {"Link 4 OFF", "Link 4 ON"},
    {"Link 1 Band: 1240 MHz.", "Link 1 Band: not selected"},
    {"Link 2 Band: 1240 MHz.", "Link 2 Band: not selected"},
    {"Link 3 Band: 1240 MHz.", "Link 3 Band: not selected"},
    {"Link 4 Band: 1240 MHz.", "Link 4 Band: not selected"},
    {"CTCSS-A Tone Table Number: off", "CTCSS-A Tone Table Number: invalid"},
    {"CTCSS-B Tone Table Number: off", "CTCSS-B Tone Table Number: invalid"},
    {"Link 1 power level: HIGH", "Link 1 power level: LOW"},
    {"Link 2 power level: HIGH", "Link 2 power level: LOW"},
    {"Link 3 power level: HIGH", "Link 3 power level: LOW"},
    {"Link 4 power level: HIGH", "Link 4 power level: LOW"},
};

// The extension's line positions are counted from this number, so a change in the record's item
// count has to be made here as well as in RecordLines.
constexpr int RecordLineCount = 126;
// The heading is a report line in its own right but no catalogue item, which is why expanded
// output has 126 + 1 + 24 = 151 lines.
const std::string Heading = "-----------TM274 Information-----------";

// Every byte different from its neighbours, so a read from a wrong place shows.
ConfigImage NoisyImage(bool expanded) {
    ConfigImage image;
    // The row count is what makes the walk treat the image as standard or expanded, so it decides
    // whether the heading and the extension lines are expected.
    image.SetRowCount(expanded ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
    // The fill runs to MaxRows for both sizes, so a standard image gets noise written at the
    // extension rows too. The sum wraps at 256: row 1, offset 1 gives 7 + 29 + 90 = 126, its right
    // neighbour 155 and the byte below it 133.
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset)
            image.SetImageByte(row, offset, static_cast<uint8_t>(row * 7 + offset * 29 + 0x5A));
    return image;
}

// Writes one byte by its offset from the start of the set's record, counted from 0. FillSet and
// the tests go through here so that they need not know in which row a record byte lies.
void SetRecordByte(ConfigImage& image, int set, int recordOffset, uint8_t value) {
    // A copy of the start position is advanced, which leaves the shared table as it was. Adding
    // the offset to the column by hand would fail for records that run over a row end: set 3
    // starts at row 141, offset 16, so its record offset 1 is row 142, offset 1.
    ByteCursor cursor = MacroSetPositions[set];
    cursor.Advance(recordOffset);
    image.SetImageByte(cursor.Row(), cursor.Offset(), value);
}

// Writes one extension byte by its offset counted from 0. No cursor is needed, because a set's
// extension stays within a single row of 16 bytes, which limits the offset to 0-15.
void SetExtensionByte(ConfigImage& image, int set, int extensionOffset, uint8_t value) {
    // Set 0 has row 457 and set 9 has row 466. Image offsets count from 1, hence the + 1.
    image.SetImageByte(457 + set, extensionOffset + 1, value);
}

// The set's 27 record bytes and its 14 decoded extension bytes all hold value.
void FillSet(ConfigImage& image, int set, uint8_t value) {
    // The records of neighbouring sets can touch, as sets 0 and 1 do at 0x028 and 0x043, so
    // filling a 28th byte would already change the next set.
    for (int offset = 0; offset < 27; ++offset) SetRecordByte(image, set, offset, value);
    // Extension offsets 14 and 15 keep their noise. Tests that want single bytes changed must call
    // FillSet first, as it overwrites what was there.
    for (int offset = 0; offset < 14; ++offset) SetExtensionByte(image, set, offset, value);
}

std::vector<std::string> SetLines(const ConfigImage& image, int set) {
    std::vector<std::string> lines;
    // The text arrives as a view, so it is copied into a string of its own here; the lines are
    // compared long after the callback has returned.
    WalkMacroSet(image, set, MacroSetCatalog(), [&](std::string_view line) { lines.emplace_back(line); },
                 [] { return false; });
    // The stop callback above answers false at each check, so the result is never cut short.
    return lines;
}

// Builds the full expected output for a set filled with one value, in the order the walk emits it:
// record items, then for an expanded image the heading and the extension items.
std::vector<std::string> ExpectedLines(bool ones, bool expanded) {
    std::vector<std::string> lines;
    for (const TwoTexts& texts : RecordLines) lines.push_back(ones ? texts.ones : texts.zero);
    // A standard image ends after the record, so even the heading has to be absent from the
    // expectation.
    if (expanded) {
        lines.push_back(Heading);
        for (const TwoTexts& texts : ExtensionLines) lines.push_back(ones ? texts.ones : texts.zero);
    }
    return lines;
}

// Compares two outputs line by line. The text in what names the set and fill, since many
// combinations pass through the same loop.
void ExpectSameLines(const std::vector<std::string>& want, const std::vector<std::string>& got,
                     const std::string& what) {
    // The sizes must match before the loop, which indexes both vectors by the size of want. A
    // failed ASSERT returns from this helper alone, so the calling test goes on with its next set.
    ASSERT_EQ(want.size(), got.size()) << what;
    // EXPECT rather than ASSERT lets one run show every differing line; the + 1 turns the index
    // into the report's line number.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], got[i]) << what << ", line " << i + 1;
}

// Since the bytes outside the filled set are noise, an item that reads from a neighbouring set or
// row tends to give a text other than the expected one.
TEST(MacroSetLines, AllZeroAndAllOnesGiveEachItemsTwoTextsInEverySet) {
    // Pins the sizes of the two tables, so that a row lost here is reported as such and not as a
    // mismatch in the output.
    ASSERT_EQ(std::size(RecordLines), 126u);
    ASSERT_EQ(std::size(ExtensionLines), 24u);
    for (bool expanded : {false, true}) {
        for (bool ones : {false, true}) {
            for (int set = 0; set < MacroSetCount; ++set) {
                // The image is made anew for each combination. Reusing it would leave earlier sets
                // filled with the same value, and a read from the wrong set could then go
                // unnoticed.
                ConfigImage image = NoisyImage(expanded);
                FillSet(image, set, ones ? 0xFF : 0x00);
                ExpectSameLines(ExpectedLines(ones, expanded), SetLines(image, set),
                                "set " + std::to_string(set) + (ones ? " all 255" : " all 0") +
                                    (expanded ? " expanded" : " standard"));
            }
        }
    }
}

// The blank belongs to the DISABLED text alone; the ENABLED text of the same item has none.
// Trimming the lines or tidying the catalogue text would change the report's output.
TEST(MacroSetLines, TrailingBlankOfCommandGroupADisabledIsKept) {
    ConfigImage image = NoisyImage(false);
    FillSet(image, 0, 0x00);
    EXPECT_EQ(SetLines(image, 0).at(1), "User command group A DISABLED ");
}

// Line numbers of the extension count on after the record's 126 lines and the heading.
constexpr int ExtensionLine(int k) { return RecordLineCount + 1 + k; }

// One situation and the consecutive lines it must produce. Bytes not named in the two maps stay 0,
// so the listed lines can include neighbours that must keep their zero texts.
struct EdgeCase {
    // This also becomes the last part of the test's name, so it must be unique in the list and
    // made of letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::map<int, uint8_t> recordBytes;     // record offset -> byte, on a set of zeros
    std::map<int, uint8_t> extensionBytes;  // extension offset -> byte
    // This counts through the whole output, heading included. Extension cases use
    // ExtensionLine(k): ExtensionLine(1) is 128, because 127 is the heading.
    int firstLine;                          // from 1
    std::vector<std::string> lines;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by name;
// without it a failure would show the struct's raw bytes.
void PrintTo(const EdgeCase& edge, std::ostream* os) { *os << edge.name; }

class MacroSetEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(MacroSetEdge, GivesItsLines) {
    const EdgeCase& edge = GetParam();
    // Set 0 is the first, set 3 has a record that crosses a row end right after its first byte,
    // and set 9 uses the extension row 466.
    for (int set : {0, 3, 9}) {
        // The image is expanded even for cases that touch only the record. That does not move
        // their line numbers, as the extension follows the record.
        ConfigImage image = NoisyImage(true);
        FillSet(image, set, 0x00);
        // These writes come after the fill, which would otherwise set them back to 0.
        for (auto [offset, value] : edge.recordBytes) SetRecordByte(image, set, offset, value);
        for (auto [offset, value] : edge.extensionBytes) SetExtensionByte(image, set, offset, value);
        const std::vector<std::string> lines = SetLines(image, set);
        // Guards the indexing below. The last extension item shows the limit: ExtensionLine(24) is
        // 151, and 151 - 1 + 1 needs exactly the 151 lines there are.
        ASSERT_GE(lines.size(), edge.firstLine - 1 + edge.lines.size());
        for (size_t i = 0; i < edge.lines.size(); ++i)
            EXPECT_EQ(lines[edge.firstLine - 1 + i], edge.lines[i]) << "set " << set << ", line " << edge.firstLine + i;
    }
}

std::vector<std::string> UserFunctionsFirstHigh() {
    std::vector<std::string> lines{"User function 1 HIGH"};
    for (int k = 2; k <= 32; ++k) lines.push_back("User function " + std::to_string(k) + " LOW");
    return lines;
}

// Worked values: azimuth counts in steps of 4 degrees, so 0x5A is 90 * 4 = 360 and 0x5B, at 364,
// is invalid. PL code is the top six bits plus one, so 0x80 gives 32 + 1 = 33, and that same bit 7
// turns the PL line to OFF. In a link's first byte the low half is 10 kHz and the high half 100
// kHz: 0x25 gives 5 and 2. Band takes bits 1-0 of offset 24 and bit 7 of offset 25: 0x03 with 0x80
// makes 7, HF.
INSTANTIATE_TEST_SUITE_P(
    Items, MacroSetEdge,
    ::testing::Values(
        EdgeCase{"AccessModeJ", {{1, 0x24}}, {}, 6, {"Speech ENABLED", "Scheduler DISABLED", "Access mode J"}},
        EdgeCase{"TailTimerTwo", {{10, 2}}, {}, 55, {"Tail message timer INVALID"}},
        EdgeCase{"TailTimerFour", {{10, 4}}, {}, 55, {"Tail message EVERY 4th TAIL"}},
        EdgeCase{"CourtesyNine",
                 {{11, 0x09}},
                 {},
                 56,
                 {"Courtesy tone selection INVALID", "Selective Autopatch Voice Readback DISABLED",
                  "User autodial bank 2 DISABLE", "User autodial bank 2 UNLOCKED"}},
        EdgeCase{"CourtesyEight", {{11, 0x08}}, {}, 56, {"Courtesy tone #8"}},
        EdgeCase{"PatchCoverAndReadback", {{5, 0x0C}}, {}, 27, {"Patch cover tone SELECTABLE", "Number readback OFF"}},
        EdgeCase{"UserFunctionOne", {{16, 0x01}}, {}, 77, UserFunctionsFirstHigh()},
        EdgeCase{"UserFunctionsNineAndThirtyTwo",
                 {{17, 0x01}, {19, 0x80}},
                 {},
                 84,
                 {"User function 8 LOW", "User function 9 HIGH", "User function 10 LOW"}},
        EdgeCase{"UserFunctionThirtyTwo", {{19, 0x80}}, {}, 107, {"User function 31 LOW", "User function 32 HIGH"}},
        EdgeCase{"LinkOneDigits",
                 {{20, 0x25}, {21, 0x81}},
                 {},
                 109,
                 {"Link 1 10khz value is 5", "Link 1 100khz value is 2", "Link 1 MHz value is 1", "Link 1 MINUS offset",
                  "Link 1 DUPLEX", "Link 1 NO ADDITIONAL offset", "Link 1 ON"}},
        EdgeCase{"LinkTwoInvalidDigit", {{22, 0xA0}}, {}, 116, {"Link 2 10 khz value is 0", "Link 2 100khz value is invalid."}},
        EdgeCase{"LinkTwoNine", {{23, 0x79}}, {}, 118,
                 {"Link 2 MHz value is 9", "Link 2 PLUS offset", "Link 2 SIMPLEX", "Link 2 5 khz PLUS offset", "Link 2 OFF"}},
        EdgeCase{"PlCodeOne", {{24, 0x00}}, {}, 123, {"PL code is # 1", "Remote base PL ON"}},
        EdgeCase{"PlCodeSixtyFour", {{24, 0xFC}}, {}, 123, {"PL code is # 64", "Remote base PL OFF"}},
        EdgeCase{"PlCodeThirtyThree", {{24, 0x80}}, {}, 123, {"PL code is # 33", "Remote base PL OFF"}},
        EdgeCase{"BandHfAzimuthZero", {{24, 0x03}, {25, 0x80}}, {}, 125, {"Remote base is HF", "Remote base azimuth is 0 degrees"}},
        // The band's low bits come from offset 24, its high bit from offset 25.
        EdgeCase{"BandLowBitsOnly", {{24, 0x02}}, {}, 125, {"Remote base is 2M"}},
        EdgeCase{"BandHighBitOnly", {{25, 0x80}}, {}, 125, {"Remote base is 440"}},
        EdgeCase{"Azimuth360", {{25, 0x5A}}, {}, 126, {"Remote base azimuth is 360 degrees"}},
        EdgeCase{"Azimuth180", {{25, 0x2D}}, {}, 126, {"Remote base azimuth is 180 degrees"}},
        EdgeCase{"AzimuthPast360", {{25, 0x5B}}, {}, 126, {"Remote base azimuth is invalid"}},
        EdgeCase{"ToneOff", {}, {{8, 0x00}}, ExtensionLine(19), {"CTCSS-A Tone Table Number: off"}},
        EdgeCase{"ToneTwelve", {}, {{8, 0x4D}}, ExtensionLine(19), {"CTCSS-A Tone Table Number:  12  (100.0 hz)"}},
        EdgeCase{"ToneFirst", {}, {{9, 0x7F}}, ExtensionLine(20), {"CTCSS-B Tone Table Number:  1  (67.0 hz)"}},
        EdgeCase{"ToneLast", {}, {{9, 0x40}}, ExtensionLine(20), {"CTCSS-B Tone Table Number:  38  (250.3 hz)"}},
        EdgeCase{"ToneOneDigitNeverMatches", {}, {{8, 0x0F}}, ExtensionLine(19), {"CTCSS-A Tone Table Number: invalid"}},
        EdgeCase{"ToneUnknownCode", {}, {{8, 0x80}}, ExtensionLine(19), {"CTCSS-A Tone Table Number: invalid"}},
        EdgeCase{"BandNotSelected", {}, {{4, 12}}, ExtensionLine(15), {"Link 1 Band: not selected"}},
        EdgeCase{"BandsListed", {}, {{4, 2}, {5, 9}, {6, 10}, {7, 6}}, ExtensionLine(15),
                 {"Link 1 Band: 2 Meters", "Link 2 Band: 1290 MHz.", "Link 3 Band: not selected", "Link 4 Band: 6 Meters"}},
        EdgeCase{"PowerLow", {}, {{13, 0xFF}}, ExtensionLine(24), {"Link 4 power level: LOW"}},
        EdgeCase{"PowerInvalid", {}, {{13, 1}}, ExtensionLine(24), {"Link 4 power level: invalid"}},
        EdgeCase{"PowerLevels", {}, {{10, 0}, {11, 0xFF}, {12, 0xFE}}, ExtensionLine(21),
                 {"Link 1 power level: HIGH", "Link 2 power level: LOW", "Link 3 power level: invalid"}},
        EdgeCase{"LinkThreeAndFour", {}, {{0, 0x52}, {1, 0x97}, {2, 0x0B}, {3, 0x24}}, ExtensionLine(1),
                 {"Link 3 10khz value is 2", "Link 3 100khz value is 5", "Link 3 MHz value is 7", "Link 3 PLUS offset",
                  "Link 3 DUPLEX", "Link 3 NO ADDITIONAL offset", "Link 3 ON", "Link 4 10 khz value is invalid.",
                  "Link 4 100khz value is 0", "Link 4 MHz value is 4", "Link 4 MINUS offset", "Link 4 SIMPLEX",
                  "Link 4 NO ADDITIONAL offset", "Link 4 OFF"}}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// The record's first byte is the last of row 141. A walk that stayed in that row, or began again
// at its start, would miss the scheduler bit.
TEST(MacroSetLines, SetThreeRunsOnFromRow141Byte16ToRow142) {
    ConfigImage image = NoisyImage(false);
    FillSet(image, 3, 0x00);
    // Written after FillSet, which has just cleared this byte and the next.
    image.SetImageByte(141, 16, 0x02);  // offset 0: repeater system on
    image.SetImageByte(142, 1, 0x80);   // offset 1: scheduler on
    const auto lines = SetLines(image, 3);
    EXPECT_EQ(lines.at(0), "Repeater system ENABLED");
    EXPECT_EQ(lines.at(5), "Speech ENABLED");
    EXPECT_EQ(lines.at(6), "Scheduler ENABLED");
    EXPECT_EQ(lines.at(7), "Access mode A");
    // Rows and offsets count from 1 and addresses from 0: (141 - 1) * 16 + (16 - 1) = 2255, or
    // 0x8CF.
    EXPECT_EQ(ByteCursor({141, 16}).Address(), 0x8CF);
}

// Row 466 is 457 + 9. The test writes by row and offset, not through SetExtensionByte, so it does
// not depend on that helper's arithmetic.
TEST(MacroSetLines, SetNineExtensionComesFromRow466) {
    ConfigImage image = NoisyImage(true);
    FillSet(image, 9, 0x00);
    // The halves differ, so swapping them would show: the low half 1 is the 10 kHz digit and the
    // high half 3 the 100 kHz digit.
    image.SetImageByte(466, 1, 0x31);   // link 3: 10 kHz 1, 100 kHz 3
    image.SetImageByte(466, 14, 0xFF);  // link 4 power low
    // Zero here would read as power HIGH, so a walk that was one row off could not give the LOW
    // expected at the end.
    image.SetImageByte(465, 14, 0x00);  // set 8's row must not matter
    const auto lines = SetLines(image, 9);
    // ExtensionLine counts from 1 and the vector from 0, hence the - 1.
    EXPECT_EQ(lines.at(ExtensionLine(1) - 1), "Link 3 10khz value is 1");
    EXPECT_EQ(lines.at(ExtensionLine(2) - 1), "Link 3 100khz value is 3");
    EXPECT_EQ(lines.back(), "Link 4 power level: LOW");
    EXPECT_EQ(ByteCursor({466, 1}).Address(), 0x1D10);
}

// FillSet writes the extension bytes here as well, so it is the row count, not missing data, that
// keeps the extension out of the output.
TEST(MacroSetLines, StandardImageEndsWithTheAzimuthAndHasNoExtension) {
    ConfigImage image = NoisyImage(false);
    FillSet(image, 9, 0x00);
    const auto lines = SetLines(image, 9);
    ASSERT_EQ(lines.size(), 126u);
    EXPECT_EQ(lines.back(), "Remote base azimuth is 0 degrees");
    // Looks for the heading separately, since it is emitted by the walk and is no item of the
    // catalogue.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Heading), 0);
}

// Compares the output before and after flipping the listed bits. If an item is added that reads
// one of them, its bit has to leave this table.
TEST(MacroSetLines, OffsetTwentySixAndUnreadBitsNeverChangeALine) {
    // record offset -> bits that no item reads
    const std::map<int, uint8_t> unread = {
        {0, 0x0D}, {1, 0x03}, {2, 0xF0}, {4, 0x60}, {5, 0x80}, {8, 0x1C}, {9, 0x18},
        {10, 0xF8}, {11, 0x10}, {12, 0x3E}, {13, 0xC0}, {14, 0xCA}, {15, 0x80}, {26, 0xFF},
    };
    for (int set = 0; set < MacroSetCount; ++set) {
        // Starting from both values makes each listed bit change from 0 to 1 and from 1 to 0, and
        // gives the items around it both of their extreme texts.
        for (uint8_t base : {uint8_t{0x00}, uint8_t{0xFF}}) {
            ConfigImage image = NoisyImage(true);
            FillSet(image, set, base);
            // Taken before any bit is flipped, so the comparison is with the walk's own output and
            // not with the text tables.
            const auto before = SetLines(image, set);
            for (auto [offset, mask] : unread) {
                ByteCursor cursor = MacroSetPositions[set];
                cursor.Advance(offset);
                // XOR flips just the masked bits: at offset 0, mask 0x0D turns 0x00 into 0x0D and
                // 0xFF into 0xF2. The bits that items do read keep the base value.
                SetRecordByte(image, set, offset, cursor.Read(image) ^ mask);
            }
            // These two lie outside what FillSet writes and are the last two bytes of the set's
            // row.
            SetExtensionByte(image, set, 14, 0x5A);  // extension offsets 14 and 15 are not read
            SetExtensionByte(image, set, 15, 0xA5);
            ExpectSameLines(before, SetLines(image, set), "set " + std::to_string(set));
        }
    }
}

// Checks the position table against fixed addresses, because the other tests place their bytes
// through that same table and would follow it if it were wrong.
TEST(MacroSetPositions, RecordsLieWhereTheControllerKeepsThem) {
    // Records are 27 bytes apart, as in 0x028 + 0x1B = 0x043, but sets 2-9 form a second block
    // from 0x8B4. The loop indexes this list by set, so it needs one address for each set.
    const int firstAddresses[] = {0x028, 0x043, 0x8B4, 0x8CF, 0x8EA, 0x905, 0x920, 0x93B, 0x956, 0x971};
    for (int set = 0; set < MacroSetCount; ++set)
        EXPECT_EQ(MacroSetPositions[set].Address(), firstAddresses[set]) << "set " << set;
}

// --- stop checks ---

struct StopTrace {
    // Its size is the number of checks made so far, and its last entry the line count at the
    // latest check.
    std::vector<int> checkedAfter;  // lines emitted when each check was made
    int lines = 0;
};

// Walks set 4 and records when the stop callback is asked. stopAtCheck counts from 1; 0 never
// matches, because the comparison follows the push, and so the walk runs to its end. The set is
// left as noise, since just the number of lines matters here.
StopTrace TraceStops(bool expanded, int stopAtCheck) {
    ConfigImage image = NoisyImage(expanded);
    StopTrace trace;
    WalkMacroSet(image, 4, MacroSetCatalog(), [&](std::string_view) { ++trace.lines; },
                 [&] {
                     // Recorded before the answer is given, so the check that stops the walk is
                     // counted too.
                     trace.checkedAfter.push_back(trace.lines);
                     return static_cast<int>(trace.checkedAfter.size()) == stopAtCheck;
                 });
    return trace;
}

// The spacing sets how soon a stop request is noticed: while checks continue, at most eight lines
// are emitted between two of them.
TEST(MacroSetStops, ThirtyInTheRecordAndFourInTheExtensionNeverMoreThanEightApart) {
    const StopTrace standard = TraceStops(false, 0);
    EXPECT_EQ(standard.checkedAfter.size(), 30u);
    const StopTrace expanded = TraceStops(true, 0);
    ASSERT_EQ(expanded.checkedAfter.size(), 34u);
    // The first check comes after one line, so a request made at the start costs a single line.
    EXPECT_EQ(expanded.checkedAfter.front(), 1);
    // The gap between the record's last check and the extension's first is included, and there the
    // heading counts as a line.
    for (size_t i = 1; i < expanded.checkedAfter.size(); ++i)
        EXPECT_LE(expanded.checkedAfter[i] - expanded.checkedAfter[i - 1], 8) << "check " << i + 1;
    // The last follows link 4's offset line; the 13 lines after it go unchecked.
    EXPECT_EQ(expanded.checkedAfter.back(), ExtensionLine(11));
    // The last check is at 126 + 1 + 11 = 138 of 151 lines.
    EXPECT_EQ(expanded.lines - expanded.checkedAfter.back(), 13);
}

TEST(MacroSetStops, AStopEndsTheWalkAtOnce) {
    // 1 and 30 are the record's first and last checks, 31 and 34 those of the extension; 2 and 17
    // lie within the record.
    for (int stopAt : {1, 2, 17, 30, 31, 34}) {
        const StopTrace trace = TraceStops(true, stopAt);
        // A larger number would mean that the walk asked again after being told to stop, for
        // instance on entering the extension.
        EXPECT_EQ(static_cast<int>(trace.checkedAfter.size()), stopAt);
        // No line, not even the heading, may follow the check that answered true.
        EXPECT_EQ(trace.lines, trace.checkedAfter.back()) << "stopped at check " << stopAt;
    }
}

// --- the catalogue check ---

struct CatalogCopy {
    // The rows are copied into vectors so that a case can replace, swap or erase them without
    // changing the catalogue the other tests use.
    std::vector<MacroItem> record{MacroSetCatalog().recordItems.begin(), MacroSetCatalog().recordItems.end()};
    std::vector<MacroItem> extension{MacroSetCatalog().extensionItems.begin(), MacroSetCatalog().extensionItems.end()};
    std::vector<int> recordStops{MacroSetCatalog().recordStopChecks.begin(), MacroSetCatalog().recordStopChecks.end()};
    std::vector<int> extensionStops{MacroSetCatalog().extensionStopChecks.begin(),
                                    MacroSetCatalog().extensionStopChecks.end()};
    // Makes a catalogue from the vectors as they stand. Call it after the spoiling step, which may
    // resize them and move their storage, and keep the copy alive while the view is in use.
    MacroCatalog View() const {
        // The last offsets still come from the real catalogue, so rows cut from the end are
        // noticed as missing.
        return {record, MacroSetCatalog().recordLastOffset, extension, MacroSetCatalog().extensionLastOffset,
                recordStops, extensionStops};
    }
};

// Lists 0 and 1 only. Used with two bits it leaves the values 2 and 3 without a text, which is
// what makes a fallback necessary.
constexpr ChoiceText TwoChoices[] = {{0, "Zero"}, {1, "One"}};

// One way to spoil a sound catalogue, and the problem that must be reported for it.
struct MalformedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the list cannot capture anything; what they need
    // must be static or at namespace scope.
    void (*spoil)(CatalogCopy&);
    std::string_view part;
    // Counts from 1, so a change to record[3] is reported as row 4. For stop checks the count runs
    // on from the record's list into the extension's.
    int row;
    std::string_view what;
};

void PrintTo(const MalformedCase& malformed, std::ostream* os) { *os << malformed.name; }

class MacroCatalogCheck : public ::testing::TestWithParam<MalformedCase> {};

// The malformed cases rely on this: each starts from a copy of the catalogue, so a problem already
// present in it could be reported in place of the intended one.
TEST(MacroCatalog, TheCatalogueIsSound) {
    EXPECT_FALSE(FindCatalogProblem(MacroSetCatalog()).has_value());
    EXPECT_EQ(MacroSetCatalog().recordItems.size(), 126u);
    EXPECT_EQ(MacroSetCatalog().extensionItems.size(), 24u);
}

// Part, row and wording are all compared, so a case passes only if the check finds the intended
// fault and not merely some fault.
TEST_P(MacroCatalogCheck, RejectsTheMalformedRow) {
    CatalogCopy copy;
    GetParam().spoil(copy);
    const auto problem = FindCatalogProblem(copy.View());
    // Must be an ASSERT, as the lines below read through the optional.
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->part, GetParam().part);
    EXPECT_EQ(problem->row, GetParam().row);
    EXPECT_EQ(problem->what, GetParam().what);
}

// Rows are counted after the change: erasing index 54 takes away the tail timer at offset 10, so
// the courtesy tone at offset 11 moves up to row 55 and is the one reported. Cutting the extension
// to 22 rows ends it at offset 11, short of the last offset. The extra stop is the 35th, after 30
// in the record and 4 in the extension, and 25 lies past the extension's 24 lines.
INSTANTIATE_TEST_SUITE_P(
    Rows, MacroCatalogCheck,
    ::testing::Values(
        MalformedCase{"BitEight", [](CatalogCopy& c) { c.record[3] = Flag(0, 8, "On", "Off"); }, "record", 4,
                      "bit outside 0-7"},
        MalformedCase{"NegativeBit", [](CatalogCopy& c) { c.extension[0] = Digit(0, {3, 2, 1, -1}, "L"); },
                      "extension", 1, "bit outside 0-7"},
        MalformedCase{"ChoiceWithoutTexts", [](CatalogCopy& c) { c.record[7] = Choice(1, {5, 4, 3, 2}, {}, "INVALID"); },
                      "record", 8, "choice item without texts"},
        MalformedCase{"ChoiceWithoutFallback",
                      [](CatalogCopy& c) { c.record[7] = Choice(1, {5, 4}, TwoChoices, {}); }, "record", 8,
                      "choice item without fallback text for its unlisted values"},
        MalformedCase{"ChoiceValueTooBig",
                      [](CatalogCopy& c) {
                          // Two bits reach 3 at most, so 4 can never be matched. The array is
                          // static because the item is checked after this lambda has returned.
                          static constexpr ChoiceText tooBig[] = {{4, "Four"}};
                          c.record[26] = Choice(5, {1, 0}, tooBig, "INVALID");
                      },
                      "record", 27, "choice value does not fit its bits"},
        MalformedCase{"FlagWithoutText", [](CatalogCopy& c) { c.record[0] = Flag(0, 1, "On", ""); }, "record", 1,
                      "flag item without both texts"},
        MalformedCase{"DigitOfThreeBits", [](CatalogCopy& c) { c.record[108] = Digit(20, {2, 1, 0}, "L"); },
                      "record", 109, "digit item not of four bits"},
        MalformedCase{"OffsetGoingBackwards", [](CatalogCopy& c) { std::swap(c.record[4], c.record[5]); }, "record",
                      6, "offset going backwards"},
        MalformedCase{"OffsetSkipped", [](CatalogCopy& c) { c.record.erase(c.record.begin() + 54); }, "record", 55,
                      "offset skipped"},
        MalformedCase{"BitsOverThreeOffsets",
                      [](CatalogCopy& c) {
                          // Offsets 26 and 24 are two apart. An item may join bits of two
                          // neighbouring offsets, as the band does with 25 and 24.
                          c.record[124] = ChoiceAcross(26, {7}, 24, {1, 0}, TwoChoices, "INVALID");
                      },
                      "record", 125, "bits spread over more than two neighbouring offsets"},
        MalformedCase{"EndsEarly", [](CatalogCopy& c) { c.extension.resize(22); }, "extension", 22,
                      "last row not at the last offset"},
        MalformedCase{"StopsTooFarApart",
                      [](CatalogCopy& c) { std::erase(c.recordStops, 20); }, "stop checks", 6,
                      "stop checks more than eight lines apart"},
        MalformedCase{"FirstStopLate", [](CatalogCopy& c) { c.recordStops.erase(c.recordStops.begin()); },
                      "stop checks", 1, "first stop check not after the first line"},
        MalformedCase{"StopPastTheExtension", [](CatalogCopy& c) { c.extensionStops.push_back(25); },
                      "stop checks", 35, "stop check outside its lines"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace telvaran
