// Menu b, "Morse Code Parameters": the tone frequency, level and speed of each of the seven
// Morse identifications and responses.
#include <array>
#include <string>
#include <string_view>

#include "reports/LineText.h"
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
    const char* levelText;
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
    ByteCursor cursor(MemoryAddress{MorseFirstAddress + MorseRecordBytes * record});
    const int low = cursor.Take(image);
    const int high = cursor.Take(image);
    const int speed = cursor.Take(image);
    const int level = cursor.Read(image);
    return {MorseFrequency(256 * high + low), speed,
            level < static_cast<int>(MorseLevelTexts.size()) ? MorseLevelTexts[level] : MorseLevelTexts[0]};
}

// The record's first line, frequency and level, each a setting under the record's name.
void EmitToneLine(ReportWriter& writer, LineText& lineText, const MorseParameters& record, int index) {
    const std::string_view label = MorseLabels[index];
    const NumberChars frequency = NumberTextChars(record.frequencyHz);
    // Five characters of the number: a frequency from 10000 Hz loses its last digit.
    const std::string_view shownFrequency = lineText.Of(frequency.View().substr(0, 5), " Hz");
    const std::string level = std::string(record.levelText) + " dB";
    const int first = MorseFirstAddress + MorseRecordBytes * index;
    writer.SetSection(SettingLabel(label));
    // The value is the frequency as rounded, also where the page cuts its text short.
    writer.EmitPieces({label,
                       Setting{.label = "Tone",
                               .text = shownFrequency,
                               .value = SettingValue::Number(NumberTextValue(frequency.View()).value_or(0)),
                               .unit = "Hz",
                               .address = first,
                               .bytes = 2,
                               .key = "frequency"},
                       "  at  ",
                       Setting{.label = "Level",
                               .text = level,
                               .value = SettingValue::Number(NumberTextValue(record.levelText).value_or(0)),
                               .unit = "dB",
                               .address = first + 3,
                               .key = "level"}});
}

void EmitSpeedLine(ReportWriter& writer, LineText& valueText, const MorseParameters& record, int index) {
    Setting setting{.label = "Speed = ", .unit = "wpm", .address = MorseFirstAddress + MorseRecordBytes * index + 2};
    if (record.speed > MaxSpeedWpm) {
        setting.text = "invalid";
    } else {
        const NumberChars speed = NumberTextChars(static_cast<float>(record.speed));
        setting.text = valueText.Of(speed, " words/minute");
        setting.value = SettingValue::Number(record.speed);
    }
    writer.EmitSetting(setting);
}

}  // namespace

void MorseParametersReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(MorseParametersReport), 1, 0, 0);
    if (writer.OnScreen()) report.questions.ClearReportScreen();

    std::array<MorseParameters, MorseLabels.size()> records;
    for (size_t i = 0; i < records.size(); ++i) records[i] = ReadMorseRecord(report.image, static_cast<int>(i));

    LineText lineText;
    for (size_t i = 0; i < records.size(); ++i) {
        EmitToneLine(writer, lineText, records[i], static_cast<int>(i));
        EmitSpeedLine(writer, lineText, records[i], static_cast<int>(i));
        if (i + 1 < records.size()) writer.EmitLine("");
    }
    writer.EndReport();
}

void MorseParametersFields(FieldDictionary& fields) {
    fields.Add({.key = "frequency", .label = "Tone", .type = SettingType::Number, .unit = "Hz"});
    fields.Add({.key = "level", .label = "Level", .type = SettingType::Number, .unit = "dB"});
    fields.Add({.key = "speed", .label = "Speed", .type = SettingType::Number, .nullable = true, .unit = "wpm"});
}

}  // namespace telvaran
