// Menu e, "Timers": the 27 timers, each from its byte pair, in seconds (the transmitter
// turn-on delay in milliseconds).
#include <array>
#include <string_view>

#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

enum class TimerUnit {
    Seconds,        // " sec."
    SerialSeconds,  // " sec.", or " NOT PROGRAMMED." when erased
    Milliseconds,   // " msec."
};

struct TimerEntry {
    const char* label;  // 31 characters, dots included
    int lowRow;         // place of the low byte; the high byte follows it in memory
    int lowOffset;
    TimerUnit unit;
};

// Report order. Timers 2, 10 and 18 take their high byte from byte 1 of the next row.
constexpr std::array<TimerEntry, 27> TimerTable{{
    {"Initial ID.....................", 53, 14, TimerUnit::Seconds},
    {"Forced CW ID...................", 53, 16, TimerUnit::Seconds},
    {"Anxious ID.....................", 54, 2, TimerUnit::Seconds},
    {"Pending ID.....................", 54, 4, TimerUnit::Seconds},
    {"Sequence Interdigit............", 54, 6, TimerUnit::Seconds},
    {"Sequence to EOT................", 54, 8, TimerUnit::Seconds},
    {"Repeater Timeout LONG..........", 54, 10, TimerUnit::Seconds},
    {"Repeater Timeout SHORT.........", 54, 12, TimerUnit::Seconds},
    {"Autopatch Timeout..............", 54, 14, TimerUnit::Seconds},
    {"User Autodial Timeout..........", 54, 16, TimerUnit::Seconds},
    {"Emergency Autodial Timeout.....", 55, 2, TimerUnit::Seconds},
    {"TouchTone Access Timeout.......", 55, 4, TimerUnit::Seconds},
    {"Phone Answer Delay.............", 55, 6, TimerUnit::Seconds},
    {"Patch Activity.................", 55, 8, TimerUnit::Seconds},
    {"Spare Audio 1..................", 55, 10, TimerUnit::Seconds},
    {"Tail Message Frequency.........", 55, 12, TimerUnit::Seconds},
    {"Patch Timer Extend.............", 55, 14, TimerUnit::Seconds},
    {"Periodic QST ID................", 55, 16, TimerUnit::Seconds},
    {"Begin Tx to Sequence...........", 56, 2, TimerUnit::Seconds},
    {"Alarm Timeout..................", 204, 11, TimerUnit::Seconds},
    {"Individual User Access.........", 204, 13, TimerUnit::Seconds},
    {"Command Activity...............", 204, 15, TimerUnit::Seconds},
    {"Serial Port 1 Control Activity.", 382, 9, TimerUnit::SerialSeconds},
    {"Serial Port 2 Control Activity.", 382, 11, TimerUnit::SerialSeconds},
    {"Transmitter Turn-on Delay......", 205, 9, TimerUnit::Milliseconds},
    {"Reverse Patch Ring Timeout.....", 205, 11, TimerUnit::Seconds},
    {"External Device Watchdog.......", 205, 13, TimerUnit::Seconds},
}};

// The erased memory (both bytes 0xFF) reads as this number of seconds.
constexpr const char* ErasedSecondsText = " 1820.417";

float TimerSeconds(const ConfigImage& image, const TimerEntry& timer) {
    ByteCursor cursor{timer.lowRow, timer.lowOffset};
    const int low = cursor.Take(image);
    const int count = 256 * cursor.Read(image) + low;
    // Both operands are exact in single precision, so the quotient is rounded once.
    return static_cast<float>(count) / 36.0f;
}

// The timer's line, emitted with its setting: the value as the page rounds it.
void EmitTimer(ReportWriter& writer, LineText& valueText, const TimerEntry& timer, float seconds) {
    const bool milliseconds = timer.unit == TimerUnit::Milliseconds;
    Setting setting{.label = timer.label,
                    .unit = milliseconds ? "ms" : "s",
                    .address = ConfigImage::AddressOf({timer.lowRow, timer.lowOffset}).value,
                    .bytes = 2};
    const NumberChars number = NumberTextChars(milliseconds ? seconds * 1000.0f : seconds);
    if (timer.unit == TimerUnit::SerialSeconds && number.View() == ErasedSecondsText) {
        setting.text = " NOT PROGRAMMED.";
    } else {
        setting.text = valueText.Of(number, milliseconds ? " msec." : " sec.");
        setting.value = SettingValue::Number(NumberTextValue(number.View()).value_or(0));
    }
    writer.EmitSetting(setting);
}

}  // namespace

void TimersReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(TimersReport), 1, 17, 0);

    std::array<float, TimerTable.size()> seconds{};
    for (size_t i = 0; i < TimerTable.size(); ++i) seconds[i] = TimerSeconds(report.image, TimerTable[i]);

    // The writer drops lines after an abort; all 27 are always handed over.
    LineText valueText;
    for (size_t i = 0; i < TimerTable.size(); ++i) EmitTimer(writer, valueText, TimerTable[i], seconds[i]);
    writer.EndReport();
}

void TimersFields(FieldDictionary& fields) {
    for (const TimerEntry& timer : TimerTable) {
        const std::string label(SettingLabel(timer.label));
        fields.Add({.key = SettingKey(label),
                    .label = label,
                    .type = SettingType::Number,
                    .nullable = timer.unit == TimerUnit::SerialSeconds,
                    .unit = timer.unit == TimerUnit::Milliseconds ? "ms" : "s"});
    }
}

}  // namespace telvaran
