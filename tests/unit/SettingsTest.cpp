/*
 * Checks the helpers that turn a printed settings label into a key or a trimmed label, and printed
 * number text into an optional double. Each test passes literal text to a free function, so the
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output/Settings.h"

namespace telvaran {
namespace {

// A run of blanks or punctuation becomes one underscore, with none at either end: "  Segment 2 --
// Duration = " gives "segment_2_duration".
TEST(SettingKey, MakesTheLabelAStableWord) {
    const struct {
        const char* label;
        const char* key;
    } cases[] = {
        {"Initial ID", "initial_id"},
        {"Repeater Timeout LONG", "repeater_timeout_long"},
        {"Initial ID.....................", "initial_id"},
        {"  Segment 2 -- Duration = ", "segment_2_duration"},
        {"TouchTone Access Timeout", "touchtone_access_timeout"},
        {"Transmitter Turn-on Delay", "transmitter_turn_on_delay"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingKey(c.label), c.key) << c.label;
}

// "Mr. X" shows that a dot inside the label stays.
TEST(SettingLabel, DropsTheLeadersAndBlanksAroundTheLabel) {
    EXPECT_EQ(SettingLabel("Initial ID....................."), "Initial ID");
    EXPECT_EQ(SettingLabel("     Delay = "), "Delay");
    EXPECT_EQ(SettingLabel("Hang Time: "), "Hang Time");
    EXPECT_EQ(SettingLabel("Mr. X"), "Mr. X");
}

// A D exponent reads like E, and nullopt keeps unreadable text apart from a real 0.
TEST(NumberTextValue, ReadsEveryFormThePagesPrint) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {" 600", 600},   {" .5", 0.5},         {" 2.777778E-02", 0.02777778}, {"-3", -3},
        {" 1E+07", 1e7}, {" 1.5D+20", 1.5e20}, {" 0", 0},                     {"invalid", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberTextValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace telvaran
