#include "reports/PrefixTableScan.h"

#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int FirstNumber = 200;
constexpr int LastNumber = 999;
// A line holds 14 numbers of 5 characters (three digits, two blanks); it is emitted
// once it is longer than this.
constexpr size_t FullLineLength = 65;

// A listed number: its three digits, held by one bit of the table's byte XX.
void RecordNumber(ReportWriter& writer, const PrefixTableScan& scan, int number, std::string_view digits) {
    writer.SetSection(scan.section, number);
    writer.Record({.label = scan.numberLabel,
                   .text = digits,
                   .value = SettingValue::Text(digits),
                   .address = scan.tableStart + number % 100,
                   .secret = scan.secret,
                   .width = 3,
                   .listEntry = scan.list});
}

}  // namespace

std::string_view ScanPrefixTable(ReportContext& report, const PrefixTableScan& scan, LineText& line) {
    ReportWriter& writer = report.writer;
    ReportQuestions& screen = report.questions;
    const bool onScreen = writer.OnScreen();
    line.Clear();  // filled up to FullLineLength, and then by one number more
    bool firstLine = true;
    const bool records = writer.TakesSettings();

    screen.StartScanBar(onScreen || scan.barOnAnyDestination, onScreen);
    for (int number = FirstNumber; number <= LastNumber; ++number) {
        screen.StepScanBar(LastNumber - FirstNumber, number - (FirstNumber - 1));
        if (screen.EscapePolled()) writer.Stop();

        const uint8_t byte = report.image.ImageByte(MemoryAddress{scan.tableStart + number % 100});
        if (BitChar(byte, number / 100 - 2) == scan.listedBit) {
            if (line.Size() > FullLineLength) {
                if (onScreen && firstLine && scan.firstLineRow > 0) {
                    firstLine = false;
                    screen.PlaceTollList(scan.firstLineRow);
                }
                writer.EmitLine(line.View());
                line.Clear();
            }
            const size_t entry = line.Size();
            line.Add(Digits{number, 3}, "  ");
            if (records) RecordNumber(writer, scan, number, line.View().substr(entry, 3));
        }
        if (writer.Stopped()) break;
    }
    return line.View();
}

}  // namespace telvaran
