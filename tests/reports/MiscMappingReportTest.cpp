/*
 * Checks the mapping report line by line and setting by setting, on bytes written into an erased
 * image or on a prepared one. One test pins the complete page in its order; two parameterized
 * suites then change a few bytes and look at the lines these decide, one for the general lines and
 * one for the command log that closes the page. The last two tests read the typed settings behind
 * the lines. Several lines can come from one byte, split by nibble or by bit, so changing a byte
 * may change more than one line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"

namespace telvaran::testing {
namespace {

using Lines = std::vector<std::string>;

// Every line in its order, for memory that holds zeros except an erased command log.
TEST_F(ImageFixture, MappingListsEveryLineInItsOrder) {
    // Erasing has to come first, as it would wipe the bytes set below. The command log is not
    // written afterwards, hence its "no entries enabled" line.
    Erase();
    // One byte a link: the low nibble gives the assignment and the high nibble the command
    // capability, so a zero byte yields both LINK and NO COMMAND.
    SetBytes(image, 0x001E, {0x00, 0x00, 0x00, 0x00});
    SetBytes(image, 0x0819, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Each byte is one digit of the code, printed in hexadecimal: 10 to 15 come out as A to F.
    SetBytes(image, 0x0BE8, {10, 11, 12, 13, 14, 15, 0, 0, 0, 0});
    SetBytes(image, 0x0373, {0x00, 0x00, 0xFF, 0x00, 0x00});  // 0x0375 is not this report's
    // The page shows each byte plus 30 in three digits, so 0 gives 030 and 9 gives 039.
    SetBytes(image, 0x07F6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    SetBytes(image, 0x17A0, {0x00, 0x00});
    const Lines expected{
        "Remote/Link # 1 assigned to LINK",
        "Remote/Link # 2 assigned to LINK",
        "Remote/Link # 3 assigned to LINK",
        "Remote/Link # 4 assigned to LINK",
        "",
        "Remote Base/Link # 1 command capability is NO COMMAND",
        "Remote Base/Link # 2 command capability is NO COMMAND",
        "Remote Base/Link # 3 command capability is NO COMMAND",
        "Remote Base/Link # 4 command capability is NO COMMAND",
        "",
        "Unlock Code #1: 0123456789",
        "Unlock Code #2: ABCDEF0000",
        "Unlock code #1 is currently active.",
        "",
        "User Mapped COP # 0: 030",
        "User Mapped COP # 1: 031",
        "User Mapped COP # 2: 032",
        "User Mapped COP # 3: 033",
        "User Mapped COP # 4: 034",
        "User Mapped COP # 5: 035",
        "User Mapped COP # 6: 036",
        "User Mapped COP # 7: 037",
        "User Mapped COP # 8: 038",
        "User Mapped COP # 9: 039",
        "",
        "Link # 1 COS = LOW true",
        "Link # 2 COS = LOW true",
        "Link # 3 COS = LOW true",
        "Link # 4 COS = LOW true",
        "",
        "Link # 1 PTT = LOW true",
        "Link # 2 PTT = LOW true",
        "",
        "PL Input = LOW true",
        "User PL Input = LOW true",
        "",
        "Programming and COP Commands are:",
        "   DISABLED over the air",
        "   DISABLED from the telephone",
        "",
        "All User Functions are LATCHED.",
        "",
        "Repeater Clock is 24 hour Format.",
        "",
        "Aux. Touch-Tone Decoder # 1 assigned to PHONE",
        "Aux. Touch-Tone Decoder # 2 assigned to PHONE",
        "",
        "Command Log ENABLED for the following:",
        "  (no entries enabled)",
    };
    // Comparing the whole list also catches an extra, missing or moved line, the empty lines
    // between the groups included.
    EXPECT_EQ(ReportLines(MiscMappingReport), expected);
}

struct MappingCase {
    int address;
    // Written from the address onwards; an empty list leaves the memory as the test prepared it.
    std::vector<uint8_t> bytes;
    Lines shown;  // lines that must appear
};

// The first shown line names the case, so shown must not be empty.
void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.shown[0]; }

class MappingLine : public ImageFixture, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(MappingLine, DecodesItsBytes) {
    const MappingCase& c = GetParam();
    Erase();
    // The zeros go in before the case's bytes, because many cases write into this same range and
    // must win. They also hold the other switches of these bytes at zero, which the cases for a
    // single bit rely on.
    SetBytes(image, 0x0373, {0x00, 0x00, 0x00, 0x00, 0x00});
    SetBytes(image, c.address, c.bytes);
    const Lines lines = ReportLines(MiscMappingReport);
    // Only presence counts here, not order: the memory a case does not set is partly erased and
    // prints lines of no interest to it.
    for (const std::string& line : c.shown) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "missing: " << line;
    }
}

// In 0x31 the low nibble 1 is REMOTE BASE and the high nibble 3 is ALL COMMANDS OK. At 0x0374,
// 0x10 and 0xEF are complements: bit 0x10 alone picks the active unlock code, and the clock format
// hangs on another bit. 0x0F is the highest digit of an unlock code, and a single 0x10 makes the
// whole code invalid. 100 + 30 gives 130 and 255 + 30 gives 285, so the sum must not wrap at a
// byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, MappingLine,
    ::testing::Values(
        MappingCase{0x001E, {0x31}, {"Remote/Link # 1 assigned to REMOTE BASE",
                                     "Remote Base/Link # 1 command capability is ALL COMMANDS OK"}},
        MappingCase{0x0021, {0x14}, {"Remote/Link # 4 assigned to INVALID",
                                     "Remote Base/Link # 4 command capability is INVALID"}},
        MappingCase{0x001F, {0x22, 0xF3}, {"Remote/Link # 2 assigned to SPARE AUDIO 1",
                                           "Remote Base/Link # 2 command capability is USER COMMANDS ONLY",
                                           "Remote/Link # 3 assigned to CONTROL RECEIVER",
                                           "Remote Base/Link # 3 command capability is INVALID"}},
        // erased unlock codes, and one bad byte among sound ones
        MappingCase{0x0819, {}, {"Unlock Code #1: invalid.", "Unlock Code #2: invalid."}},
        MappingCase{0x0BE8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10}, {"Unlock Code #2: invalid."}},
        MappingCase{0x0BE8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0F}, {"Unlock Code #2: 123456789F"}},
        MappingCase{0x0374, {0x10}, {"Unlock code #2 is currently active.", "Repeater Clock is 24 hour Format."}},
        MappingCase{0x0374, {0xEF}, {"Unlock code #1 is currently active.", "Repeater Clock is 12 hour Format."}},
        MappingCase{0x07F6, {0, 100}, {"User Mapped COP # 0: 030", "User Mapped COP # 1: 130"}},
        MappingCase{0x07FF, {255}, {"User Mapped COP # 9: 285"}},
        // links 3 and 4 take their COS polarity from the other byte
        MappingCase{0x0373, {0x03}, {"Link # 1 COS = HIGH true", "Link # 2 COS = HIGH true",
                                     "Link # 3 COS = LOW true", "Link # 4 COS = LOW true"}},
        MappingCase{0x0377, {0x02}, {"Link # 3 COS = LOW true", "Link # 4 COS = HIGH true",
                                     "Link # 1 COS = LOW true"}},
        MappingCase{0x0373, {0x08}, {"Link # 1 PTT = LOW true", "Link # 2 PTT = HIGH true"}},
        MappingCase{0x0373, {0x10}, {"PL Input = HIGH true", "User PL Input = LOW true"}},
        MappingCase{0x0377, {0x10}, {"PL Input = LOW true", "User PL Input = HIGH true"}},
        MappingCase{0x0376, {0x01}, {"   ENABLED over the air", "   DISABLED from the telephone"}},
        MappingCase{0x0376, {0x02}, {"   DISABLED over the air", "   ENABLED from the telephone"}},
        MappingCase{0x0373, {0x40}, {"All User Functions are MULTIPLEXED."}},
        MappingCase{0x17A0, {5, 4}, {"Aux. Touch-Tone Decoder # 1 assigned to INACTIVE",
                                     "Aux. Touch-Tone Decoder # 2 assigned to REMOTE BASE 4/CONTROL RECEIVER"}},
        MappingCase{0x17A0, {6, 0xFF}, {"Aux. Touch-Tone Decoder # 1 assigned to NOT SELECTED",
                                        "Aux. Touch-Tone Decoder # 2 assigned to NOT SELECTED"}},
        MappingCase{0x17A0, {1, 3}, {"Aux. Touch-Tone Decoder # 1 assigned to REMOTE BASE 1",
                                     "Aux. Touch-Tone Decoder # 2 assigned to REMOTE BASE 3"}}));

struct CommandLogCase {
    // Address and value pairs, since the marked entries of a case need not be neighbours.
    std::vector<std::pair<int, uint8_t>> bytes;
    Lines tail;  // the lines after "Command Log ENABLED for the following:"
};

// A log without entries still prints one line, so each case has a tail[0].
void PrintTo(const CommandLogCase& c, std::ostream* out) { *out << c.tail[0]; }

class CommandLog : public ImageFixture, public ::testing::WithParamInterface<CommandLogCase> {};

TEST_P(CommandLog, ListsTheEntriesMarked0x55) {
    Erase();
    for (auto [address, value] : GetParam().bytes) SetBytes(image, address, {value});
    const Lines lines = ReportLines(MiscMappingReport);
    const auto heading = std::find(lines.begin(), lines.end(), "Command Log ENABLED for the following:");
    // Without the heading, heading + 1 below would step past the end, so the test has to stop
    // here.
    ASSERT_NE(heading, lines.end());
    // Taking all lines up to the end also proves that nothing follows the log on the page.
    EXPECT_EQ(Lines(heading + 1, lines.end()), GetParam().tail);
}

// The entries run from 0x17A4 to 0x17C3, 32 bytes; marks just outside, at 0x17A3 and 0x17C4, list
// nothing. The mark must match exactly: 0x54 and 0xD5 each differ from 0x55 in one bit and do not
// count.
INSTANTIATE_TEST_SUITE_P(
    Entries, CommandLog,
    ::testing::Values(CommandLogCase{{}, {"  (no entries enabled)"}},
                      CommandLogCase{{{0x17A4, 0x55}}, {"  Unlock"}},
                      CommandLogCase{{{0x17A4, 0x54}, {0x17A5, 0xD5}}, {"  (no entries enabled)"}},
                      CommandLogCase{{{0x17A5, 0x55}, {0x17B3, 0x55}, {0x17C3, 0x55}},
                                     {"  Control Op (air)", "  Paging", "  INVALID"}},
                      CommandLogCase{{{0x17A3, 0x55}, {0x17C4, 0x55}}, {"  (no entries enabled)"}}));

struct MappingSetting {
    const char* key;
    // Empty for a setting that stands under no number. Command log entries count from zero: 0x17B2
    // - 0x17A4 = 14.
    std::optional<int> index;
    SettingType type;
    const char* value;  // the text of a text value; "1"/"0" for a flag; the number's digits
    int address, bytes;
    bool secret;
};

TEST(MiscMappingReport, EveryValueIsATypedSettingAtItsByte) {
    ReportRun run("standard");
    const ReportSettings report = run.Settings(MiscMappingReport);
    const MappingSetting expected[] = {
        {"remote_link_1_assigned_to", {}, SettingType::Text, "REMOTE BASE", 0x001E, 1, false},
        {"remote_base_link_2_command_capability_is", {}, SettingType::Text, "USER COMMANDS ONLY", 0x001F, 1, false},
        {"unlock_code_1", {}, SettingType::Text, "7391520468", 0x0819, 10, true},
        {"unlock_code_2", {}, SettingType::Text, "1985BC3307", 0x0BE8, 10, true},
        {"active_unlock_code", {}, SettingType::Number, "1", 0x0374, 1, false},
        {"user_mapped_cop_0", {}, SettingType::Number, "30", 0x07F6, 1, false},
        {"link_3_cos", {}, SettingType::Text, "HIGH true", 0x0377, 1, false},
        {"link_1_ptt", {}, SettingType::Text, "LOW true", 0x0373, 1, false},
        {"over_the_air", {}, SettingType::Flag, "1", 0x0376, 1, false},
        {"from_the_telephone", {}, SettingType::Flag, "0", 0x0376, 1, false},
        {"repeater_clock", {}, SettingType::Text, "12 hour", 0x0374, 1, false},
        {"aux_touch_tone_decoder_2_assigned_to", {}, SettingType::Text, "INACTIVE", 0x17A1, 1, false},
        {"command_log", 14, SettingType::Text, "Control Op (phone)", 0x17B2, 1, false},
    };
    for (const MappingSetting& e : expected) {
        const CollectedSetting* setting = nullptr;
        // Key and index together identify a setting; the address cannot, as over_the_air and
        // from_the_telephone share 0x0376. The search runs on after a match, so the last one found
        // is compared.
        for (const CollectedSetting& candidate : report.settings)
            if (candidate.key == e.key && candidate.index == e.index) setting = &candidate;
        ASSERT_NE(setting, nullptr) << e.key;
        // These fields apply to every row; the value goes into one of the three fields below,
        // chosen by the row's type.
        ExpectedSetting want{.type = e.type, .address = e.address, .bytes = e.bytes, .secret = e.secret};
        if (e.type == SettingType::Text) want.valueText = e.value;
        if (e.type == SettingType::Flag) want.flag = e.value[0] == '1';
        // The number is the one the page shows, after the 30 is added, but without its leading
        // zero: 030 becomes 30.
        if (e.type == SettingType::Number) want.number = std::stod(e.value);
        EXPECT_TRUE(SettingIs(*setting, want));
    }
    // The loop above has already stopped the test if over_the_air is missing, so the result is
    // used without a null check. The section is what tells this ENABLED from other switches, as
    // the key names just the path.
    EXPECT_TRUE(SettingIs(*FindSetting(report.settings, "over_the_air"),
                               {.section = "Programming and COP Commands", .text = "ENABLED"}));
    EXPECT_EQ(RepeatedPlaces(report.settings), std::vector<std::string>{});
}

// Erased memory: what the page calls invalid or not selected has no value, and an empty
// command log gives no setting.
TEST_F(ImageFixture, MappingValuesThePageCallsInvalidHaveNone) {
    Erase();
    const ReportSettings report = harness.Settings(MiscMappingReport);
    // An invalid value still gives a setting under its usual key; just its type changes to Null.
    for (const char* key : {"remote_link_1_assigned_to", "remote_base_link_4_command_capability_is", "unlock_code_1",
                            "unlock_code_2", "aux_touch_tone_decoder_1_assigned_to"}) {
        const CollectedSetting* setting = FindSetting(report.settings, key);
        ASSERT_NE(setting, nullptr) << key;
        EXPECT_EQ(setting->type, SettingType::Null) << key;
    }
    // The code stays secret even when it is invalid, so the mark does not depend on the value.
    EXPECT_TRUE(SettingIs(*FindSetting(report.settings, "unlock_code_2"), {.text = "invalid.", .secret = true}));
    // The "(no entries enabled)" line is page text alone and hands over no setting.
    EXPECT_EQ(FindSetting(report.settings, "command_log"), nullptr);
}

}  // namespace
}  // namespace telvaran::testing
