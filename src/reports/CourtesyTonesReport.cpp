// Menu f, "Courtesy Tone Parameters": the 13 courtesy tones, each with its three segments
// (delay, two pitches, duration, level) and its hang time.
#include <string>
#include <string_view>

#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// Two runs of 23-byte records: tones 1 to 10, then tones 11 to 13.
constexpr int ToneCount = 13;
constexpr int SecondRunFirstTone = 11;
constexpr ByteCursor FirstRunStart{39, 8};     // 0x0267
constexpr ByteCursor SecondRunStart{227, 12};  // 0x0E2B
constexpr int SegmentCount = 3;
constexpr int PitchCount = 2;

// The controller's conversion factors, held in single precision; the arithmetic on them
// is double precision.
constexpr double PitchCountsPerHz = static_cast<double>(6.189f);
constexpr double DurationMsPerCount = static_cast<double>(0.04722f);

struct ShownRange {
    float low;
    float high;
    bool Holds(float value) const { return value >= low && value <= high; }
};
constexpr ShownRange DelayRange{0, 5000};
constexpr ShownRange PitchRange{0, 3000};
constexpr ShownRange DurationRange{0, 3500};
constexpr ShownRange HangTensRange{0, 10};

// Low byte under the cursor, advance, high byte under the cursor (the cursor stays on it).
int ReadWord(const ConfigImage& image, ByteCursor& cursor) {
    const int low = cursor.Read(image);
    cursor.Advance();
    return 256 * cursor.Read(image) + low;
}

float DelayMs(int delayCount) {
    const float seconds = static_cast<float>(delayCount) / 36.0f;
    return static_cast<float>(RoundToDigits(static_cast<double>(seconds) * 1000.0, 1));
}

float PitchHz(int pitchCount) { return static_cast<float>(RoundToDigits(pitchCount / PitchCountsPerHz, 1)); }

float DurationMs(int durationCount) {
    return static_cast<float>(RoundToDigits(durationCount * DurationMsPerCount, 1));
}

// The page line and, only while settings are taken, a setting's own label.
struct ToneTexts {
    LineText line;
    LineText label;
};

constexpr std::string_view Invalid = "invalid";

// A segment value: its label on the page, and its name in its setting's label.
struct SegmentField {
    std::string_view pageLabel;
    std::string_view name;
    std::string_view pageUnit;
    std::string_view unit;
    ShownRange range;
    PictureRole role;  // on the tone's time line
};
constexpr SegmentField DelayField{"     Delay = ", "Delay", " mSec", "ms", DelayRange, PictureRole::Delay};
constexpr SegmentField PitchFields[PitchCount] = {
    {"     Pitch A = ", "Pitch A", " Hz", "Hz", PitchRange, PictureRole::PitchA},
    {"     Pitch B = ", "Pitch B", " Hz", "Hz", PitchRange, PictureRole::PitchB},
};
constexpr SegmentField DurationField{"     Duration = ", "Duration", " mSec", "ms", DurationRange,
                                     PictureRole::Duration};
constexpr SegmentField LevelField{"     Level = ", "Level", " dB", "dB", {-9, 0}, PictureRole::Level};

// "     Delay =  250 mSec", or "     Delay = invalid" outside its range, handed over with
// the setting. The page's label repeats in every segment, so the setting's label names the
// segment too ("Segment 2 Delay"); it is made only while settings are taken.
void EmitSegmentValue(ReportWriter& writer, ToneTexts& texts, int segment, const SegmentField& field, float value,
                      int address, int bytes) {
    const NumberChars segmentNumber = NumberTextChars(static_cast<float>(segment));
    std::string_view text = Invalid;
    SettingValue setting;
    if (field.range.Holds(value)) {
        const NumberChars number = NumberTextChars(value);
        text = texts.line.Of(number, field.pageUnit);
        if (writer.TakesSettings()) setting = SettingValue::Number(NumberTextValue(number.View()).value_or(0));
    }
    writer.EmitPieces({field.pageLabel,
                       Setting{.label = writer.TakesSettings() ? texts.label.Of("Segment", segmentNumber, ' ', field.name)
                                                               : std::string_view(),
                               .text = text,
                               .value = setting,
                               .unit = field.unit,
                               .address = address,
                               .bytes = bytes,
                               .role = field.role,
                               .part = segment}});
}

