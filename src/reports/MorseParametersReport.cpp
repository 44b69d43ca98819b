#include <array>
#include <string>

#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// Seven 5-byte records: tone low, tone high, speed, level code, one byte not shown.
constexpr int MorseFirstAddress = 0x0244;
constexpr int MorseRecordBytes = 5;
constexpr int MaxSpeedWpm = 35;

// Report order; record i starts at MorseFirstAddress + 5 * i.
constexpr std::array<const char*, 7> MorseLabels{
    "Forced CW ID...........  ",
    "Initial ID.............  ",
    "Anxious ID.............  ",
    "Pending ID.............  ",
    "Special ID.............  ",
    "User Responses.........  ",
    "Control OP Responses...  ",
};

// Level code 0 to 3; any higher code reads as 0 dB.
constexpr std::array<const char*, 4> MorseLevelTexts{"0", "-3", "-6", "-9"};

struct MorseParameters {
    float frequencyHz;
    int speed;
    std::string levelText;
};

// The controller's tone counter runs at 6.189 counts per hertz, held in single precision.
constexpr double ToneCountsPerHz = static_cast<double>(6.189f);

float MorseFrequency(int toneValue) {
    const double hz = toneValue / ToneCountsPerHz;
    // Whole hundreds below 1000 Hz, whole tens from 1000 Hz; the test is on the tens.
    const double tens = RoundToDigits(hz, 1);
    return static_cast<float>(tens >= 1000 ? tens : RoundToDigits(hz, 2));
}

MorseParameters ReadMorseRecord(const ConfigImage& image, int record) {
    ByteCursor cursor = ByteCursor::AtAddress(MorseFirstAddress + MorseRecordBytes * record);
    const int low = cursor.Take(image);
    const int high = cursor.Take(image);
    const int speed = cursor.Take(image);
    const int level = cursor.Read(image);
    return {MorseFrequency(256 * high + low), speed,
            level < static_cast<int>(MorseLevelTexts.size()) ? MorseLevelTexts[level] : MorseLevelTexts[0]};
}

std::string SpeedLine(int speed) {
    if (speed > MaxSpeedWpm) return "Speed = invalid";
    return "Speed = " + NumberText(static_cast<float>(speed)) + " words/minute";
}

}  // namespace

void MorseParametersReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport("Morse Code Parameters", 1, 0, 0);
    if (writer.OnScreen()) report.questions.ClearReportScreen();

    std::array<MorseParameters, MorseLabels.size()> records;
    for (size_t i = 0; i < records.size(); ++i) records[i] = ReadMorseRecord(report.image, static_cast<int>(i));

    for (size_t i = 0; i < records.size(); ++i) {
        const MorseParameters& record = records[i];
        writer.EmitLine(std::string(MorseLabels[i]) + NumberText(record.frequencyHz).substr(0, 5) + " Hz  at  " +
                            record.levelText + " dB");
        writer.EmitLine(SpeedLine(record.speed));
        if (i + 1 < records.size()) writer.EmitLine("");
    }
    writer.EndReport();
}

}  // namespace telvaran
