/*
 * Compares the settings of two dumps and writes what differs as summary lines, JSON Lines or CSV.
 * DiffSettings loads both dumps into records, narrowed to the chosen reports, and SettingChanges
 * pairs the records and passes each differing pair to the formatter of the chosen form. A pair is
 * two pointers, old and new: a null old one means the setting was added, a null new one that it
 * was removed, and the formatters rely on at least one being set. The number of differing pairs
 * decides the exit status.
 */
#include "cli/SettingsDiff.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "cli/Options.h"
#include "cli/DumpLoading.h"
#include "cli/HeadlessRun.h"
#include "output/SettingsExport.h"
#include "cli/SettingsRun.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

std::string IndexText(const SettingRecord& record) { return record.index ? std::to_string(*record.index) : ""; }

std::string AddressText(int address) { return HexWord(address).Text(); }

enum class Change { Changed, Added, Removed };

// These words go into the JSON and CSV output as they stand, so changing one changes the data
// format.
const char* ChangeWord(Change change) {
    switch (change) {
        case Change::Added: return "added";
        case Change::Removed: return "removed";
        case Change::Changed: break;
    }
    return "changed";
}

// A list's numbers, as its value holds them (blank-separated, ascending).
std::vector<std::string_view> ListNumbers(std::string_view numbers) {
    // The views point into the given text, which must outlive the list.
    std::vector<std::string_view> list;
    for (size_t at = 0; at < numbers.size();) {
        const size_t end = std::min(numbers.find(' ', at), numbers.size());
        // Only pieces with characters count, so doubled blanks do not yield an empty number.
        if (end > at) list.push_back(numbers.substr(at, end - at));
        at = end + 1;
    }
    return list;
}

// "added 223, 224; removed 200": a changed list by what came and went, not the whole of
// both (a toll table holds hundreds of prefixes).
std::string ListChange(const SettingRecord& oldRecord, const SettingRecord& newRecord) {
    const std::vector<std::string_view> before = ListNumbers(oldRecord.valueText), after = ListNumbers(newRecord.valueText);
    // Keeps the numbers of one list that the other lacks, in their order. With "100 200" before
    // and "200 300" after, the first call gives "300" and the second "100". Numbers are compared
    // as text, and each is searched for through the whole other list.
    const auto joined = [](const std::vector<std::string_view>& numbers, const std::vector<std::string_view>& other) {
        std::string text;
        for (const std::string_view number : numbers)
            if (std::find(other.begin(), other.end(), number) == other.end())
                text.append(text.empty() ? "" : ", ").append(number);
        return text;
    };
    const std::string added = joined(after, before), removed = joined(before, after);
    std::string text;
    if (!added.empty()) text += "added " + added;
    if (!removed.empty()) text += (text.empty() ? "" : "; ") + std::string("removed ") + removed;
    // Empty when both lists hold the same numbers; SummaryLine then falls back to its old and new
    // texts.
    return text;
}

std::string SummaryLine(Change change, const SettingRecord* oldRecord, const SettingRecord* newRecord) {
    // The new side names the setting where there is one; only a removed setting is named by its
    // old side.
    const SettingRecord& record = newRecord != nullptr ? *newRecord : *oldRecord;
    std::string line = SettingName(record) + ": ";
    switch (change) {
        case Change::Added: return line + "added " + ShownText(*newRecord) + "\n";
        case Change::Removed: return line + "removed " + ShownText(*oldRecord) + "\n";
        case Change::Changed: break;
    }
    // Both sides must be lists and neither withheld, or the line would give away the numbers that
    // ShownText replaces with words. Records that differ in something other than their numbers
    // yield no list text and go on to the "->" line.
    if (oldRecord->type == SettingType::NumberList && newRecord->type == SettingType::NumberList && !oldRecord->withheld &&
        !newRecord->withheld)
        if (const std::string listed = ListChange(*oldRecord, *newRecord); !listed.empty()) return line + listed + "\n";
    return line + ShownText(*oldRecord) + " -> " + ShownText(*newRecord) + "\n";
}

// Both "old" and "new" are written for every change; Side puts null for the dump that lacks the
// setting.
std::string ChangeJsonLine(Change change, const SettingRecord* oldRecord, const SettingRecord* newRecord) {
    JsonLineWriter json;
    json.Text("change", ChangeWord(change));
    json.Place(newRecord != nullptr ? *newRecord : *oldRecord);
    json.Side("old", oldRecord);
    json.Side("new", newRecord);
    return json.Finish();
}

