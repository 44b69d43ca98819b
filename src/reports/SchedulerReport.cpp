// Menu h, "Scheduler Setpoints": each of the 30 setpoints that holds a valid time,
// with its day, macro set and action.
//
// Time bytes are binary-coded decimal: a setpoint whose minute, hour or day byte holds a
// digit outside its range, or whose time is 00:00, is left out (its bytes are passed over
// so the following setpoints keep their places). The hour byte 0xEA ("*", every hour) is
// always accepted, also at minute 0.
#include <array>
#include <string>
#include <string_view>

#include "image/ConfigImage.h"
#include "output/ReportWriter.h"
#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int SetpointCount = 30;
constexpr int ActionsStart = 0x0E0D;
constexpr int EveryHour = 0xEA;

// The time bytes (minute, hour, day per setpoint) lie in three runs.
struct TimeRun {
    int firstSetpoint;
    int start;
};
constexpr std::array<TimeRun, 3> TimeRuns = {{{0, 0x07BF}, {4, 0x098C}, {20, 0x0DEF}}};

constexpr std::string_view DayTexts = "SUNMONTUEWEDTHUFRISATALLWDAWND";

// Bits 3, 2 of a changeover action.
constexpr std::array<std::string_view, 4> ChangeoverScopes = {
    " COP only",               // 0, 0
    " Link/Remote base only",  // 0, 1
    " UF only",                // 1, 0
    " all",                    // 1, 1
};

// Bits 4, 3, 2 of an event-message action.
constexpr std::array<std::string_view, 8> EventConditions = {
    " if repeater not in use.",  // 0, 0, 0
    " when user unkeys.",        // 0, 0, 1
    " even if in use.",          // 0, 1, 0
    " on RB/Link 1, MEM 9",      // 0, 1, 1
    " on RB/Link 2, MEM 9",      // 1, 0, 0
    " on RB/Link 3",             // 1, 0, 1
    "",                          // 1, 1, 0
    "",                          // 1, 1, 1
};

bool IsDecimalDigit(int nibble) { return nibble <= 9; }

// The value of the bits from `high` down to `low` of a ByteBits text (bit 7 first).
int BitsValue(const std::string& bits, int high, int low) {
    return BinaryStringValue(std::string_view(bits).substr(7 - high, high - low + 1));
}

struct Action {
    std::string text;
    bool dropsMacroSet = false;
};

Action ActionText(int byte) {
    const std::string bits = ByteBits(byte, 0).bits;
    switch (BitsValue(bits, 1, 0)) {
    case 0b00: return {"Changeover" + std::string(ChangeoverScopes[BitsValue(bits, 3, 2)])};
    case 0b11: return {" Changeover" + std::string(ChangeoverScopes[BitsValue(bits, 3, 2)])};
    case 0b01:
        return {"Transmit event message" + NumberText(static_cast<float>(BitsValue(bits, 7, 5))) +
                    std::string(EventConditions[BitsValue(bits, 4, 2)]),
                true};
    default:
        return {"Clear telemetry channel" + NumberText(static_cast<float>(BitsValue(bits, 7, 2) + 33)), true};
    }
}

// A setpoint's values as its line shows them, each with its place in memory.
struct SetpointLine {
    std::string_view time;  // "10:30 pm"
    int timeAddress = 0;
    std::string_view day;
    int dayAddress = 0;
    std::string_view macroSet;  // "Macroset 3  "; empty where the action takes none
    int macroSetNumber = 0;
    std::string_view action;
    int actionAddress = 0;
};

