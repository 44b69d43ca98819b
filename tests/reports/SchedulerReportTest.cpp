// The scheduler setpoints as settings: each shown setpoint's values under their columns.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"

namespace telvaran::testing {
namespace {

// Every shown setpoint's cells are settings under its number; a setpoint left out of the
// page has none, and an action that drops the macro set leaves it out of the settings too.
TEST(SchedulerReport, EachSetpointsCellsAreSettingsUnderItsNumber) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    SetBytes(harness.image, 0x07BF, {0x30, 0x52, 0x31});           // setpoint 0
    SetBytes(harness.image, 0x07BF + 3 * 3, {0x15, 0xEA, 0x71});   // setpoint 3, every hour
    SetBytes(harness.image, 0x0DEF, {0x30, 0x02, 0x31});           // setpoint 20
    SetBytes(harness.image, 0x0E0D, {0x0C});
    SetBytes(harness.image, 0x0E0D + 3, {0x03});
    SetBytes(harness.image, 0x0E0D + 20, {0x61});
    const ReportSettings report = harness.Settings(SchedulerReport);

    struct Expected {
        int index;
        const char* key;
        SettingType type;
        const char* text;
        int address;
        int bytes;
    };
    const Expected expected[] = {
        {0, "time", SettingType::Text, "12:30 pm", 0x07BF, 2},
        {0, "days", SettingType::Text, "MON", 0x07C1, 1},
        {0, "macroset", SettingType::Number, "Macroset 3", 0x07C1, 1},
        {0, "action", SettingType::Text, "Changeover all", 0x0E0D, 1},
        {3, "time", SettingType::Text, "*:15 pm", 0x07C8, 2},
        {3, "days", SettingType::Text, "MON", 0x07CA, 1},
        {3, "macroset", SettingType::Number, "Macroset 7", 0x07CA, 1},
        {3, "action", SettingType::Text, "Changeover COP only", 0x0E10, 1},
        {20, "time", SettingType::Text, "02:30 am", 0x0DEF, 2},
        {20, "days", SettingType::Text, "MON", 0x0DF1, 1},
        {20, "action", SettingType::Text, "Transmit event message 3 if repeater not in use.", 0x0E21, 1},
    };
    ASSERT_EQ(report.settings.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        ExpectedSetting want{.section = "", .index = e.index, .key = e.key, .type = e.type, .text = e.text,
                             .address = e.address, .bytes = e.bytes, .secret = false};
        if (e.type == SettingType::Text)
            want.valueText = e.text;
        else
            want.number = e.index == 0 ? 3 : 7;
        EXPECT_TRUE(SettingIs(report.settings[i], want)) << i;
    }
    // The cells stand on the page's lines: the empty line and the heading come first.
    ASSERT_EQ(report.plainLines.size(), 5u);
    EXPECT_EQ(report.plainLines[3], "  3     *:15 pm     MON     Macroset 7   Changeover COP only");
    std::set<std::tuple<std::optional<int>, std::string>> places;
    for (const CollectedSetting& setting : report.settings)
        EXPECT_TRUE(places.insert({setting.index, setting.key}).second) << setting.key;
}

}  // namespace
}  // namespace telvaran::testing
