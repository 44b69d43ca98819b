/*
 * Checks the pager report by writing three-byte records into an image and comparing the lines and
 * settings PagerReport gives for them. Memory n starts at 0x0EFA + 3 * n with a header byte,
 * followed by two data bytes, so memory 5 is at 0x0F09. The parameterized test decodes one record
 * per case in memory 0; the fixture tests cover the placing of records, the collected settings and
 * the layout taken over from an earlier report. Each test erases the image before it sets its
 * records, so that the blocks expected are those of its own records.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "output/ReportWriter.h"
#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

using Lines = std::vector<std::string>;

// The header's low nibble picks the format and bits 4 and 5 the destination: 0x26 is 6 tone
// sequential to link/remote base 2, and 0 in those bits is the repeater. Bits 6 and 7 matter to
// some formats. With CTCSS, bit 6 gives voice over CTCSS instead of a warble tone; with
// hexadecimal sequential coding, bit 6 adds voice and bit 7 adds data.
struct PagerCase {
    uint8_t header, data1, data2;
    Lines block;  // memory 0's lines after the report's first, empty line
};

// GoogleTest finds this overload by argument-dependent lookup and shows its text for the parameter
// of a failing case. Without the cast a uint8_t would be streamed as a character; 0x13 appears as
// "header 19".
void PrintTo(const PagerCase& c, std::ostream* out) { *out << "header " << int(c.header); }

// WithParamInterface adds just the parameter, as ImageFixture already brings the test base class.
// The leading colons are needed: a bare testing would mean telvaran::testing here.
class PagerMemory : public ImageFixture, public ::testing::WithParamInterface<PagerCase> {};

TEST_P(PagerMemory, DecodesTheRecordIntoItsBlock) {
    const PagerCase& c = GetParam();
    Erase();
    SetBytes(image, 0x0EFA, {c.header, c.data1, c.data2});
    // The comparison covers the whole page, so a block printed for an erased memory fails the case
    // too.
    Lines expected{""};
    expected.insert(expected.end(), c.block.begin(), c.block.end());
    EXPECT_EQ(ReportLines(PagerReport), expected);
}

// Addresses take the low nibble of each data byte first: 0x21, 0x43 reads 1234. The 5 tone form
// puts a 0 in front, hexadecimal sequential coding an A, and the 6 tone form a 0 in front and an X
// behind. DTMF shows the codes A, B, D and E as #, *, A and B, and F as ?, so 0xBA, 0xED gives
// #*AB. Two-tone records read the other way: the high nibble is the tone, the low nibble the
// group. Formats F and D expect no block at all.
INSTANTIATE_TEST_SUITE_P(
    Formats, PagerMemory,
    ::testing::Values(
        PagerCase{0xFF, 0xFF, 0xFF, {}},
        PagerCase{0x0D, 0x21, 0x43, {}},
        PagerCase{0x00, 0x23, 0x45,
                  {"Pager Location  0", "   Format: 2 tone, 1 second/3 second   ", "   Destination: repeater",
                   "   A tone = 2, A group = 3", "   B tone = 4, B group = 5", ""}},
        PagerCase{0x13, 0xF0, 0x0A,
                  {"Pager Location  0", "   Format: Two-tone, group call   ", "   Destination: link/remote base 1",
                   "   A tone = F, A group = 0", "   B tone = 0, B group = A", ""}},
        PagerCase{0x34, 0xBA, 0xED,
                  {"Pager Location  0", "   Format: DTMF   ", "   Destination: link/remote base 3",
                   "   Touch Tone Address: #*AB", ""}},
        PagerCase{0x04, 0xF0, 0x0C,
                  {"Pager Location  0", "   Format: DTMF   ", "   Destination: repeater",
                   "   Touch Tone Address: 0?C0", ""}},
        PagerCase{0x05, 0x21, 0x43,
                  {"Pager Location  0", "   Format: 5 tone sequential   ", "   Destination: repeater",
                   "   Signalling Address: 01234", ""}},
        PagerCase{0x26, 0xB1, 0x0E,
                  {"Pager Location  0", "   Format: 6 tone sequential   ", "   Destination: link/remote base 2",
                   "   Signalling Address: 01BE0X", ""}},
        PagerCase{0x47, 0x21, 0xFF,
                  {"Pager Location  0", "   Format: CTCSS   ", "   Page Type: voice over CTCSS",
                   "   Destination: repeater", "   CTCSS tone number: 12", ""}},
        PagerCase{0x07, 0x05, 0x00,
                  {"Pager Location  0", "   Format: CTCSS   ", "   Page Type: warble tone",
                   "   Destination: repeater", "   CTCSS tone number: 50", ""}},
        PagerCase{0xC8, 0x21, 0x43,
                  {"Pager Location  0", "   Format: Hexadecimal Sequential Coding, tone, voice, and data   ",
                   "   Destination: repeater", "   Signalling Address: A1234", ""}},
        PagerCase{0x48, 0x21, 0x43,
                  {"Pager Location  0", "   Format: Hexadecimal Sequential Coding, tone and voice   ",
                   "   Destination: repeater", "   Signalling Address: A1234", ""}},
        PagerCase{0x98, 0x00, 0x00,
                  {"Pager Location  0", "   Format: Hexadecimal Sequential Coding, tone and data   ",
                   "   Destination: link/remote base 1", "   Signalling Address: A0000", ""}},
        PagerCase{0x38, 0x00, 0x00,
                  {"Pager Location  0", "   Format: Hexadecimal Sequential Coding, tone only   ",
                   "   Destination: link/remote base 3", "   Signalling Address: A0000", ""}},
        PagerCase{0x2A, 0x65, 0x87,
                  {"Pager Location  0", "   HSC Pager Mute   ", "   Destination: link/remote base 2",
                   "   Signalling Address: A5678", ""}}));

TEST_F(ImageFixture, PagerRecordsRunOnAcrossRowEndsUpToMemoryFiftyThree) {
    Erase();
    SetBytes(image, 0x0F1E, {0x05, 0x21, 0x43});  // memory 12: header at the end of a row, data in the next
    SetBytes(image, 0x0F99, {0x09, 0x87, 0x65});  // memory 53, the last, ends at 0x0F9B
    // These zeros would decode as a two-tone record of memory 54, so a loop that runs one memory
    // too far shows up as an extra block.
    SetBytes(image, 0x0F9C, {0x00, 0x00, 0x00});  // beyond the pager memories
    // The number printed follows from the record's place, not from a count of blocks. Memory 53
    // reads 0x87, 0x65 as 7856.
    const Lines expected{"",
                         "Pager Location  12", "   Format: 5 tone sequential   ", "   Destination: repeater",
                         "   Signalling Address: 01234", "",
                         "Pager Location  53", "   HSC Board Mute   ", "   Destination: repeater",
                         "   Signalling Address: A7856", ""};
    EXPECT_EQ(ReportLines(PagerReport), expected);
}

// Values from the data bytes are secret; format, page type and destination come from the header
// and are not. A value of one nibble is still placed at its whole byte, so a_tone and a_group
// share 0x0EFB, while a four-digit address spans both data bytes. The CTCSS number uses the first
// data byte alone: 0x05 gives 50.
TEST_F(ImageFixture, PagerSettingsStandUnderTheirMemoryWithWhatDialsThePagerSecret) {
    Erase();
    SetBytes(image, 0x0EFA, {0x30, 0x23, 0x45});  // memory 0: two-tone, link/remote base 3
    SetBytes(image, 0x0F09, {0x47, 0x05, 0x00});  // memory 5: CTCSS, voice over CTCSS
    SetBytes(image, 0x0F1E, {0x14, 0xBA, 0xED});  // memory 12: DTMF, data in the next row
    SetBytes(image, 0x0F99, {0x48, 0x21, 0x43});  // memory 53: hexadecimal sequential coding
    const ReportSettings report = harness.Settings(PagerReport);

    struct Expected {
        int index;
        const char* key;
        const char* text;
        int address, bytes;
        bool secret;
    };
    const Expected expected[] = {
        {0, "format", "2 tone, 1 second/3 second", 0x0EFA, 1, false},
        {0, "destination", "link/remote base 3", 0x0EFA, 1, false},
        {0, "a_tone", "2", 0x0EFB, 1, true},
        {0, "a_group", "3", 0x0EFB, 1, true},
        {0, "b_tone", "4", 0x0EFC, 1, true},
        {0, "b_group", "5", 0x0EFC, 1, true},
        {5, "format", "CTCSS", 0x0F09, 1, false},
        {5, "page_type", "voice over CTCSS", 0x0F09, 1, false},
        {5, "destination", "repeater", 0x0F09, 1, false},
        {5, "ctcss_tone_number", "50", 0x0F0A, 1, true},
        {12, "format", "DTMF", 0x0F1E, 1, false},
        {12, "destination", "link/remote base 1", 0x0F1E, 1, false},
        {12, "touch_tone_address", "#*AB", 0x0F1F, 2, true},
        {53, "format", "Hexadecimal Sequential Coding, tone and voice", 0x0F99, 1, false},
        {53, "destination", "repeater", 0x0F99, 1, false},
        {53, "signalling_address", "A1234", 0x0F9A, 2, true},
    };
    // The loop indexes both lists by position, so a wrong count has to end the test here.
    ASSERT_EQ(report.settings.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        // The section keeps the blank of the number's text.
        EXPECT_TRUE(SettingIs(report.settings[i],
                                   {.section = "Pager Location  " + std::to_string(e.index), .index = e.index,
                                    .key = e.key, .type = SettingType::Text, .valueText = e.text, .text = e.text,
                                    .address = e.address, .bytes = e.bytes, .secret = e.secret}))
            << i;
    }
}

// The report's first, empty line still takes the spacing and indent left from the
// report before it; only then are its own set.
TEST_F(ImageFixture, PagerFirstLineComesBeforeItsOwnSpacingAndIndents) {
    Erase();
    SetBytes(image, 0x0EFA, {0x0B, 0x21, 0x43});
    StringChannel file(ChannelKind::File);
    harness.writer.StartOutput(file, "E2PROM.HEX");
    harness.writer.SetLayout(2, 17, 0);  // as the report before left them
    harness.Run(PagerReport);
    harness.writer.EndOutput();

    const Lines lines = SplitLines(file.text());
    ASSERT_GE(lines.size(), 10u);
    // The 17 blanks left over and the 5 that also stand before "Pager Location" make 22, and the
    // old spacing of 2 gives the empty line after it. The report's own layout holds from the next
    // line on.
    EXPECT_EQ(lines[6], std::string(22, ' '));  // after the six header lines
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "     Pager Location  0");
    EXPECT_EQ(lines[9], "        HSC Board Activate   ");
    EXPECT_EQ(harness.writer.WrapIndent(), 2);
}

}  // namespace
}  // namespace telvaran::testing
