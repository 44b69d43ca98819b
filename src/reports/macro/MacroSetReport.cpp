// The "Macro Sets" report: one set asked for on the screen, or all ten under print-all,
// each set on pages of its own, decoded by the item catalogue.
#include <optional>
#include <string>

#include "reports/Reports.h"
#include "reports/macro/MacroCatalog.h"

namespace telvaran {

void MacroSetReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport("Macro Sets", 1, 15, 17);
    const std::optional<int> chosen = report.questions.MacroSet();
    if (!chosen) return;
    int firstSet = *chosen, lastSet = *chosen;
    if (*chosen == AllMacroSets) {
        firstSet = 0;
        lastSet = MacroSetCount - 1;
    }
    const MacroCatalog& catalog = MacroSetCatalog();
    for (int set = firstSet; set <= lastSet; ++set) {
        // Each set begins a new page under its own title.
        writer.NewTitledPage("Macro set " + std::to_string(set));
        // ESC at a page wait, or a failed printer or file: the rest of the report is dropped.
        const bool walked = WalkMacroSet(
            report.image, set, catalog, [&](std::string_view line) { writer.EmitLine(line); },
            [&] { return writer.Stopped(); });
        if (!walked) return;
        writer.EmitLine("", LineMode::LineEndPage);
    }
}

}  // namespace telvaran
