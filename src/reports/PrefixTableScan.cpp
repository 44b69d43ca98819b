#include "reports/PrefixTableScan.h"

#include <array>
#include <string>
#include <vector>

#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int FirstNumber = 200;
constexpr int LastNumber = 999;
constexpr int TableBytes = 100;
// A line holds 14 numbers of 5 characters (three digits, two blanks); it is emitted
// once it is longer than this.
constexpr size_t FullLineLength = 65;

// Each number 200 to 999 as a line lists it, its three digits and two blanks, one after
// another, so that a line's pieces are views that stay put.
constexpr size_t ListedWidth = 5;
constexpr std::array<char, ListedWidth * (LastNumber - FirstNumber + 1)> ListedNumbers = [] {
    std::array<char, ListedWidth * (LastNumber - FirstNumber + 1)> listed{};
    for (int number = FirstNumber; number <= LastNumber; ++number) {
        const size_t at = ListedWidth * static_cast<size_t>(number - FirstNumber);
        listed[at] = static_cast<char>('0' + number / 100);
        listed[at + 1] = static_cast<char>('0' + number / 10 % 10);
        listed[at + 2] = static_cast<char>('0' + number % 10);
        listed[at + 3] = listed[at + 4] = ' ';
    }
    return listed;
}();

std::string_view ListedNumber(int number) {
    return {ListedNumbers.data() + ListedWidth * static_cast<size_t>(number - FirstNumber), ListedWidth};
}

}  // namespace

void ScanPrefixTable(ReportContext& report, const PrefixTableScan& scan) {
    ReportWriter& writer = report.writer;
    ReportQuestions& screen = report.questions;
    const bool onScreen = writer.OnScreen();
    // The table's one setting; its text and value are its numbers once the scan ends.
    Setting table{.label = scan.listLabel, .address = scan.tableStart, .bytes = TableBytes, .secret = scan.secret};
    std::vector<LinePiece> line;  // filled up to FullLineLength, and then by one number more
    line.reserve(FullLineLength / ListedWidth + 2);
    size_t lineLength = 0;
    bool firstLine = true;
    std::string numbers;
    int count = 0;

    writer.SetSection(scan.section);
    screen.StartScanBar(onScreen || scan.barOnAnyDestination, onScreen);
    for (int number = FirstNumber; number <= LastNumber; ++number) {
        screen.StepScanBar(LastNumber - FirstNumber, number - (FirstNumber - 1));
        if (screen.EscapePolled()) writer.Stop();

        const uint8_t byte = report.image.ImageByte(MemoryAddress{scan.tableStart + number % 100});
        if (BitChar(byte, number / 100 - 2) == scan.listedBit) {
            if (lineLength > FullLineLength) {
                if (onScreen && firstLine && scan.firstLineRow > 0) {
                    firstLine = false;
                    screen.PlaceTollList(scan.firstLineRow);
                }
                writer.EmitPieces(line);
                line.clear();
                lineLength = 0;
            }
            const std::string_view listed = ListedNumber(number);
            line.push_back(LinePiece::PartOf(table, listed));
            lineLength += listed.size();
            if (writer.TakesSettings()) {
                if (!numbers.empty()) numbers += ' ';
                numbers.append(listed.substr(0, 3));
                ++count;
            }
        }
        if (writer.Stopped()) break;
    }
    writer.EmitPieces(line);
    // Which codes a secret table lists is its secret: where it lists none it has no
    // setting, so that a redacted run shows nothing of it.
    if (writer.TakesSettings() && !(scan.secret && count == 0)) {
        table.text = numbers;
        table.value = SettingValue::NumberList(numbers);
        table.count = count;
        writer.RecordList(table);
    }
}

}  // namespace telvaran
