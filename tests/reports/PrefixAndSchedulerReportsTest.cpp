// The command prefix and the scheduler setpoints reports, from byte patterns.
#include <gtest/gtest.h>

#include <set>

#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/ImageBytes.h"
#include "support/ReportRun.h"

namespace telvaran {
namespace {

using testing::ScreenRun;
using testing::SetBytes;
using testing::SettingIs;

// The memory from first to last (both included) erased (FF).
void Erase(ConfigImage& image, int first, int last) { testing::FillBytes(image, first, last - first + 1, 0xFF); }

// Builds a line as the page lays it out: the name filled with dots to 28 characters, a blank, the
// digits filled to 15, then the attributes from column 44 (counted from 0). "Hangup" gets 22 dots.
// A name over 28 or digits over 15 characters would wrap the unsigned subtraction and make
// std::string throw. A line without attributes keeps its trailing blanks.
std::string PrefixLine(const std::string& name, const std::string& digits, const std::string& attributes) {
    return name + std::string(28 - name.size(), '.') + " " + digits + std::string(15 - digits.size(), ' ') + attributes;
}

// Eight bytes hold two prefixes: the low nibbles are prefix 2p, the high nibbles 2p + 1. Digits
// run from the first byte until a nibble F, or through all eight bytes.
TEST(CommandPrefixReport, BlocksOfPairedPrefixes) {
    struct Case {
        const char* what;
        int block;
        std::vector<int> bytes;
        std::string low, high;  // the lines of prefixes 2p and 2p + 1
    };
    // The eighth byte's nibbles also hold the attributes, where a clear bit means the attribute is
    // shown: bit 3 IUAC, bit 2 GRP B, bit 1 PL BFJ, bit 0 NO PL CGI. Nibble 5 (0101) thus gives
    // "IUAC,PL BFJ". In the eight-digit case the low nibble 0 of 0x50 is both the last digit and
    // the full attribute set. Digit code B shows as *, D as A and E as B.
    const std::vector<Case> cases = {
        {"digits 1 2 B, attribute nibble 5", 4, {0xF1, 0xF2, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xF5},
         PrefixLine("Primary Autopatch", "12*", "IUAC,PL BFJ"), PrefixLine("User A/D Bank 1 Load/Erase", "", "")},
        {"attribute nibble 0 gives every attribute", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
         PrefixLine("COP Commands Over the Air", "", "IUAC,GRP B,PL BFJ,NO PL CGI"),
         PrefixLine("Secondary Autopatch", "", "IUAC,GRP B,PL BFJ,NO PL CGI")},
        {"eight digits without an end code; A and D both show A", 1, {0xA1, 0xD2, 0xF3, 0x44, 0x55, 0x66, 0x77, 0x50},
         PrefixLine("User Function", "12345670", "IUAC,GRP B,PL BFJ,NO PL CGI"), PrefixLine("Tertiary Autopatch", "AA", "IUAC,PL BFJ")},
        {"digit codes C and E, an empty Hangup prefix", 6, {0xF9, 0xFC, 0xFE, 0xF0, 0xFF, 0xFF, 0xFF, 0xF7},
         PrefixLine("User A/D Bank 0 Load/Erase", "9CB0", "IUAC"), PrefixLine("Hangup", "#", "")},
        {"a Hangup prefix with digits", 6, {0x9F, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF},
         PrefixLine("User A/D Bank 0 Load/Erase", "", ""), PrefixLine("Hangup", "90", "NO PL CGI")},
    };
    for (const Case& c : cases) {
        ScreenRun h;
        // These 120 bytes are 15 blocks of 8, hence the 30 lines expected below. Erased blocks
        // have F in every nibble and so no digits and no attributes.
        Erase(h.image, 0x0380, 0x03F7);
        SetBytes(h.image, 0x0380 + 8 * c.block, c.bytes);
        const auto lines = h.RunPlain(CommandPrefixReport);
        ASSERT_EQ(lines.size(), 30u);
        EXPECT_EQ(lines[2 * c.block], c.low) << c.what;
        EXPECT_EQ(lines[2 * c.block + 1], c.high) << c.what;
    }
}

TEST(CommandPrefixReport, EachPrefixGivesItsSecretDigitsAndItsAttributes) {
    ScreenRun h;
    Erase(h.image, 0x0380, 0x03F7);
    SetBytes(h.image, 0x03A0, {0xF1, 0xF2, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xF5});  // block 4
    const testing::ReportSettings report = h.Settings(CommandPrefixReport);
    // Each of the 30 prefixes gives two settings, digits and then attributes. Block 4 starts with
    // prefix 8, so its pair is at 16 and 17.
    ASSERT_EQ(report.settings.size(), 60u);

    // Primary Autopatch: the low nibbles of the block at 0x03A0.
    EXPECT_TRUE(SettingIs(report.settings[16], {.key = "primary_autopatch", .label = "Primary Autopatch",
                                                     .valueText = "12*", .text = "12*", .address = 0x03A0, .bytes = 8,
                                                     .secret = true}));
    EXPECT_TRUE(SettingIs(report.settings[17], {.key = "primary_autopatch_attributes",
                                                     .label = "Primary Autopatch attributes", .valueText = "IUAC,PL BFJ",
                                                     .address = 0x03A7, .bytes = 1, .secret = false}));

    // An empty prefix has no value; the empty Hangup prefix is the "#" the page shows.
    const testing::CollectedSetting* empty = testing::FindSetting(report.settings, "user_a_d_bank_1_load_erase");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, SettingType::Null);
    const testing::CollectedSetting* hangup = testing::FindSetting(report.settings, "hangup");
    ASSERT_NE(hangup, nullptr);
    // Hangup is the odd prefix of block 6. Its address is the start of the block, 0x0380 + 8 * 6,
    // although its digits are in the high nibbles.
    EXPECT_TRUE(SettingIs(*hangup, {.type = SettingType::Text, .valueText = "#", .address = 0x03B0}));

