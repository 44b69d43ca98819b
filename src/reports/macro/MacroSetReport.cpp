// Menu i, "Macro Sets": one set asked for on the screen, or all ten under print-all,
// each set on pages of its own, decoded by the item catalogue.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "reports/LineText.h"
#include "reports/Reports.h"
#include "reports/macro/MacroCatalog.h"

namespace telvaran {

void MacroSetReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(MacroSetReport), 1, 15, 17);
    const std::optional<int> chosen = report.questions.MacroSet();
    if (!chosen) return;
    int firstSet = *chosen, lastSet = *chosen;
    if (*chosen == AllMacroSets) {
        firstSet = 0;
        lastSet = MacroSetCount - 1;
    }
    const MacroCatalog& catalog = MacroSetCatalog();
    // Each line with the settings it shows, made only where the writer takes them: the
    // walk gives each setting's text as the part of the line that shows it, so the line
    // is its pieces between and around them.
    std::vector<LinePiece> pieces;
    const auto emit = [&](const MacroLine& line) {
        if (!writer.TakesSettings()) {
            writer.EmitLine(line.text);
            return;
        }
        std::array<Setting, MaxSettingsPerLine> settings;
        const size_t count = MacroLineSettings(line, settings);
        pieces.clear();
        const char* at = line.text.data();
        for (size_t i = 0; i < count; ++i) {
            const Setting& setting = settings[i];
            pieces.push_back(std::string_view(at, static_cast<size_t>(setting.text.data() - at)));
            pieces.push_back(setting);
            at = setting.text.data() + setting.text.size();
        }
        pieces.push_back(std::string_view(at, static_cast<size_t>(line.text.data() + line.text.size() - at)));
        writer.EmitPieces(pieces);
    };
    LineText titleText;
    for (int set = firstSet; set <= lastSet; ++set) {
        // Each set begins a new page under its own title, which heads its settings too.
        const std::string_view title = titleText.Of("Macro set ", Digits{set, 1});
        writer.NewTitledPage(title);
        writer.SetSection(title, set);
        // ESC at a page wait, or a failed printer or file: the rest of the report is dropped.
        if (!WalkMacroSet(report.image, set, catalog, emit, [&] { return writer.Stopped(); })) return;
        writer.EmitLine("", LineMode::LineEndPage);
    }
}

void MacroSetFields(FieldDictionary& fields) { DeclareMacroSetFields(fields); }

}  // namespace telvaran
