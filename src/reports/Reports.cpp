/*
 * Finds catalogue rows by menu letter, words letters and counts as text, and runs chosen reports
 * for their settings. The rows handed out point into ReportCatalog, which lasts as long as the
 * program, so nobody frees them. RunReportsForSettings takes such rows and drives one writer
 * through them.
 */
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

std::optional<MenuPlace> MenuPlaceOf(char letter, std::span<const ReportEntry> catalog) {
    // Only this lookup folds case: 'P' becomes 'p' and finds print-all, while FindReport('A')
    // finds nothing.
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    if (letter == PrintAllLetter) return PrintAllPlace;
    for (const ReportEntry& entry : catalog)
        if (entry.letter == letter) return entry.place;
    return std::nullopt;
}

std::string ReportLettersText(std::span<const ReportEntry> catalog) {
    std::vector<std::string> runs;
    for (size_t first = 0; first < catalog.size();) {
        // first and last bound one run: letters a, b, c, e give the index pairs 0 to 2 and 3 to 3,
        // so "a to c and e".
        size_t last = first;
        while (last + 1 < catalog.size() && catalog[last + 1].letter == catalog[last].letter + 1) ++last;
        std::string run(1, catalog[first].letter);
        if (last > first) run.append(last > first + 1 ? " to " : " and ").append(1, catalog[last].letter);
        runs.push_back(std::move(run));
        first = last + 1;
    }
    std::string text;
    for (size_t index = 0; index < runs.size(); ++index)
        text.append(index == 0 ? "" : index + 1 == runs.size() ? " and " : ", ").append(runs[index]);
    return text;
}

std::string CountWord(size_t count) {
    static constexpr std::string_view Words[] = {
        "no",      "one",     "two",       "three",    "four",     "five",    "six",
        "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
        "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen", "twenty"};
    // The count is the index, so 20 is the last word and 21 gives "21".
    return count < std::size(Words) ? std::string(Words[count]) : std::to_string(count);
}

std::vector<const ReportEntry*> SelectedReports(std::string_view letters) {
    std::vector<const ReportEntry*> selected;
    for (const char letter : letters) {
        if (letter == PrintAllLetter) {
            // Repeats are kept: "pa" lists report a twice.
            for (const ReportEntry& entry : ReportCatalog) selected.push_back(&entry);
        } else if (const ReportEntry* entry = FindReport(letter)) {
            selected.push_back(entry);
        }
    }
    return selected;
}

bool RunReportsForSettings(ReportContext& report, const std::vector<const ReportEntry*>& entries, SettingsSink& sink,
                           const std::function<bool()>& stopRequested) {
    // Calling an empty std::function throws, so the default argument is tested first and means no
    // stop.
    const auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    DiscardingChannel lines;
    report.writer.SetSettingsSink(&sink);
    // Only the settings: the lines would be made to be thrown away.
    report.writer.StartOutput(lines, {}, PageForm::SettingsOnly);
    for (const ReportEntry* entry : entries) {
        if (stopped()) break;
        // Must come before run: a sink may decide here whether to keep the settings that follow.
        sink.BeginReport(entry->slug, entry->letter, entry->TitleFor(report.image.Expanded()));
        entry->run(report);
    }
    report.writer.EndOutput();
    report.writer.SetSettingsSink(nullptr);
    // The callback is asked again here, so it must keep answering true once it has.
    return !stopped();
}

}  // namespace telvaran
