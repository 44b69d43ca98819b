#include <gtest/gtest.h>


#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"

namespace telvaran::testing {
namespace {

constexpr int FirstRecord = 0x0244;

// Record i: tone value, speed byte, level code at 0x0244 + 5 * i.
void SetMorseRecord(ConfigImage& image, int record, int toneValue, int speed, int level) {
    // The tone takes two bytes, then come speed and level; the fifth byte of the record is left as
    // it was.
    const int address = FirstRecord + 5 * record;
    SetWord(image, address, toneValue);
    SetBytes(image, address + 2, {speed, level});
}

TEST(MorseParametersReport, SevenRecordsInTwentyLines) {
    ScreenRun harness;
    const int tones[7] = {6189, 4951, 4000, 7427, 3713, 6500, 9284};
    for (int i = 0; i < 7; ++i) SetMorseRecord(harness.image, i, tones[i], 15 + i, i % 4);
    const std::vector<std::string> expected = {
        "Forced CW ID...........   1000 Hz  at  0 dB", "Speed =  15 words/minute", "",
        "Initial ID.............   800 Hz  at  -3 dB", "Speed =  16 words/minute", "",
        "Anxious ID.............   600 Hz  at  -6 dB", "Speed =  17 words/minute", "",
        "Pending ID.............   1200 Hz  at  -9 dB", "Speed =  18 words/minute", "",
        "Special ID.............   600 Hz  at  0 dB", "Speed =  19 words/minute", "",
        "User Responses.........   1050 Hz  at  -3 dB", "Speed =  20 words/minute", "",
        "Control OP Responses...   1500 Hz  at  -6 dB", "Speed =  21 words/minute",
    };
    EXPECT_EQ(PlainLines(harness, MorseParametersReport), expected);
}

TEST(MorseParametersReport, RecordsThatCrossARowEnd) {
    ScreenRun harness;
    // Record 2's speed and record 5's level lie in byte 1 of the next row.
    harness.image.SetImageByte(38, 1, 33);
    harness.image.SetImageByte(39, 1, 3);
    SetWord(harness.image, 0x024E, 6189);  // record 2's tone: row 37, bytes 15 and 16
    const auto lines = PlainLines(harness, MorseParametersReport);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[6], "Anxious ID.............   1000 Hz  at  0 dB");
    EXPECT_EQ(lines[7], "Speed =  33 words/minute");
    EXPECT_EQ(lines[15], "User Responses.........   0 Hz  at  -9 dB");
}

TEST(MorseParametersReport, FrequencyRoundingInTwoSteps) {
    struct Case {
        int toneValue;
        const char* frequency;  // the five characters after the label
    };
    const Case cases[] = {
        {0, " 0"},        // 0 Hz
        {4000, " 600"},   // 646.3 Hz: below 1000, whole hundreds
        {4332, " 700"},   // 699.95
        {5879, " 900"},   // 949.9: the hundreds come from the frequency, not from its tens (950)
        {6157, " 1000"},  // 994.8: tens give 990, so hundreds give 1000
        {6159, " 1000"},  // 995.2: tens give 1000
        {6189, " 1000"},  // 999.99998
        {6220, " 1010"},  // 1005.0: from 1000 Hz in tens
        {6500, " 1050"},
        {65535, " 1059"},  // 10590 cut to five characters
    };
    for (const Case& c : cases) {
        ScreenRun harness;
        SetMorseRecord(harness.image, 0, c.toneValue, 20, 0);
        const auto lines = PlainLines(harness, MorseParametersReport);
        ASSERT_EQ(lines.size(), 20u);
        EXPECT_EQ(lines[0], std::string("Forced CW ID...........  ") + c.frequency + " Hz  at  0 dB") << c.toneValue;
    }
}

TEST(MorseParametersReport, SpeedAndLevelTexts) {
    struct Case {
        int speed;
        int level;
        const char* speedLine;
        const char* levelText;
    };
    const Case cases[] = {
        {0, 0, "Speed =  0 words/minute", "0"},
        {20, 1, "Speed =  20 words/minute", "-3"},
        {35, 2, "Speed =  35 words/minute", "-6"},
        {36, 3, "Speed = invalid", "-9"},
        {255, 4, "Speed = invalid", "0"},
        {5, 255, "Speed =  5 words/minute", "0"},
    };
    for (const Case& c : cases) {
        ScreenRun harness;
        SetMorseRecord(harness.image, 6, 6189, c.speed, c.level);
        const auto lines = PlainLines(harness, MorseParametersReport);
        ASSERT_EQ(lines.size(), 20u);
        EXPECT_EQ(lines[18], std::string("Control OP Responses...   1000 Hz  at  ") + c.levelText + " dB");
        EXPECT_EQ(lines[19], c.speedLine);
    }
}

// Each record is a section of three settings: frequency and level from its first line,
// speed from its second, each at its own byte.
TEST(MorseParametersReport, EachRecordIsASectionOfFrequencyLevelAndSpeed) {
    ScreenRun harness;
    SetMorseRecord(harness.image, 0, 6189, 20, 1);
    SetMorseRecord(harness.image, 2, 4000, 36, 0);   // speed in row 38, byte 1: invalid
    SetMorseRecord(harness.image, 5, 65535, 5, 3);   // level in row 39, byte 1
    const ReportSettings report = harness.Settings(MorseParametersReport);
    ASSERT_EQ(report.settings.size(), 21u);

    struct Expected {
        const char* section;
        const char* key;
        SettingType type;
        double number;
        const char* unit;
        const char* text;
        int address;
        int bytes;
    };
    const Expected expected[] = {
        {"Forced CW ID", "frequency", SettingType::Number, 1000, "Hz", "1000 Hz", 0x0244, 2},
        {"Forced CW ID", "level", SettingType::Number, -3, "dB", "-3 dB", 0x0247, 1},
        {"Forced CW ID", "speed", SettingType::Number, 20, "wpm", "20 words/minute", 0x0246, 1},
        {"Anxious ID", "frequency", SettingType::Number, 600, "Hz", "600 Hz", 0x024E, 2},
        {"Anxious ID", "speed", SettingType::Null, 0, "wpm", "invalid", 0x0250, 1},
        // The page cuts 10590 to its first five characters; the value is the whole number.
        {"User Responses", "frequency", SettingType::Number, 10590, "Hz", "1059 Hz", 0x025D, 2},
        {"User Responses", "level", SettingType::Number, -9, "dB", "-9 dB", 0x0260, 1},
    };
    for (const Expected& e : expected) {
        const CollectedSetting* setting = FindSetting(report.settings, e.key, e.section);
        ASSERT_NE(setting, nullptr) << e.section << " " << e.key;
        EXPECT_TRUE(SettingIs(*setting, {.type = e.type, .number = e.number, .unit = e.unit, .text = e.text,
                                              .address = e.address, .bytes = e.bytes}));
    }
    // The section names the record; the labels name its values.
    EXPECT_EQ(FindSetting(report.settings, "frequency", "Control OP Responses")->label, "Tone");
    EXPECT_EQ(FindSetting(report.settings, "level", "Control OP Responses")->label, "Level");
    EXPECT_EQ(FindSetting(report.settings, "speed", "Control OP Responses")->label, "Speed");
    for (const CollectedSetting& setting : report.settings) {
        EXPECT_FALSE(setting.index.has_value());
        EXPECT_FALSE(setting.secret);
    }
    EXPECT_EQ(RepeatedPlaces(report.settings), std::vector<std::string>{});
}

}  // namespace
}  // namespace telvaran::testing