// The hang time rounded to hundredths is printed with at most two decimals. Its double
// value (0.56 is 0.56000000000000005) would show 16 digits; every value of the valid range
// has at most 4 significant digits, so the single-precision number text shows it exactly.
void EmitHangTime(ReportWriter& writer, LineText& valueText, int hangCount, int address) {
    Setting setting{.label = "Hang Time = ", .unit = "s", .address = address, .bytes = 2};
    // Validity is judged on the hang time rounded to tens of seconds (counts 0 to 539).
    const float tens = static_cast<float>(RoundToDigits(hangCount / 36.0, 1));
    if (!HangTensRange.Holds(tens)) {
        setting.text = Invalid;
    } else {
        const double hangSeconds = RoundToDigits(hangCount / 36.0, -2);
        const NumberChars number = NumberTextChars(static_cast<float>(hangSeconds));
        setting.text = valueText.Of(number, " sec");
        if (writer.TakesSettings())
            setting.value = SettingValue::Number(NumberTextValue(number.View()).value_or(0));
    }
    writer.EmitSetting(setting);
}

// The cursor starts on the segment's delay byte and ends on the byte after the segment.
void SegmentLines(const ConfigImage& image, ReportWriter& writer, ToneTexts& texts, ByteCursor& cursor,
                  int segment) {
    const NumberChars segmentNumber = NumberTextChars(static_cast<float>(segment));
    writer.EmitLine(texts.line.Of("Segment", segmentNumber, " --------------"));

    // The delay count is in bits 0-6; bit 7 lowers the level, so the level's place is here too.
    const int delayAddress = cursor.Address();
    const int delayByte = cursor.Read(image);
    const bool levelReduced = (delayByte & 0x80) != 0;
    EmitSegmentValue(writer, texts, segment, DelayField, DelayMs(delayByte & 0x7F), delayAddress, 1);

    bool zeroPitch = false;
    for (int pitch = 1; pitch <= PitchCount; ++pitch) {
        cursor.Advance();
        const int pitchAddress = cursor.Address();
        const float hz = PitchHz(ReadWord(image, cursor));
        EmitSegmentValue(writer, texts, segment, PitchFields[pitch - 1], hz, pitchAddress, 2);
        if (hz == 0) zeroPitch = true;
        if (writer.Stopped()) break;
    }

    cursor.Advance();
    const int durationAddress = cursor.Address();
    EmitSegmentValue(writer, texts, segment, DurationField, DurationMs(ReadWord(image, cursor)),
                     durationAddress, 2);

    const int level = levelReduced ? (zeroPitch ? -9 : -3) : (zeroPitch ? -6 : 0);
    EmitSegmentValue(writer, texts, segment, LevelField, static_cast<float>(level), delayAddress, 1);
    cursor.Advance();
}

}  // namespace

void CourtesyTonesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(CourtesyTonesReport), 1, 0, 0);
    if (writer.OnScreen()) report.questions.ClearReportScreen();

    ToneTexts texts;
    LineText& line = texts.line;
    ByteCursor cursor = FirstRunStart;
    for (int tone = 1; tone <= ToneCount; ++tone) {
        if (tone == SecondRunFirstTone) cursor = SecondRunStart;
        const NumberChars toneNumber = NumberTextChars(static_cast<float>(tone));
        const std::string_view title = line.Of(" Courtesy Tone", toneNumber);
        writer.NewTitledPage(title);
        // Each tone's segments make its time line.
        writer.SetSection(TrimmedView(title), tone, SectionPicture::ToneTimeline);
        writer.EmitLine(line.Of("-------------- Courtesy Tone", toneNumber, " --------------"));

        for (int segment = 1; segment <= SegmentCount; ++segment) {
            SegmentLines(report.image, writer, texts, cursor, segment);
            if (writer.Stopped()) break;
        }

        const int hangAddress = cursor.Address();
        const int hangCount = ReadWord(report.image, cursor);
        writer.EmitLine("");
        EmitHangTime(writer, line, hangCount, hangAddress);
        // Each tone has its own page under its own title; this also ends the report.
        writer.EmitLine("", LineMode::LineEndPage);
        cursor.Advance();
        if (writer.Stopped()) return;
    }
}

void CourtesyTonesFields(FieldDictionary& fields) {
    LineText label;
    for (int segment = 1; segment <= SegmentCount; ++segment) {
        const NumberChars number = NumberTextChars(static_cast<float>(segment));
        for (const SegmentField* field : {&DelayField, &PitchFields[0], &PitchFields[1], &DurationField, &LevelField}) {
            const std::string text(label.Of("Segment", number, ' ', field->name));
            // A value outside its range is "invalid".
            fields.Add({.key = SettingKey(text),
                        .label = text,
                        .type = SettingType::Number,
                        .nullable = true,
                        .unit = std::string(field->unit)});
        }
    }
    fields.Add({.key = "hang_time", .label = "Hang Time", .type = SettingType::Number, .nullable = true, .unit = "s"});
}

}  // namespace telvaran
