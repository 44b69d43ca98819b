/*
 * Checks the eight lines of the patch utilities report, and the settings behind them, against
 * bytes set in an image. Five code bytes at 0x0019 to 0x001D give the three patch ports and the up
 * and down channels; 0x0374 gives the dialing type and the shared mode, and 0x0373 the off-hook
 * logic type. The line tests go through PatchLines, which fixes the count at eight so that a line
 * can be picked by its index, while the last test looks at the collected settings and their
 * addresses.
 */
#include <gtest/gtest.h>

#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"

namespace telvaran::testing {
namespace {

constexpr size_t PatchIndent = 15;

// A wrong count is reported without ending the test, and resize then makes indexes 0 to 7 valid:
// lacking lines become empty strings and surplus ones are dropped. Without it a short report would
// make the callers read past the end.
std::vector<std::string> PatchLines(ReportRun& harness) {
    auto lines = PlainLines(harness, PatchUtilitiesReport, PatchIndent);
    EXPECT_EQ(lines.size(), 8u);
    lines.resize(8);
    return lines;
}

TEST(PatchUtilitiesReport, EightLinesInOrder) {
    ScreenRun harness;
    SetBytes(harness.image, 0x0019, {4, 3, 2, 1, 3});
    // The page shows 0x0374 before 0x0373. In 0x23, bits 0 and 1 give SLOW DTMF and bit 5 gives
    // SHARED.
    SetBytes(harness.image, 0x0373, {0x20, 0x23});
    const std::vector<std::string> expected = {
        "Primary patch assigned to REMOTE 3",
        "Secondary patch assigned to REMOTE 2",
        "Tertiary patch assigned to REMOTE 1",
        "Remote patch up channel is LINK 1 MEMORY",
        "Remote patch down channel is LINK 3",
        "Dialing type is SLOW DTMF",
        "Patch dedicated/shared mode is SHARED",
        "Patch off-hook logic type is NON-REGISTERED (TP-2,3)",
    };
    EXPECT_EQ(PatchLines(harness), expected);
}

// One code goes into all five bytes, so each case checks the port, up and down texts together.
// Codes 0 to 4 have texts and 5 is the first invalid one. Up and down part ways at code 0: CONTROL
// RX against REPEATER TRANSMIT.
TEST(PatchUtilitiesReport, CodeTexts) {
    struct Case {
        int code;
        const char* port;
        const char* up;
        const char* down;
    };
    const Case cases[] = {
        {0, "LOCAL 1", "CONTROL RX", "REPEATER TRANSMIT"},
        {1, "LOCAL 2", "LINK 1 MEMORY", "LINK 1 MEMORY"},
        {2, "REMOTE 1", "LINK 2 MEMORY", "LINK 2 MEMORY"},
        {4, "REMOTE 3", "LINK 4", "LINK 4"},
        {5, "INVALID", "INVALID", "INVALID"},
        {255, "INVALID", "INVALID", "INVALID"},
    };
    for (const Case& c : cases) {
        ScreenRun harness;
        const auto code = static_cast<uint8_t>(c.code);
        SetBytes(harness.image, 0x0019, {code, code, code, code, code});
        const auto lines = PatchLines(harness);
        EXPECT_EQ(lines[0], std::string("Primary patch assigned to ") + c.port);
        EXPECT_EQ(lines[1], std::string("Secondary patch assigned to ") + c.port);
        EXPECT_EQ(lines[2], std::string("Tertiary patch assigned to ") + c.port);
        EXPECT_EQ(lines[3], std::string("Remote patch up channel is ") + c.up);
        EXPECT_EQ(lines[4], std::string("Remote patch down channel is ") + c.down);
    }
}

// Bit 0 counts two and bit 1 counts one, so 0x01 is type 2 (20/sec) and 0x02 is type 1 (10/sec).
// Bit 5 makes the mode SHARED. 0xDC clears just these three bits, so a mask that is too wide
// changes a text.
TEST(PatchUtilitiesReport, DialingTypeAndModeBits) {
    struct Case {
        uint8_t modeByte;  // 0x0374
        const char* dialing;
        const char* mode;
    };
    const Case cases[] = {
        {0x00, "DTMF", "DEDICATED"},
        {0x01, "DIAL PULSE 20/sec", "DEDICATED"},  // bit 0 is the high bit of the type
        {0x02, "DIAL PULSE 10/sec", "DEDICATED"},
        {0x23, "SLOW DTMF", "SHARED"},
        {0xDC, "DTMF", "DEDICATED"},  // all other bits set
        {0xFF, "SLOW DTMF", "SHARED"},
    };
    for (const Case& c : cases) {
        ScreenRun harness;
        SetBytes(harness.image, 0x0374, {c.modeByte});
        const auto lines = PatchLines(harness);
        EXPECT_EQ(lines[5], std::string("Dialing type is ") + c.dialing) << int(c.modeByte);
        EXPECT_EQ(lines[6], std::string("Patch dedicated/shared mode is ") + c.mode) << int(c.modeByte);
    }
}

TEST(PatchUtilitiesReport, OffHookLogicTypeIsBitFiveOnly) {
    const std::pair<uint8_t, const char*> cases[] = {
        {0x20, "NON-REGISTERED (TP-2,3)"},
        {0x00, "FCC REGISTERED (TP-1)"},
        {0xDF, "FCC REGISTERED (TP-1)"},
        {0xFF, "NON-REGISTERED (TP-2,3)"},
    };
    for (const auto& [offHookByte, text] : cases) {
        ScreenRun harness;
        // Bit 5 of 0x0374 stays set in every case, so the cases expecting FCC REGISTERED fail if
        // the report tests that byte instead of 0x0373.
        SetBytes(harness.image, 0x0373, {offHookByte, 0x20});
        EXPECT_EQ(PatchLines(harness)[7], std::string("Patch off-hook logic type is ") + text);
    }
}

// One setting a line, each at the byte it is read from; an invalid code has no value.
TEST(PatchUtilitiesReport, EachLineIsASettingOfItsByte) {
    ScreenRun harness;
    SetBytes(harness.image, 0x0019, {4, 5, 2, 1, 3});
    SetBytes(harness.image, 0x0373, {0x20, 0x23});
    const ReportSettings report = harness.Settings(PatchUtilitiesReport);
    struct Expected {
        const char* key;
        const char* text;
        int address;
    };
    // A key is the line's label in lower case, with blanks, slash and hyphen turned into
    // underscores. 0x0374 stands twice because it holds two settings.
    const Expected expected[] = {
        {"primary_patch_assigned_to", "REMOTE 3", 0x0019},
        {"secondary_patch_assigned_to", "INVALID", 0x001A},
        {"tertiary_patch_assigned_to", "REMOTE 1", 0x001B},
        {"remote_patch_up_channel_is", "LINK 1 MEMORY", 0x001C},
        {"remote_patch_down_channel_is", "LINK 3", 0x001D},
        {"dialing_type_is", "SLOW DTMF", 0x0374},
        {"patch_dedicated_shared_mode_is", "SHARED", 0x0374},
        {"patch_off_hook_logic_type_is", "NON-REGISTERED (TP-2,3)", 0x0373},
    };
    ASSERT_EQ(report.settings.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Code 5 at 0x001A keeps the page's word INVALID as its text, but its type is Null and its
        // value text is empty.
        const bool invalid = std::string(expected[i].text) == "INVALID";
        EXPECT_TRUE(SettingIs(report.settings[i], {.index = NoIndex, .key = expected[i].key,
                                                        .type = invalid ? SettingType::Null : SettingType::Text,
                                                        .valueText = invalid ? "" : expected[i].text,
                                                        .text = expected[i].text, .address = expected[i].address,
                                                        .bytes = 1, .secret = false}));
    }
}

}  // namespace
}  // namespace telvaran::testing
