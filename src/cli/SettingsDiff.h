#pragma once
// Dumps compared setting by setting: every report's settings of each dump as records,
// matched by (report, section, index, key), and the changes between two dumps as
// summary lines ("Timers: Initial ID: 600 sec. -> 300 sec."), JSON Lines or CSV.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "output/SettingsExport.h"
#include "reports/SettingsChanges.h"

namespace telvaran {

struct CommandLine;
struct HeadlessRun;

// The settings of the dump loaded in run, the reports' questions answered by
// run.questions: every report, and on an expanded image the remote base of both types
// unless one was asked for (a setting both show is kept once).
// redact: as a redacted run makes them (ImageSettings).
std::vector<SettingRecord> AllSettings(HeadlessRun& run, bool redact = false);

// The records of the reports LETTERS names (every report for none, or the print-all letter).
std::vector<SettingRecord> OfReports(std::vector<SettingRecord> records, std::string_view letters);

// A dump's settings as the comparisons take them, and its memory's size.
struct DumpSettings {
    std::vector<SettingRecord> records;
    bool expanded = false;
};

// Loads the named dump as every mode does and returns its settings, of the reports of
// --report, the reports' questions answered by the command's options; an exit status
// other than exitstatus::Success (said on err) when it does not load.
int LoadSettings(const std::string& name, const CommandLine& command, DumpSettings& settings, std::ostream& err);

// A report's name in these lines: its slug as capitalised words ("courtesy_tones" ->
// "Courtesy Tones"), short, as a line's start wants it, and stable as the slug is.
std::string ReportWords(std::string_view slug);
// Where a setting stands and what it is called: "Timers: Initial ID", "Courtesy Tones:
// Courtesy Tone 3: Segment 2 Duration"; the entry's number follows the section ("Toll
// Restriction: Disallowed Local Telephone Prefixes #200: Telephone Prefix") unless the
// section ends in it or the label holds it.
std::string SettingName(const SettingRecord& record);

// How changes are written.
enum class ChangeForm { Summary, JsonLines, Csv };
struct ChangeOptions {
    ChangeForm form = ChangeForm::Summary;
    char csvSeparator = ',';
    // The records are a redacted run's (--redact with --diff, --compare and git's diff):
    // the CSV says of each side whether it is withheld and what count it holds.
    bool redacted = false;
    // The memory of each side. Between a standard and an expanded dump the summary says
    // in one line how many settings only the expanded one has, unless listAll; the records
    // of JSON Lines and CSV are there each.
    bool oldExpanded = false;
    bool newExpanded = false;
    bool listAll = false;
    std::string_view listAllWords;  // how the reader asks for them, after that line ("--all lists them")
};

// The changes from the old settings to the new ones, in the asked form (CSV: its header
// row first, even with no change); counts the settings that changed.
std::string SettingChanges(const std::vector<SettingRecord>& oldRecords, const std::vector<SettingRecord>& newRecords,
                           const ChangeOptions& options, int& changed);

// --diff --format=summary|jsonl|csv OLD NEW: exitstatus::Success when no setting
// changed, exitstatus::Differs when one did.
int DiffSettings(const CommandLine& command, std::ostream& out, std::ostream& err);

// A text shown where a setting's text would be: "(blank)" for an empty one.
std::string ShownText(const std::string& text);
// The same for a record: "(withheld)" or "(11 codes, withheld)" where it is withheld.
std::string ShownText(const SettingRecord& record);

}  // namespace telvaran
