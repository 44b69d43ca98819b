#include "reports/PrefixTableScan.h"

#include "shell/ProgressBar.h"
#include "output/ReportWriter.h"
#include "shell/App.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int BarRow = 24;
constexpr int BarColumn = 5;
constexpr int BarWidth = 70;
constexpr int FirstNumber = 200;
constexpr int LastNumber = 999;
// A line holds 14 numbers of 5 characters; it is emitted once it is longer than this.
constexpr size_t FullLineLength = 65;

bool EscapePressed(App& app) {
    const auto key = app.console.readKey(0);
    return key && !key->empty() && (*key)[0] == keys::Escape;
}

}  // namespace

std::string ScanPrefixTable(App& app, const PrefixTableScan& scan) {
    Console& console = app.console;
    const bool onScreen = OutputIsScreen(app);
    std::string line;
    bool firstLine = true;
    // The list continues where the writer left the cursor; the bar moves the cursor away
    // for each step, so the report brings it back before anything is emitted.
    CursorPos listPosition = console.cursor();

    if (onScreen || scan.barOnAnyDestination) DrawProgressBar(app, BarRow, BarColumn, BarWidth, false);
    console.setAttr(app.scheme.NormalColors());
    console.setCursor(BarRow, BarColumn);
    CursorPos barPosition = console.cursor();

    for (int number = FirstNumber; number <= LastNumber; ++number) {
        console.setCursor(barPosition.row, barPosition.column);
        ProgressStep(app, LastNumber - FirstNumber, number - (FirstNumber - 1));
        barPosition = console.cursor();
        if (onScreen) console.setCursor(listPosition.row, listPosition.column);

        if (EscapePressed(app)) app.shell.AbortRequested = true;

        const int byte = app.image.ByteAt(scan.tableStart + number % 100);
        const std::string bit = ByteBits(byte, number / 100 - 2).bitChar;
        if (bit == std::string(1, scan.listedBit)) {
            if (line.size() > FullLineLength) {
                if (onScreen && firstLine && scan.firstLineRow > 0) {
                    firstLine = false;
                    console.writeAt(12, 37, "       ");
                    console.setCursor(scan.firstLineRow, 1);
                }
                EmitLine(app, line);
                listPosition = console.cursor();
                line.clear();
            }
            line += std::to_string(number) + "  ";
        }
        if (app.shell.AbortRequested || app.writer.FailureCode != 0) break;
    }
    return line;
}

}  // namespace telvaran
