#include "reports/Reports.h"

#include "output/ReportWriter.h"
#include "platform/Channel.h"

namespace telvaran {

const std::array<ReportEntry, 15> ReportCatalog{{
    {'a', "Messages", nullptr, "messages", "Messages", {13, 7}, MessagesReport},
    {'b', "Morse Code Parameters", nullptr, "morse_code", "Morse Code Parameters", {14, 7}, MorseParametersReport},
    {'c', "Meter Face Assignments", nullptr, "meter_faces", "Meter Face Assignments", {15, 7}, MeterFacesReport},
    {'d', "Autodial/Antidial Numbers", nullptr, "autodial", "Autodial/Antidial Numbers", {16, 7}, AutodialReport},
    {'e', "Timers", nullptr, "timers", "Timers", {17, 7}, TimersReport},
    {'f', "Courtesy Tone Parameters", nullptr, "courtesy_tones", "Courtesy Tone Parameters", {18, 7},
     CourtesyTonesReport},
    {'g', "Patch Utilities", nullptr, "patch_utilities", "Patch Utilities", {19, 7}, PatchUtilitiesReport},
    {'h', "Scheduler Setpoints", nullptr, "scheduler", "Scheduler Setpoints", {20, 7}, SchedulerReport},
    {'i', "Macro Sets", nullptr, "macro_sets", "Macro Sets", {13, 41}, MacroSetReport},
    {'j', "Command Prefix/Attribute", nullptr, "command_prefixes", "Command Prefix/Attributes", {14, 41},
     CommandPrefixReport},
    {'k', "Indiv. User Access Codes", nullptr, "access_codes", "Individual User Access Codes", {15, 41},
     AccessCodesReport},
    // Its pages are titled by the list they show; the menu's name stands for the report.
    {'l', "Toll Restrict Mode/Tables", nullptr, "toll_restriction", "Toll Restrict Mode/Tables", {16, 41},
     TollRestrictionReport},
    {'m', "Pager Memories", nullptr, "pager", "Pager Memories", {17, 41}, PagerReport},
    {'n', "Misc. Mapping/Selections", nullptr, "misc_mapping", "Miscellaneous Mapping/Selections", {18, 41},
     MiscMappingReport},
    {'o', "Remote Base/Link", "Remote Base/Link & TM-274 Data", "remote_base", "Remote Base/Link", {19, 41},
     RemoteBaseReport},
}};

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
    report.writer.StartOutput(lines, report.image.InputFileName(), PageForm::Plain);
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