// The order must match the cells ChangeCsvRow pushes: seven that say what changed and where, then
// value, text, raw and address for the old side and again for the new, 15 in all.
constexpr const char* ChangeCsvColumns[] = {
    "change",    "report",   "section",     "index",   "key",       "label",    "secret",      "old_value",
    "old_text", "old_raw", "old_address", "new_value", "new_text", "new_raw", "new_address",
};
// A redacted run's columns besides: whether the setting is withheld (its value, text and
// raw cells are then empty for that reason, not for want of a text), after "secret", and
// the count of a withheld list on each side, at the end.
constexpr size_t WithheldColumnAfter = 7;

// Pushes four cells whatever the record, so that later columns keep their place. A missing record
// leaves all four empty; a withheld one still shows its address.
void AppendSideFields(std::vector<std::string>& fields, const SettingRecord* record) {
    const bool shown = record != nullptr && !record->withheld;
    fields.push_back(shown ? ValueFieldText(*record) : "");
    fields.push_back(shown ? record->text : "");
    fields.push_back(shown ? record->raw : "");
    fields.push_back(record != nullptr ? AddressText(record->address) : "");
}

// A missing side and a record without a count both give an empty cell.
std::string CountText(const SettingRecord* record) {
    return record != nullptr && record->count ? std::to_string(*record->count) : "";
}

std::string ChangeCsvRow(Change change, const SettingRecord* oldRecord, const SettingRecord* newRecord, bool redacted,
                         char separator) {
    const SettingRecord& record = newRecord != nullptr ? *newRecord : *oldRecord;
    std::vector<std::string> fields{ChangeWord(change), record.report, record.section, IndexText(record),
                                    record.key,         record.label,  record.secret ? "true" : "false"};
    // Stands eighth, where SettingChanges inserts the "withheld" heading; with the two counts at
    // the end a redacted row has 18 cells. Header and row must be given the same redacted setting
    // or they fall out of step.
    if (redacted) fields.push_back(record.withheld ? "true" : "false");
    AppendSideFields(fields, oldRecord);
    AppendSideFields(fields, newRecord);
    if (redacted) {
        fields.push_back(CountText(oldRecord));
        fields.push_back(CountText(newRecord));
    }
    return CsvLine(fields, separator);
}

}  // namespace

// Reads the vocabulary and the answers held in run, so both must be set before the call, as
// LoadSettings does.
std::vector<SettingRecord> AllSettings(HeadlessRun& run, bool redact) {
    return ImageSettings(run.dump.image, run.speech, run.questions.answers, redact);
}

// No letters means no filter. Otherwise a record stays when its report equals the slug of a
// selected report, and those kept hold their order.
std::vector<SettingRecord> OfReports(std::vector<SettingRecord> records, std::string_view letters) {
    if (letters.empty()) return records;
    const std::vector<const ReportEntry*> reports = SelectedReports(letters);
    std::erase_if(records, [&reports](const SettingRecord& record) {
        return std::none_of(reports.begin(), reports.end(),
                            [&record](const ReportEntry* entry) { return entry->slug == record.report; });
    });
    return records;
}

// Fills settings only after the dump and the vocabulary have both loaded; on failure it returns
// their status and leaves settings as they were.
int LoadSettings(const std::string& name, const CommandLine& command, DumpSettings& settings, std::ostream& err) {
    HeadlessRun run;
    if (const int status = LoadDump(name, run.dump, err); status != exitstatus::Success) return status;
    if (const int status = OpenVocabulary(run.speech, command.executablePath, err); status != exitstatus::Success)
        return status;
    run.questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
    settings.records = OfReports(AllSettings(run, command.redact), command.letters);
    settings.expanded = run.dump.image.Expanded();
    return exitstatus::Success;
}

// Turns a slug into a heading: "toll_table" becomes "Toll Table". Only the first letter after an
// underscore is raised, the others stay as they are.
std::string ReportWords(std::string_view slug) {
    std::string words;
    bool wordStart = true;
    for (const char ch : slug) {
        if (ch == '_') {
            words += ' ';
            wordStart = true;
            continue;
        }
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a plain char may hold.
        words += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        wordStart = false;
    }
    return words;
}

// Report "toll_table", section "North", index 3 and label "Prefix" give "Toll Table: North #3:
// Prefix". The number is left out when SaysEntryNumber holds for the record, and the key stands in
// for an empty label.
std::string SettingName(const SettingRecord& record) {
    std::string name = ReportWords(record.report);
    if (!record.section.empty()) name += ": " + record.section;
    if (record.index && !SaysEntryNumber(record)) name += " #" + std::to_string(*record.index);
    return name + ": " + (record.label.empty() ? record.key : record.label);
}

