#include "reports/PrefixTableScan.h"

#include <string>

#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int FirstNumber = 200;
constexpr int LastNumber = 999;
// A line holds 14 numbers of 5 characters (three digits, two blanks); it is emitted
// once it is longer than this.
constexpr size_t FullLineLength = 65;

constexpr int TableBytes = 100;

// The table as one setting: its listed numbers, blank-separated, in ascending order.
void RecordTable(ReportWriter& writer, const PrefixTableScan& scan, std::string_view numbers, int count) {
    if (scan.secret && count == 0) return;
    writer.SetSection(scan.section);
    writer.RecordList({.label = scan.listLabel,
                       .text = numbers,
                       .value = SettingValue::NumberList(numbers),
                       .address = scan.tableStart,
                       .bytes = TableBytes,
                       .secret = scan.secret,
                       .count = count});
}

}  // namespace

std::string_view ScanPrefixTable(ReportContext& report, const PrefixTableScan& scan, LineText& line) {
    ReportWriter& writer = report.writer;
    ReportQuestions& screen = report.questions;
    const bool onScreen = writer.OnScreen();
    line.Clear();  // filled up to FullLineLength, and then by one number more
    bool firstLine = true;
    const bool records = writer.TakesSettings();
    std::string numbers;  // the listed ones, for the table's setting
    int count = 0;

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
            if (records) {
                const std::string_view digits = line.View().substr(entry, 3);
                if (!numbers.empty()) numbers += ' ';
                numbers.append(digits);
                ++count;
                writer.ShowPiece({.label = scan.listLabel, .text = digits, .secret = scan.secret, .width = 3});
            }
        }
        if (writer.Stopped()) break;
    }
    if (records) RecordTable(writer, scan, numbers, count);
    return line.View();
}

}  // namespace telvaran
