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

// The label's pieces, then the value and its unit, or "invalid".
template <typename... Label>
std::string_view ValueLine(LineText& line, float value, const ShownRange& range, std::string_view unit,
                           const Label&... label) {
    if (!range.Holds(value)) return line.Of(label..., "invalid");
    return line.Of(label..., NumberTextChars(value), unit);
}

// The hang time rounded to hundredths is printed with at most two decimals. Its double
// value (0.56 is 0.56000000000000005) would show 16 digits; every value of the valid range
// has at most 4 significant digits, so the single-precision number text shows it exactly.
std::string_view HangTimeLine(LineText& line, int hangCount) {
    constexpr std::string_view label = "Hang Time = ";
    // Validity is judged on the hang time rounded to tens of seconds (counts 0 to 539).
    const float tens = static_cast<float>(RoundToDigits(hangCount / 36.0, 1));
    if (!HangTensRange.Holds(tens)) return line.Of(label, "invalid");
    const double hangSeconds = RoundToDigits(hangCount / 36.0, -2);
    return line.Of(label, NumberTextChars(static_cast<float>(hangSeconds)), " sec");
}

// The cursor starts on the segment's delay byte and ends on the byte after the segment.
void SegmentLines(const ConfigImage& image, ReportWriter& writer, LineText& line, ByteCursor& cursor,
                  int segment) {
    writer.EmitLine(line.Of("Segment", NumberTextChars(static_cast<float>(segment)), " --------------"));

    const int delayByte = cursor.Read(image);
    const bool levelReduced = (delayByte & 0x80) != 0;
    writer.EmitLine(ValueLine(line, DelayMs(delayByte & 0x7F), DelayRange, " mSec", "     Delay = "));

    bool zeroPitch = false;
    for (int pitch = 1; pitch <= PitchCount; ++pitch) {
        const char letter = static_cast<char>(pitch + 64);
        cursor.Advance();
        const float hz = PitchHz(ReadWord(image, cursor));
        writer.EmitLine(ValueLine(line, hz, PitchRange, " Hz", "     Pitch ", letter, " = "));
        if (hz == 0) zeroPitch = true;
        if (writer.Stopped()) break;
    }

    cursor.Advance();
    writer.EmitLine(
        ValueLine(line, DurationMs(ReadWord(image, cursor)), DurationRange, " mSec", "     Duration = "));

    const int level = levelReduced ? (zeroPitch ? -9 : -3) : (zeroPitch ? -6 : 0);
    writer.EmitLine(line.Of("     Level = ", NumberTextChars(static_cast<float>(level)), " dB"));
    cursor.Advance();
}

}  // namespace

void CourtesyTonesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport("Courtesy Tone Parameters", 1, 0, 0);
    if (writer.OnScreen()) report.questions.ClearReportScreen();

    LineText line;
    ByteCursor cursor = FirstRunStart;
    for (int tone = 1; tone <= ToneCount; ++tone) {
        if (tone == SecondRunFirstTone) cursor = SecondRunStart;
        const NumberChars toneNumber = NumberTextChars(static_cast<float>(tone));
        writer.NewTitledPage(line.Of(" Courtesy Tone", toneNumber));
        writer.EmitLine(line.Of("-------------- Courtesy Tone", toneNumber, " --------------"));

        for (int segment = 1; segment <= SegmentCount; ++segment) {
            SegmentLines(report.image, writer, line, cursor, segment);
            if (writer.Stopped()) break;
        }

        const int hangCount = ReadWord(report.image, cursor);
        writer.EmitLine("");
        writer.EmitLine(HangTimeLine(line, hangCount));
        // Each tone has its own page under its own title; this also ends the report.
        writer.EmitLine("", LineMode::LineEndPage);
        cursor.Advance();
        if (writer.Stopped()) return;
    }
}

}  // namespace telvaran
