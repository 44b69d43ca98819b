// The "Macro Sets" report: one set asked for on the screen, or all ten under print-all,
// each set on pages of its own, decoded by the item catalogue.
#include <optional>
#include <string>

#include "reports/Reports.h"
#include "reports/macro/MacroCatalog.h"
#include "shell/App.h"
#include "shell/LineEntry.h"
#include "shell/Services.h"

namespace telvaran {

namespace {

bool IsMacroSet(long number) { return number >= 0 && number < MacroSetCount; }

// The set to report: the preset answer when there is one, otherwise asked on the screen
// until a number 0-9 is typed. Nothing when the wait was given up.
std::optional<int> ChosenMacroSet(App& app) {
    if (IsMacroSet(app.answers.macroSet)) return app.answers.macroSet;
    app.console.write("\n\n\n");
    SetCursorVisible(app, true);
    std::optional<int> chosen;
    while (!chosen && !Terminating(app)) {
        const std::optional<long> number = InputNumber(app, " which macro set ? ( 0-9) to examine ");
        if (!number) break;
        if (IsMacroSet(*number)) chosen = static_cast<int>(*number);
    }
    SetCursorVisible(app, false);
    return chosen;
}

// ESC at a page wait, or a failed printer or file (the writer turns that into an abort
// too): the rest of the report is dropped.
bool ReportStopped(const App& app) { return app.shell.AbortRequested; }

}  // namespace

void MacroSetReport(App& app) {
    BeginReport(app, "Macro Sets", 1, 15, 17);
    int firstSet = 0, lastSet = MacroSetCount - 1;
    // A preset answer (the command line's) names one set even in a print-all run.
    if (!app.shell.PrintAllRun || IsMacroSet(app.answers.macroSet)) {
        const std::optional<int> set = ChosenMacroSet(app);
        if (!set) return;
        firstSet = lastSet = *set;
    }
    const MacroCatalog& catalog = MacroSetCatalog();
    for (int set = firstSet; set <= lastSet; ++set) {
        // Each set begins a new page under its own title.
        app.writer.LineCount = 0;
        app.writer.ReportTitle = "Macro set " + std::to_string(set);
        const bool walked = WalkMacroSet(
            app.image, set, catalog, [&](std::string_view line) { EmitLine(app, line); },
            [&] { return ReportStopped(app); });
        if (!walked) return;
        EmitLine(app, "", LineMode::LineEndPage);
    }
}

}  // namespace telvaran
