// The toll restriction report: the exchange prefixes 200 to 999 that the local and the
// adjacent exchange tables permit, or those they disallow, with the toll restrict mode.
#include <cctype>

#include "output/ReportWriter.h"
#include "reports/PrefixTableScan.h"
#include "reports/Reports.h"
#include "shell/App.h"
#include "shell/Services.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int TollModeAddress = 0x0374;  // bit 2: 0 mode A, 1 mode B
constexpr int LocalTableStart = 0x09BC;
constexpr int AdjacentTableStart = 0x0A20;
// Screen rows where the first full line of each list goes.
constexpr int LocalListRow = 4;
constexpr int AdjacentListRow = 2;

// 'L' lists the permitted prefixes, 'D' the disallowed ones. Returns 0 when the program
// is being terminated while the question waits.
char AskWhichList(App& app) {
    // A preset answer (the command line's) holds even in a print-all run.
    if (app.answers.tollList == 'L' || app.answers.tollList == 'D') return app.answers.tollList;
    if (app.shell.PrintAllRun) return 'D';
    Console& console = app.console;
    while (true) {
        console.writeAt(12, 5, "Display (L)ocal  or  Long (D)istance exchanges?");
        console.writeAt(13, 5, "(Defaults to Long Distance)");
        console.setCursor(12, 53);
        app.shell.ClockShown = false;
        SetCursorVisible(app, true);
        WaitForKey(app);
        SetCursorVisible(app, false);
        if (Terminating(app)) return 0;
        const std::string& key = app.shell.LastKey;
        if (key.size() == 1) {
            const char answer = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
            if (answer == 'L') return 'L';
            if (answer == 'D' || answer == ' ' || answer == keys::Enter) return 'D';
            if (answer == keys::Escape) {
                // ESC is no answer here; it must not stop the report that follows.
                app.shell.AbortRequested = false;
                continue;
            }
        }
        ErrorTone(app);
    }
}

void ListTable(App& app, int tableStart, char listedBit, int firstLineRow) {
    const std::string last = ScanPrefixTable(app, {tableStart, listedBit, false, firstLineRow});
    EmitLine(app, last);
    EmitLine(app, "", LineMode::LineEndPage);
}

}  // namespace

void TollRestrictionReport(App& app) {
    // The screen page header keeps row 24, where the progress bar runs.
    app.writer.KeepPromptRow = true;
    BeginReport(app, "", 1, 0, 2);
    app.console.setAttr(app.scheme.NormalColors());
    app.console.clear();

    const char list = AskWhichList(app);
    if (list == 0) {
        app.writer.KeepPromptRow = false;
        return;
    }
    const bool permitted = list == 'L';
    const char listedBit = permitted ? '1' : '0';

    app.writer.ReportTitle = permitted ? "Permitted Local Telephone Prefixes" : "Disallowed Local Telephone Prefixes";
    const bool modeB = ByteBits(app.image.ByteAt(TollModeAddress), 2).bitChar == "1";
    EmitLine(app, modeB ? "Toll Restrict Mode B is currently selected." : "Toll Restrict Mode A is currently selected.");
    EmitLine(app, "");
    EmitLine(app, "");
    ListTable(app, LocalTableStart, listedBit, LocalListRow);

    app.writer.ReportTitle =
        permitted ? "Permitted Adjacent Telephone Prefixes" : "Disallowed Adjacent Telephone Prefixes";
    app.writer.LineCount = 0;
    EmitLine(app, "");
    ListTable(app, AdjacentTableStart, listedBit, AdjacentListRow);

    app.writer.KeepPromptRow = false;
}

}  // namespace telvaran