    std::set<std::string> keys;
    // insert reports false for a key already in the set, so a repeated key fails and is named.
    for (const testing::CollectedSetting& setting : report.settings) EXPECT_TRUE(keys.insert(setting.key).second) << setting.key;
}

const std::string Heading = " No.     Time      Days           Action";

struct SetpointCase {
    const char* what;
    // The raw bytes of setpoint 0. Minutes are two decimal digits, one a nibble. In day, the low
    // nibble is the day code (1 MON, 7 ALL) and the high nibble the macroset, so 0x31 is MON with
    // macroset 3; a nibble A in either place makes the setpoint invalid.
    int minute, hour, day, action;
    std::string line;  // empty: the setpoint is left out
};

// In the hour byte bit 6 means pm, bit 4 adds ten and the low nibble is the units: 0x52 is 12 pm.
// 0x62 has bit 5 set and is refused, while 0xEA stands for every hour and prints *. A time of
// 00:00 counts as unset, but 0xEA at minute 0 is still shown.
TEST(SchedulerReport, SetpointLines) {
    // The low two bits of the action choose its kind. 1 is an event message, with the condition in
    // bits 2 to 4 and the number in bits 5 to 7: 0x61 is message 3, condition 0. 2 clears
    // telemetry channel 33 plus the upper six bits, so 0xFE gives 33 + 63 = 96. 0 and 3 are both
    // changeovers, with the scope in bits 2 and 3, but 3 prints one more blank after the macroset.
    const std::vector<SetpointCase> cases = {
        {"worked example", 0x30, 0x52, 0x31, 0x0C, "  0    12:30 pm     MON     Macroset 3  Changeover all"},
        {"hour 02", 0x30, 0x02, 0x31, 0x0C, "  0    02:30 am     MON     Macroset 3  Changeover all"},
        {"hour 12 am (bit 4)", 0x30, 0x12, 0x31, 0x0C, "  0    12:30 am     MON     Macroset 3  Changeover all"},
        {"hour 0x59 is 19 pm", 0x05, 0x59, 0x31, 0x0C, "  0    19:05 pm     MON     Macroset 3  Changeover all"},
        {"hour 0x62 is invalid", 0x30, 0x62, 0x31, 0x0C, ""},
        {"hour 0xEA: every hour", 0x30, 0xEA, 0x31, 0x0C, "  0     *:30 pm     MON     Macroset 3  Changeover all"},
        {"hour 0xEA shown at minute 0", 0x00, 0xEA, 0x31, 0x0C, "  0     *:00 pm     MON     Macroset 3  Changeover all"},
        {"hour 0xEA with an invalid minute is left out", 0xFF, 0xEA, 0x31, 0x0C, ""},
        {"00:00 is left out", 0x00, 0x00, 0x31, 0x0C, ""},
        {"minute 0x5A is invalid", 0x5A, 0x02, 0x31, 0x0C, ""},
        {"day 0x97", 0x30, 0x02, 0x97, 0x0C, "  0    02:30 am     ALL     Macroset 9  Changeover all"},
        {"day 0xA7 is invalid", 0x30, 0x02, 0xA7, 0x0C, ""},
        {"day 0x0A is invalid", 0x30, 0x02, 0x0A, 0x0C, ""},
        {"event message", 0x30, 0x02, 0x31, 0x61,
         "  0    02:30 am     MON     Transmit event message 3 if repeater not in use."},
        {"event message, last condition empty", 0x30, 0x02, 0x31, 0xFD, "  0    02:30 am     MON     Transmit event message 7"},
        {"telemetry 33", 0x30, 0x02, 0x31, 0x02, "  0    02:30 am     MON     Clear telemetry channel 33"},
        {"telemetry 96", 0x30, 0x02, 0x31, 0xFE, "  0    02:30 am     MON     Clear telemetry channel 96"},
        {"changeover type 1 1", 0x30, 0x02, 0x31, 0x03, "  0    02:30 am     MON     Macroset 3   Changeover COP only"},
        {"changeover link", 0x30, 0x02, 0x31, 0x04, "  0    02:30 am     MON     Macroset 3  Changeover Link/Remote base only"},
        {"changeover UF", 0x30, 0x02, 0x31, 0x08, "  0    02:30 am     MON     Macroset 3  Changeover UF only"},
    };
    for (const SetpointCase& c : cases) {
        ScreenRun h;
        Erase(h.image, 0x0700, 0x0E40);
        // Setpoint 0: minute in row 124, byte 16; hour and day carry into row 125.
        SetBytes(h.image, 0x07BF, {c.minute, c.hour, c.day});
        // Actions lie apart from the times, one byte per setpoint from 0x0E0D on.
        SetBytes(h.image, 0x0E0D, {c.action});
        // The empty line and the heading are printed even when the setpoint is left out.
        std::vector<std::string> expected = {"", Heading};
        if (!c.line.empty()) expected.push_back(c.line);
        EXPECT_EQ(h.RunPlain(SchedulerReport), expected) << c.what;
    }
}

// The time bytes lie in three runs: setpoints 0 to 3 from 0x07BF, 4 to 19 from 0x098C and 20 to 29
// from 0x0DEF. The third run's ten records end at 0x0E0C, right before the actions. Setpoints at
// or near the ends of the runs catch a wrong base or a wrong split.
TEST(SchedulerReport, ThreeRunsOfTimeBytes) {
    ScreenRun h;
    Erase(h.image, 0x0700, 0x0E40);
    SetBytes(h.image, 0x07BF + 3 * 3, {0x15, 0x08, 0x01});         // setpoint 3
    SetBytes(h.image, 0x098C + 3 * 1, {0x30, 0x52, 0x31});         // setpoint 5
    SetBytes(h.image, 0x098C + 3 * 15, {0x45, 0x11, 0x66});        // setpoint 19
    SetBytes(h.image, 0x0DEF, {0x00, 0x46, 0x88});                 // setpoint 20
    SetBytes(h.image, 0x0DEF + 3 * 9, {0x59, 0x51, 0x29});         // setpoint 29
    SetBytes(h.image, 0x0E0D + 3, {0x00});
    SetBytes(h.image, 0x0E0D + 5, {0x0C});
    SetBytes(h.image, 0x0E0D + 19, {0x02});
    SetBytes(h.image, 0x0E0D + 20, {0x07});
    SetBytes(h.image, 0x0E0D + 29, {0x25});
    // The lines come in setpoint order and keep their numbers across the gaps. Setpoint 20 has
    // minute 0 with hour 0x46, so it is shown as 06:00 pm and not taken for unset.
    EXPECT_EQ(h.RunPlain(SchedulerReport),
              (std::vector<std::string>{"", Heading,
                                        "  3    08:15 am     MON     Macroset 0  Changeover COP only",
                                        "  5    12:30 pm     MON     Macroset 3  Changeover all",
                                        " 19    11:45 am     SAT     Clear telemetry channel 33",
                                        " 20    06:00 pm     WDA     Macroset 8   Changeover Link/Remote base only",
                                        " 29    11:59 pm     WND     Transmit event message 1 when user unkeys."}));
}

TEST(SchedulerReport, ErasedMemoryGivesOnlyTheHeading) {
    ScreenRun h;
    Erase(h.image, 0x0700, 0x0E40);
    EXPECT_EQ(h.RunPlain(SchedulerReport), (std::vector<std::string>{"", Heading}));
}

}  // namespace
}  // namespace telvaran
