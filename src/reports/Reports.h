#pragma once
// The fifteen reports, one routine each, and the one table that names them: the menu,
// the command line, the exported settings and the tests all take letters, names, slugs
// and the menu's layout from ReportCatalog rather than listing them again.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/SettingsDictionary.h"
#include "reports/ReportContext.h"

namespace telvaran {

// Where a choice stands on the main menu: its screen row and the column of its letter.
struct MenuPlace {
    int row;
    int column;
};

struct ReportEntry {
    char letter;
    const char* name;  // as the menu names it
    // The menu's name on an expanded image, where it differs; nullptr: the same.
    const char* expandedName;
    const char* slug;   // the stable word exported settings name the report by
    // Its page title (BeginReport takes it from here), and the heading of its exported
    // data; the toll report titles its pages by the list they show instead.
    const char* title;
    MenuPlace place;
    ReportRoutine run;
    // Declares every key the report's settings can have (output/SettingsDictionary.h).
    void (*fields)(FieldDictionary&);

    constexpr std::string_view NameFor(bool expanded) const { return expanded && expandedName ? expandedName : name; }
    constexpr std::string_view TitleFor(bool expanded) const { return expanded && expandedName ? expandedName : title; }
};

// The reports, one routine each in a file of its own, and their rows: menu letters a to o
// in order (print-all runs them in this order); letter, menu name, the name on an
// expanded image, slug, title, menu place, routine, declarations.
void MessagesReport(ReportContext& report);
void MessagesFields(FieldDictionary& fields);  // menu a
void MorseParametersReport(ReportContext& report);
void MorseParametersFields(FieldDictionary& fields);  // menu b
void MeterFacesReport(ReportContext& report);
void MeterFacesFields(FieldDictionary& fields);  // menu c
void AutodialReport(ReportContext& report);
void AutodialFields(FieldDictionary& fields);  // menu d
void TimersReport(ReportContext& report);
void TimersFields(FieldDictionary& fields);  // menu e
void CourtesyTonesReport(ReportContext& report);
void CourtesyTonesFields(FieldDictionary& fields);  // menu f
void PatchUtilitiesReport(ReportContext& report);
void PatchUtilitiesFields(FieldDictionary& fields);  // menu g
void SchedulerReport(ReportContext& report);
void SchedulerFields(FieldDictionary& fields);  // menu h
void MacroSetReport(ReportContext& report);
void MacroSetFields(FieldDictionary& fields);  // menu i
void CommandPrefixReport(ReportContext& report);
void CommandPrefixFields(FieldDictionary& fields);  // menu j
void AccessCodesReport(ReportContext& report);
void AccessCodesFields(FieldDictionary& fields);  // menu k
void TollRestrictionReport(ReportContext& report);
void TollRestrictionFields(FieldDictionary& fields);  // menu l
void PagerReport(ReportContext& report);
void PagerFields(FieldDictionary& fields);  // menu m
void MiscMappingReport(ReportContext& report);
void MiscMappingFields(FieldDictionary& fields);  // menu n
void RemoteBaseReport(ReportContext& report);
void RemoteBaseFields(FieldDictionary& fields);  // menu o

inline constexpr auto ReportCatalog = std::to_array<ReportEntry>({
    {'a', "Messages", nullptr, "messages", "Messages", {13, 7}, MessagesReport, MessagesFields},
    {'b', "Morse Code Parameters", nullptr, "morse_code", "Morse Code Parameters", {14, 7}, MorseParametersReport, MorseParametersFields},
    {'c', "Meter Face Assignments", nullptr, "meter_faces", "Meter Face Assignments", {15, 7}, MeterFacesReport, MeterFacesFields},
    {'d', "Autodial/Antidial Numbers", nullptr, "autodial", "Autodial/Antidial Numbers", {16, 7}, AutodialReport, AutodialFields},
    {'e', "Timers", nullptr, "timers", "Timers", {17, 7}, TimersReport, TimersFields},
    {'f', "Courtesy Tone Parameters", nullptr, "courtesy_tones", "Courtesy Tone Parameters", {18, 7},
     CourtesyTonesReport, CourtesyTonesFields},
    {'g', "Patch Utilities", nullptr, "patch_utilities", "Patch Utilities", {19, 7}, PatchUtilitiesReport, PatchUtilitiesFields},
    {'h', "Scheduler Setpoints", nullptr, "scheduler", "Scheduler Setpoints", {20, 7}, SchedulerReport, SchedulerFields},
    {'i', "Macro Sets", nullptr, "macro_sets", "Macro Sets", {13, 41}, MacroSetReport, MacroSetFields},
    {'j', "Command Prefix/Attribute", nullptr, "command_prefixes", "Command Prefix/Attributes", {14, 41},
     CommandPrefixReport, CommandPrefixFields},
    {'k', "Indiv. User Access Codes", nullptr, "access_codes", "Individual User Access Codes", {15, 41},
     AccessCodesReport, AccessCodesFields},
    // Its pages are titled by the list they show; the menu's name stands for the report.
    {'l', "Toll Restrict Mode/Tables", nullptr, "toll_restriction", "Toll Restrict Mode/Tables", {16, 41},
     TollRestrictionReport, TollRestrictionFields},
    {'m', "Pager Memories", nullptr, "pager", "Pager Memories", {17, 41}, PagerReport, PagerFields},
    {'n', "Misc. Mapping/Selections", nullptr, "misc_mapping", "Miscellaneous Mapping/Selections", {18, 41},
     MiscMappingReport, MiscMappingFields},
    {'o', "Remote Base/Link", "Remote Base/Link & TM-274 Data", "remote_base", "Remote Base/Link", {19, 41},
     RemoteBaseReport, RemoteBaseFields},
});

// The title of the routine's report, from its row: what BeginReport heads its pages by.
constexpr std::string_view CatalogTitle(ReportRoutine routine, bool expanded = false) {
    for (const ReportEntry& entry : ReportCatalog)
        if (entry.run == routine) return entry.TitleFor(expanded);
    return {};
}

// The menu's choice that runs every report, and where it stands.
inline constexpr char PrintAllLetter = 'p';
inline constexpr const char* PrintAllName = "Print ALL Reports";
inline constexpr MenuPlace PrintAllPlace{21, 41};

// The report of this letter (lower case), or nullptr.
const ReportEntry* FindReport(char letter);
// The menu's choice letter, in the case the menu's keys are read in.
inline constexpr char PrintAllChoice = PrintAllLetter - 'a' + 'A';
// A report letter of the catalogue, or the print-all letter.
bool IsReportChoice(char letter);
// Where the menu shows the choice of this letter (either case): a report of the catalogue
// or print-all; nothing for any other key.
std::optional<MenuPlace> MenuPlaceOf(char letter, std::span<const ReportEntry> catalog = ReportCatalog);
// The catalogue's letters as the help says them: each run of letters that follow one
// another from its first to its last ("a to o"), the runs joined ("a to o and q").
std::string ReportLettersText(std::span<const ReportEntry> catalog = ReportCatalog);
// A count as the help writes it: "one" to "twenty" in words, digits above.
std::string CountWord(size_t count);
// The reports of the letters in the order given, the print-all letter standing for all
// fifteen in menu order; other letters are passed over.
std::vector<const ReportEntry*> SelectedReports(std::string_view letters);

// Runs the reports on the context's writer for their settings alone: each is handed to
// sink, which is told first where each report begins; the lines go nowhere. stopRequested
// is asked before each report; false when it ended the run.
bool RunReportsForSettings(ReportContext& report, const std::vector<const ReportEntry*>& entries, SettingsSink& sink,
                           const std::function<bool()>& stopRequested = {});

}  // namespace telvaran