// The setpoint's line, its values handed over under the columns they stand in; its
// number is the index. The macro set stands in the action's column, under its own word.
void EmitSetpoint(ReportWriter& writer, int setpoint, const SetpointLine& values) {
    const auto textSetting = [](std::string_view label, std::string_view text, int address, int bytes,
                                PictureRole role) {
        return Setting{.label = label,
                       .text = text,
                       .value = SettingValue::Text(TrimmedView(text)),
                       .address = address,
                       .bytes = bytes,
                       .role = role};
    };
    // The setpoints make a week grid, each placed by its time and days.
    writer.SetSection({}, setpoint, SectionPicture::WeekGrid);
    const Setting time = textSetting("Time", values.time, values.timeAddress, 2, PictureRole::Time);
    const Setting day = textSetting("Days", values.day, values.dayAddress, 1, PictureRole::Days);
    const Setting action = textSetting("Action", values.action, values.actionAddress, 1, PictureRole::Action);
    const NumberChars number = NumberTextChars(static_cast<float>(setpoint));
    // The number right-aligned in three characters.
    const std::string_view numberPad = setpoint < 10 ? " " : "";
    if (values.macroSet.empty()) {
        writer.EmitPieces({numberPad, number.View(), "    ", time, "     ", day, "     ", action});
        return;
    }
    Setting macroSet = textSetting("Macroset", values.macroSet, values.dayAddress, 1, PictureRole::MacroSet);
    macroSet.value = SettingValue::Number(values.macroSetNumber);
    writer.EmitPieces({numberPad, number.View(), "    ", time, "     ", day, "     ", macroSet, action});
}

}  // namespace

void SchedulerReport(ReportContext& report) {
    const ConfigImage& image = report.image;
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(SchedulerReport), 2, 0, 28);
    writer.EmitLine("");
    writer.EmitLine(" No.     Time      Days           Action");

    ByteCursor time;
    ByteCursor action(MemoryAddress{ActionsStart});
    LineText timeText, macroSet, minuteText, hourText;
    for (int setpoint = 0; setpoint < SetpointCount; ++setpoint) {
        for (const TimeRun& run : TimeRuns)
            if (run.firstSetpoint == setpoint) time = ByteCursor(MemoryAddress{run.start});

        minuteText.Clear();
        hourText.Clear();
        std::string_view dayText;
        std::string_view macroSetText;
        bool pm = false;
        bool skip = false;

        const int timeAddress = time.Address();
        const int minuteByte = time.Take(image);
        const bool minuteValid = IsDecimalDigit(minuteByte >> 4) && IsDecimalDigit(minuteByte & 0xF);
        int minute = 0;
        if (minuteValid) {
            minute = 10 * (minuteByte >> 4) + (minuteByte & 0xF);
            minuteText.Of(Digits{minute, 2});
        } else {
            skip = true;
        }

        const int hourByte = time.Take(image);
        if (!skip && (hourByte >> 4) <= 5 && IsDecimalDigit(hourByte & 0xF)) {
            const int hour = (hourByte & 0xF) + ((hourByte & 0x10) ? 10 : 0);
            hourText.Of(Digits{hour, 2});
            pm = (hourByte & 0x40) != 0;
            if (minute + hour == 0) skip = true;
        } else {
            skip = true;
        }
        // Every hour overrides the hour checks and 00:00, not an invalid minute (that
        // would print " *: pm").
        if (hourByte == EveryHour && minuteValid) {
            skip = false;
            pm = true;
            hourText.Of(" *");
        }

        const int dayAddress = time.Address();
        const int dayByte = time.Take(image);
        if (!IsDecimalDigit(dayByte & 0xF)) skip = true;
        if (!skip) dayText = DayTexts.substr(3 * (dayByte & 0xF), 3);
        if (!IsDecimalDigit(dayByte >> 4)) skip = true;
        if (!skip) macroSetText = macroSet.Of("Macroset ", Digits{dayByte >> 4, 1}, "  ");

        const int actionAddress = action.Address();
        const Action act = ActionText(action.Take(image));
        if (act.dropsMacroSet) macroSetText = {};

        if (skip) continue;
        EmitSetpoint(writer, setpoint,
                     {.time = timeText.Of(hourText.View(), ":", minuteText.View(), " ", pm ? "pm" : "am"),
                      .timeAddress = timeAddress,
                      .day = dayText,
                      .dayAddress = dayAddress,
                      .macroSet = macroSetText,
                      .macroSetNumber = dayByte >> 4,
                      .action = act.text,
                      .actionAddress = actionAddress});
    }
    writer.EndReport();
}

void SchedulerFields(FieldDictionary& fields) {
    FieldDeclaration days{.key = "days", .label = "Days"};
    for (size_t at = 0; at < DayTexts.size(); at += 3) days.words.emplace_back(DayTexts.substr(at, 3));
    fields.Add({.key = "time", .label = "Time"});
    fields.Add(std::move(days));
    fields.Add({.key = "macroset", .label = "Macroset", .type = SettingType::Number});
    fields.Add({.key = "action", .label = "Action"});
}

}  // namespace telvaran
