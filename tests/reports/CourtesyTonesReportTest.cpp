/*
 * Checks the courtesy tone report by writing raw tone records into a configuration image, running
 * the report and comparing what comes out. SetTone and ToneAddress fix where the bytes go.
 * PlainLines and ToneLines then give back the 21 lines of one tone, which the tests read by fixed
 * index. Other tests run the report to a file or on the scripted console to check pages, stops and
 * key waits. The last group reads the same values as collected settings, with their number, unit
 * and address, so a change to the record layout or the line order touches both halves.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

constexpr size_t LinesPerTone = 21;  // title, 3 x 6 segment lines, empty line, hang time
constexpr size_t HangLine = 20;

// Records are 23 bytes long and lie in two separate runs, tones 1 to 10 and 11 to 13. Tone 10
// starts at 0x0267 + 207 = 0x0336, but tone 11 starts afresh at 0x0E2B. Tones are numbered from 1.
int ToneAddress(int tone) { return tone <= 10 ? 0x0267 + 23 * (tone - 1) : 0x0E2B + 23 * (tone - 11); }

// Raw counts as stored, not units. The low seven bits of delayByte are the delay count and its top
// bit is the level reduction flag, so 0x84 means a delay of 4 counts with reduction.
struct Segment {
    int delayByte, pitchA, pitchB, duration;
};

// Each segment takes 7 bytes: the delay byte, then three words at offsets 1, 3 and 5. Tests that
// expect addresses rely on this same layout.
void SetTone(ConfigImage& image, int tone, const Segment (&segments)[3], int hangCount) {
    int address = ToneAddress(tone);
    for (const Segment& s : segments) {
        SetBytes(image, address, {s.delayByte});
        SetWord(image, address + 1, s.pitchA);
        SetWord(image, address + 3, s.pitchB);
        SetWord(image, address + 5, s.duration);
        address += 7;
    }
    // After three steps of 7 the address stands at offset 21, so this word fills the last two of
    // the record's 23 bytes.
    SetWord(image, address, hangCount);
}

// The lines of one tone out of the whole report.
std::vector<std::string> ToneLines(const std::vector<std::string>& lines, int tone) {
    const size_t first = LinesPerTone * static_cast<size_t>(tone - 1);
    // A report that is too short gives an empty block instead of a read past the end, so callers
    // check the size before they index into it.
    if (lines.size() < first + LinesPerTone) return {};
    return {lines.begin() + first, lines.begin() + first + LinesPerTone};
}

TEST(CourtesyTonesReport, OneToneDecoded) {
    ScreenRun harness;
    // Segment 1 has one zero pitch and gets -6 dB, segment 2 has only the flag and gets -3 dB. In
    // segment 3 both pitches are zero, and the level is still -6 dB, not -12.
    SetTone(harness.image, 1, {{0x09, 6189, 0, 2118}, {0x84, 4951, 7427, 21177}, {0x00, 0, 0, 0}}, 50);
    const auto lines = PlainLines(harness, CourtesyTonesReport);
    ASSERT_EQ(lines.size(), 13 * LinesPerTone);
    const std::vector<std::string> expected = {
        "-------------- Courtesy Tone 1 --------------",
        "Segment 1 --------------",
        "     Delay =  250 mSec",
        "     Pitch A =  1000 Hz",
        "     Pitch B =  0 Hz",
        "     Duration =  100 mSec",
        "     Level = -6 dB",
        "Segment 2 --------------",
        "     Delay =  110 mSec",
        "     Pitch A =  800 Hz",
        "     Pitch B =  1200 Hz",
        "     Duration =  1000 mSec",
        "     Level = -3 dB",
        "Segment 3 --------------",
        "     Delay =  0 mSec",
        "     Pitch A =  0 Hz",
        "     Pitch B =  0 Hz",
        "     Duration =  0 mSec",
        "     Level = -6 dB",
        "",
        "Hang Time =  1.39 sec",
    };
    EXPECT_EQ(ToneLines(lines, 1), expected);
}

// With every byte 0xFF the delay is 127 counts, shown as 3530 mSec, and the duration still prints
// as a number. Only the pitches and the hang time have an invalid range. The level is -3 dB
// because the flag is set and an invalid pitch does not count as zero.
TEST(CourtesyTonesReport, ErasedRecord) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    const auto lines = PlainLines(harness, CourtesyTonesReport);
    ASSERT_EQ(lines.size(), 13 * LinesPerTone);
    const std::vector<std::string> segmentLines = {
        "     Delay =  3530 mSec", "     Pitch A = invalid", "     Pitch B = invalid",
        "     Duration =  3090 mSec", "     Level = -3 dB",
    };
    const auto tone = ToneLines(lines, 13);
    ASSERT_EQ(tone.size(), LinesPerTone);
    EXPECT_EQ(tone[0], "-------------- Courtesy Tone 13 --------------");
    for (size_t segment = 0; segment < 3; ++segment) {
        EXPECT_EQ(tone[1 + 6 * segment], "Segment " + std::to_string(segment + 1) + " --------------");
        EXPECT_EQ(std::vector<std::string>(tone.begin() + 2 + 6 * segment, tone.begin() + 7 + 6 * segment),
                  segmentLines);
    }
    EXPECT_EQ(tone[HangLine], "Hang Time = invalid");
}

// Segment 1 of tone 1 with one field changed; returns tone 1's lines.
std::vector<std::string> ToneOneWith(const Segment& first, int hangCount = 50) {
    ScreenRun harness;
    // Segments 2 and 3 keep valid values, and each call starts from a new harness, so no case can
    // affect the next.
    SetTone(harness.image, 1, {first, {0, 6189, 6189, 2118}, {0, 6189, 6189, 2118}}, hangCount);
    return ToneLines(PlainLines(harness, CourtesyTonesReport), 1);
}

TEST(CourtesyTonesReport, PitchCountsAndTheirLimit) {
    const std::pair<int, const char*> cases[] = {
        {0, "     Pitch A =  0 Hz"},     {30, "     Pitch A =  0 Hz"},
        {31, "     Pitch A =  10 Hz"},   {6189, "     Pitch A =  1000 Hz"},
        {18597, "     Pitch A =  3000 Hz"}, {18598, "     Pitch A = invalid"},
        {65535, "     Pitch A = invalid"},
    };
    for (const auto& [count, line] : cases) {
        const auto tone = ToneOneWith({0x00, count, 6189, 2118});
        ASSERT_EQ(tone.size(), LinesPerTone);
        EXPECT_EQ(tone[3], line) << count;
    }
}

// A delay count is 1/36 second and 21.18 duration counts make 1 ms, both rounded to the nearest 10
// ms. 4 delay counts are 111 ms and show as 110. The flag in the top bit must not change the
// delay, hence the pairs 0x09 and 0x89, 0x7F and 0xFF.
TEST(CourtesyTonesReport, DelayAndDurationCounts) {
    struct Case {
        int delayByte;
        const char* delayLine;
        int durationCount;
        const char* durationLine;
    };
    const Case cases[] = {
        {0x00, "     Delay =  0 mSec", 0, "     Duration =  0 mSec"},
        {0x09, "     Delay =  250 mSec", 105, "     Duration =  0 mSec"},   // 4.96 ms
        {0x89, "     Delay =  250 mSec", 106, "     Duration =  10 mSec"},  // 5.01 ms
        {0x04, "     Delay =  110 mSec", 2118, "     Duration =  100 mSec"},
        {0x7F, "     Delay =  3530 mSec", 65535, "     Duration =  3090 mSec"},
        {0xFF, "     Delay =  3530 mSec", 65534, "     Duration =  3090 mSec"},
    };
    for (const Case& c : cases) {
        const auto tone = ToneOneWith({c.delayByte, 6189, 6189, c.durationCount});
        ASSERT_EQ(tone.size(), LinesPerTone);
        EXPECT_EQ(tone[2], c.delayLine) << c.delayByte;
        EXPECT_EQ(tone[5], c.durationLine) << c.durationCount;
    }
}

// The flag takes off 3 dB and a pitch shown as 0 Hz takes off 6 dB, so both together give -9. The
// test for zero uses the rounded pitch, not the raw count. A minus sign takes the place of the
// second blank after the equals sign.
TEST(CourtesyTonesReport, LevelFromReductionFlagAndZeroPitch) {
    struct Case {
        int delayByte, pitchA, pitchB;
        const char* levelLine;
    };
    const Case cases[] = {
        {0x09, 6189, 6189, "     Level =  0 dB"},
        {0x89, 6189, 6189, "     Level = -3 dB"},
        {0x09, 6189, 0, "     Level = -6 dB"},
        {0x89, 6189, 0, "     Level = -9 dB"},
        {0x09, 30, 6189, "     Level = -6 dB"},     // 30 counts show as 0 Hz
        {0x09, 31, 6189, "     Level =  0 dB"},
        {0xFF, 65535, 65535, "     Level = -3 dB"},  // invalid pitches are not zero
    };
    for (const Case& c : cases) {
        const auto tone = ToneOneWith({c.delayByte, c.pitchA, c.pitchB, 2118});
        ASSERT_EQ(tone.size(), LinesPerTone);
        EXPECT_EQ(tone[6], c.levelLine) << c.delayByte << " " << c.pitchA << " " << c.pitchB;
    }
}

// Hang time is count / 36 seconds. Values below one second have no leading zero (20 gives .56),
// trailing zeros are dropped (54 gives 1.5), and 540, exactly 15 seconds, is the first invalid
// count.
TEST(CourtesyTonesReport, HangTimeTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "Hang Time =  0 sec"},      {20, "Hang Time =  .56 sec"},   {36, "Hang Time =  1 sec"},
        {50, "Hang Time =  1.39 sec"},  {54, "Hang Time =  1.5 sec"},   {539, "Hang Time =  14.97 sec"},
        {540, "Hang Time = invalid"},   {65535, "Hang Time = invalid"},
    };
    for (const auto& [count, line] : cases) {
        const auto tone = ToneOneWith({0x09, 6189, 6189, 2118}, count);
        ASSERT_EQ(tone.size(), LinesPerTone);
        EXPECT_EQ(tone[HangLine], line) << count;
    }
}

// Every valid hang count prints its value to the hundredth, never a long binary tail.
TEST(CourtesyTonesReport, HangTimeHasAtMostTwoDecimalsOverItsValidRange) {
    ScreenRun harness;
    // Each run puts 13 consecutive counts into the 13 tones, so steps of 13 leave no count out.
    // The last run starts at 533 and holds its surplus tones at 539.
    for (int count = 0; count <= 539; count += 13) {
        std::vector<std::string> expected, got;
        for (int tone = 1; tone <= 13; ++tone) {
            const int hang = std::min(539, count + tone - 1);
            SetWord(harness.image, ToneAddress(tone) + 21, hang);
            // Integer arithmetic keeps the expected text free of floating point error: a hang of
            // 50 gives 10036 / 72 = 139, so 1.39.
            const int hundredths = (200 * hang + 36) / 72;  // exact rounding of hang / 36
            std::string number = hundredths >= 100 ? std::to_string(hundredths / 100) : "";
            if (int fraction = hundredths % 100; fraction != 0) {
                // The padding zero keeps small fractions right: a hang of 2 gives 6 hundredths,
                // printed as .06. Since the fraction is not zero, at most one trailing zero can
                // follow, and removing one is enough.
                number += "." + std::string(fraction < 10 ? "0" : "") + std::to_string(fraction);
                if (number.back() == '0') number.pop_back();
            }
            expected.push_back("Hang Time =  " + (hundredths == 0 ? std::string("0") : number) + " sec");
        }
        const auto lines = PlainLines(harness, CourtesyTonesReport);
        ASSERT_EQ(lines.size(), 13 * LinesPerTone);
        for (int tone = 1; tone <= 13; ++tone) got.push_back(lines[LinesPerTone * (tone - 1) + HangLine]);
        EXPECT_EQ(got, expected);
    }
}

// Every tone holds different values, so a record read from the wrong address shows up, above all
// at the step from tone 10 to tone 11.
TEST(CourtesyTonesReport, ThirteenRecordsInTwoRuns) {
    ScreenRun harness;
    // Tone n holds n seconds of hang time and n x 100 Hz pitch A.
    for (int tone = 1; tone <= 13; ++tone)
        SetTone(harness.image, tone, {{0, 619 * tone, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 36 * tone);
    const auto lines = PlainLines(harness, CourtesyTonesReport);
    ASSERT_EQ(lines.size(), 13 * LinesPerTone);
    for (int tone = 1; tone <= 13; ++tone) {
        const auto block = ToneLines(lines, tone);
        const std::string n = std::to_string(tone);
        EXPECT_EQ(block[0], "-------------- Courtesy Tone " + n + " --------------");
        EXPECT_EQ(block[3], "     Pitch A =  " + std::to_string(100 * tone) + " Hz");
        EXPECT_EQ(block[HangLine], "Hang Time =  " + n + " sec");
    }
}

TEST(CourtesyTonesReport, EachToneHasItsOwnPageAndTitle) {
    ScreenRun harness;
    const std::string text = harness.RunToFile(CourtesyTonesReport);
    EXPECT_EQ(FormFeeds(text), 13);
    const auto lines = SplitLines(text);
    std::vector<std::string> titles;
    for (const std::string& line : lines)
        if (line.find("Report:") != std::string::npos) titles.push_back(line);
    ASSERT_EQ(titles.size(), 13u);
    EXPECT_EQ(titles[0], "      Report: Courtesy Tone 1");
    EXPECT_EQ(titles[12], "      Report: Courtesy Tone 13");
}

TEST(CourtesyTonesReport, AStopEndsTheReportAfterTheCurrentTone) {
    ScreenRun harness;
    StoppingFile file(harness.writer, 7);  // stopped after the header and the tone's first line
    harness.RunTo(file, CourtesyTonesReport);
    const std::string& text = file.text();
    // The tone's page end still happens; the rest of its lines and no further tone follow.
    EXPECT_EQ(FormFeeds(text), 1);
    EXPECT_NE(text.find("-------------- Courtesy Tone 1 --------------"), std::string::npos);
    EXPECT_EQ(text.find("Segment"), std::string::npos);
    EXPECT_EQ(text.find("Courtesy Tone 2"), std::string::npos);
}

TEST(CourtesyTonesReport, OnTheScreenEveryToneWaitsForAKey) {
    ScreenRun harness;
    harness.console.pushKeys(std::string(13, ' '));
    harness.RunOnScreen(CourtesyTonesReport);
    // No key left over and no read beyond the script together prove exactly 13 waits, one for each
    // tone.
    EXPECT_EQ(harness.console.pendingKeys(), 0u);
    EXPECT_FALSE(harness.console.scriptExhausted());
    EXPECT_NE(harness.console.rowText(25).find("Report: Courtesy Tone 13"), std::string::npos);
}

TEST(CourtesyTonesReport, EscapeAtAToneEndsTheReportWithoutMoreWaits) {
    ScreenRun harness;
    harness.console.pushKeys(" ");
    // The blank passes tone 1 and Escape answers the wait at tone 2. A wait at tone 3 would find
    // no key and exhaust the script.
    harness.console.pushKey(std::string(1, keys::Escape));
    harness.RunOnScreen(CourtesyTonesReport);
    EXPECT_TRUE(harness.writer.Stopped());
    EXPECT_FALSE(harness.console.scriptExhausted());
    EXPECT_NE(harness.console.rowText(25).find("Report: Courtesy Tone 2"), std::string::npos);
}


// --- the settings behind the lines ---

ReportSettings ToneSettings(ReportRun& harness) {
    return harness.Settings(CourtesyTonesReport);
}

// Of one tone: the setting of this key.
const CollectedSetting& ToneSetting(const ReportSettings& report, int tone, const std::string& key) {
    // Stands in for a missing setting, so the caller's comparison fails in the normal way instead
    // of following a null pointer. A setting that is found is returned by reference into the
    // report, which must outlive it.
    static const CollectedSetting none;
    const CollectedSetting* found = FindSetting(report.settings, key, "Courtesy Tone " + std::to_string(tone));
    EXPECT_NE(found, nullptr) << "tone " << tone << ", " << key;
    return found ? *found : none;
}

TEST(CourtesyTonesReport, EveryValueIsASettingOfItsToneAndSegmentAtItsPlace) {
    ScreenRun harness;
    // Tone 12 lies in the second run: its second segment starts 7 bytes into its record.
    SetTone(harness.image, 12, {{0x09, 6189, 0, 2118}, {0x84, 4951, 7427, 21177}, {0x00, 0, 0, 0}}, 50);
    const ReportSettings report = ToneSettings(harness);
    ASSERT_EQ(report.settings.size(), 13u * 16u);  // 3 x (delay, 2 pitches, duration, level), hang time

    // Must be empty even though the delay and the level of a segment are both placed at the same
    // byte.
    EXPECT_EQ(RepeatedPlaces(report.settings), std::vector<std::string>{});
    size_t line = 0;
    for (const CollectedSetting& setting : report.settings) {
        // Must stop the test when it fails, because the next line reads the index.
        ASSERT_TRUE(setting.index.has_value());
        EXPECT_EQ(setting.section, "Courtesy Tone " + std::to_string(*setting.index));
        EXPECT_FALSE(setting.secret);
        // Each text ends a line of its own, after the lines of the settings before it.
        auto endsWithText = [&](const std::string& page) {
            return page.ends_with(setting.text) && page.find(" = ") != std::string::npos;
        };
        while (line < report.plainLines.size() && !endsWithText(report.plainLines[line])) ++line;
        // Moving past the matched line stops two settings from sharing it, and the search never
        // goes back, so settings must come in the order of the printed lines. Once a text is not
        // found, the later ones fail too.
        EXPECT_LT(line++, report.plainLines.size()) << setting.section << " " << setting.label << " " << setting.text;
    }

    // For tone 12 this is 0x0E2B + 23 = 0x0E42. Segment 2 starts at offset 7, which puts its
    // pitches at 8 and 10 and its duration at 12.
    const int record = ToneAddress(12);
    struct Expected {
        std::string key, label, text;
        double number;
        std::string unit;
        int address, bytes;
    };
    // The level is placed at the delay byte, where its flag is stored, although the pitches also
    // affect it. The unit differs from the printed text: mSec becomes ms and sec becomes s.
    const Expected expected[] = {
        {"segment_1_delay", "Segment 1 Delay", "250 mSec", 250, "ms", record, 1},
        {"segment_1_level", "Segment 1 Level", "-6 dB", -6, "dB", record, 1},
        {"segment_2_pitch_a", "Segment 2 Pitch A", "800 Hz", 800, "Hz", record + 8, 2},
        {"segment_2_pitch_b", "Segment 2 Pitch B", "1200 Hz", 1200, "Hz", record + 10, 2},
        {"segment_2_duration", "Segment 2 Duration", "1000 mSec", 1000, "ms", record + 12, 2},
        {"segment_2_level", "Segment 2 Level", "-3 dB", -3, "dB", record + 7, 1},
        {"hang_time", "Hang Time", "1.39 sec", 1.39, "s", record + 21, 2},
    };
    for (const Expected& want : expected)
        EXPECT_TRUE(SettingIs(ToneSetting(report, 12, want.key),
                                   {.index = 12, .label = want.label, .type = SettingType::Number,
                                    .number = want.number, .unit = want.unit, .text = want.text,
                                    .address = want.address, .bytes = want.bytes}));
}

TEST(CourtesyTonesReport, AnInvalidValueIsASettingWithoutValue) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    const ReportSettings report = ToneSettings(harness);
    for (const char* key : {"segment_3_pitch_b", "hang_time"})
        EXPECT_TRUE(SettingIs(ToneSetting(report, 13, key), {.type = SettingType::Null, .text = "invalid"}));
    // The duration has no invalid range, so the erased word 65535 stays a number, 3090, beside the
    // null settings.
    EXPECT_TRUE(SettingIs(ToneSetting(report, 13, "segment_3_duration"),
                               {.type = SettingType::Number, .number = 3090}));
}

}  // namespace
}  // namespace telvaran::testing