std::string ShownText(const std::string& text) { return text.empty() ? "(blank)" : text; }

// Withholding is asked first, so a withheld record's text never reaches the line.
std::string ShownText(const SettingRecord& record) {
    return record.withheld ? "(" + WithheldWords(record) + ")" : ShownText(record.text);
}

// Returns the whole text and sets changed to the number of differing settings, whatever it held
// before.
std::string SettingChanges(const std::vector<SettingRecord>& oldRecords, const std::vector<SettingRecord>& newRecords,
                           const ChangeOptions& options, int& changed) {
    std::string text;
    if (options.form == ChangeForm::Csv) {
        std::vector<std::string> header(std::begin(ChangeCsvColumns), std::end(ChangeCsvColumns));
        if (options.redacted) {
            header.insert(header.begin() + WithheldColumnAfter, "withheld");
            header.insert(header.end(), {"old_count", "new_count"});
        }
        // The header is written before any row is looked at, so a comparison without changes still
        // gives a CSV with its headings.
        text += CsvLine(header, options.csvSeparator);
    }
    changed = 0;
    // Between memories of two sizes, the settings only the expanded one has bury the real
    // changes: the summary counts them in one line.
    const bool countExpandedOnly = options.form == ChangeForm::Summary && !options.listAll &&
                                   options.oldExpanded != options.newExpanded;
    int expandedOnly = 0;
    for (const SettingRow& row : MatchSettings({&oldRecords, &newRecords})) {
        if (!RowDiffers(row)) continue;
        // Counted before the expanded-only settings are set aside, so a run that lists none of
        // them singly still ends as differing.
        ++changed;
        // Index 0 is the old dump and 1 the new, by the order in which the lists were passed to
        // MatchSettings.
        const SettingRecord* oldRecord = row.records[0];
        const SettingRecord* newRecord = row.records[1];
        const Change change = oldRecord == nullptr ? Change::Added : newRecord == nullptr ? Change::Removed : Change::Changed;
        // A setting found only in the expanded dump is added when that dump is the new one and
        // removed when it is the old one. Changes the other way round, and settings both dumps
        // have, keep their own lines.
        if (countExpandedOnly && change == (options.newExpanded ? Change::Added : Change::Removed)) {
            ++expandedOnly;
            continue;
        }
        switch (options.form) {
            case ChangeForm::Summary: text += SummaryLine(change, oldRecord, newRecord); break;
            case ChangeForm::JsonLines: text += ChangeJsonLine(change, oldRecord, newRecord); break;
            case ChangeForm::Csv:
                text += ChangeCsvRow(change, oldRecord, newRecord, options.redacted, options.csvSeparator);
                break;
        }
    }
    // Twelve such settings with the new dump expanded give "12 settings only in the expanded dump
    // (new)", followed by the caller's hint if it has one.
    if (expandedOnly > 0) {
        text += std::to_string(expandedOnly) + (expandedOnly == 1 ? " setting" : " settings") +
                " only in the expanded dump (" + (options.newExpanded ? "new" : "old") + ")";
        if (!options.listAllWords.empty()) text += "; " + std::string(options.listAllWords);
        text += "\n";
    }
    return text;
}

// Takes the first file as the old dump and the second as the new, so command.files must hold two.
// The first that fails to load ends the run with its status, before anything is written to out.
int DiffSettings(const CommandLine& command, std::ostream& out, std::ostream& err) {
    DumpSettings oldSettings, newSettings;
    if (const int status = LoadSettings(command.files[0], command, oldSettings, err); status != exitstatus::Success)
        return status;
    if (const int status = LoadSettings(command.files[1], command, newSettings, err); status != exitstatus::Success)
        return status;
    ChangeOptions options;
    // Any format other than JSON Lines or CSV ends as the summary.
    options.form = command.format == ReportFormat::JsonLines ? ChangeForm::JsonLines
                   : command.format == ReportFormat::Csv     ? ChangeForm::Csv
                                                             : ChangeForm::Summary;
    options.csvSeparator = command.csvSeparator;
    options.redacted = command.redact;
    options.oldExpanded = oldSettings.expanded;
    options.newExpanded = newSettings.expanded;
    options.listAll = command.all;
    options.listAllWords = "--all lists them";
    int changed = 0;
    out << SettingChanges(oldSettings.records, newSettings.records, options, changed);
    return changed == 0 ? exitstatus::Success : exitstatus::Differs;
}

}  // namespace telvaran
