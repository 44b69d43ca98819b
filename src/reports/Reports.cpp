#include "reports/Reports.h"

#include "output/ReportWriter.h"
#include "platform/Channel.h"

namespace telvaran {

const ReportEntry* FindReport(char letter) {
    for (const ReportEntry& entry : ReportCatalog)
        if (entry.letter == letter) return &entry;
    return nullptr;
}

bool IsReportChoice(char letter) { return letter == PrintAllLetter || FindReport(letter) != nullptr; }

std::vector<const ReportEntry*> SelectedReports(std::string_view letters) {
    std::vector<const ReportEntry*> selected;
    for (const char letter : letters) {
        if (letter == PrintAllLetter) {
            for (const ReportEntry& entry : ReportCatalog) selected.push_back(&entry);
        } else if (const ReportEntry* entry = FindReport(letter)) {
            selected.push_back(entry);
        }
    }
    return selected;
}

bool RunReportsForSettings(ReportContext& report, const std::vector<const ReportEntry*>& entries, SettingsSink& sink,
                           const std::function<bool()>& stopRequested) {
    const auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    DiscardingChannel lines;
    report.writer.SetSettingsSink(&sink);
    // Plain lines carry no page footer, so no dump name.
    report.writer.StartOutput(lines, {}, PageForm::Plain);
    for (const ReportEntry* entry : entries) {
        if (stopped()) break;
        sink.BeginReport(entry->slug, entry->letter, entry->TitleFor(report.image.Expanded()));
        entry->run(report);
    }
    report.writer.EndOutput();
    report.writer.SetSettingsSink(nullptr);
    return !stopped();
}

}  // namespace telvaran
