#include "cli/SettingsDiff.h"

#include <cctype>
#include <cstdio>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "cli/CommandLine.h"
#include "cli/HeadlessRun.h"
#include "cli/SettingJson.h"
#include "cli/SettingsRun.h"
#include "reports/Reports.h"

namespace telvaran {

namespace {

// What matches a setting in one dump to the same setting in another.
std::string IdentityOf(const SettingRecord& record) {
    std::string identity = record.report;
    identity += '\0';
    identity += record.section;
    identity += '\0';
    if (record.index) identity += std::to_string(*record.index);
    identity += '\0';
    identity += record.key;
    return identity;
}

// What the page shows: the stored bytes alone do not count, since one byte often holds
// several settings (the toll tables keep eight prefixes a byte), and a bit of another
// setting would make each of them look changed.
bool SameSetting(const SettingRecord& a, const SettingRecord& b) {
    return a.text == b.text && a.type == b.type && ValueFieldText(a) == ValueFieldText(b);
}

// The number stands in the text as a whole run of digits ("Meter Face 01 assigned").
bool NamesNumber(std::string_view text, int number) {
    for (size_t at = 0; at < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        long value = 0;
        size_t end = at;
        for (; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])); ++end)
            value = value > 100000000 ? value : value * 10 + (text[end] - '0');
        if (value == number) return true;
        at = end;
    }
    return false;
}

// The section is the entry the number counts ("Courtesy Tone 3", not "Remote Base # 2
// Memories" for its memory 2).
bool EndsWithNumber(std::string_view text, int number) {
    size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    return start < text.size() && NamesNumber(text.substr(start), number);
}

std::string IndexText(const SettingRecord& record) { return record.index ? std::to_string(*record.index) : ""; }

std::string AddressText(int address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address & 0xFFFF);
    return text;
}

enum class Change { Changed, Added, Removed };

const char* ChangeWord(Change change) {
    switch (change) {
        case Change::Added: return "added";
        case Change::Removed: return "removed";
        case Change::Changed: break;
    }
    return "changed";
}

std::string SummaryLine(Change change, const SettingRecord* oldRecord, const SettingRecord* newRecord, bool withhold) {
    const SettingRecord& record = newRecord != nullptr ? *newRecord : *oldRecord;
    std::string line = SettingName(record) + ": ";
    if (withhold && record.secret) return line + ChangeWord(change) + " (withheld)\n";
    switch (change) {
        case Change::Added: return line + "added " + ShownText(newRecord->text) + "\n";
        case Change::Removed: return line + "removed " + ShownText(oldRecord->text) + "\n";
        case Change::Changed: break;
    }
    return line + ShownText(oldRecord->text) + " -> " + ShownText(newRecord->text) + "\n";
}

std::string ChangeJsonLine(Change change, const SettingRecord* oldRecord, const SettingRecord* newRecord,
                           bool withhold) {
    JsonLineWriter json;
    json.Text("change", ChangeWord(change));
    json.Place(newRecord != nullptr ? *newRecord : *oldRecord);
    json.Side("old", oldRecord, withhold);
    json.Side("new", newRecord, withhold);
    return json.Finish();
}

constexpr const char* ChangeCsvColumns[] = {
    "change",    "report",   "section",     "index",   "key",       "label",    "secret",      "old_value",
    "old_text", "old_raw", "old_address", "new_value", "new_text", "new_raw", "new_address",
};

void AppendCsvRow(std::string& text, const std::vector<std::string>& fields, char separator) {
    for (size_t index = 0; index < fields.size(); ++index) {
        if (index > 0) text += separator;
        text += CsvField(fields[index], separator);
    }
    text += "\r\n";
}

void AppendSideFields(std::vector<std::string>& fields, const SettingRecord* record, bool withhold) {
    const bool shown = record != nullptr && !(withhold && record->secret);
    fields.push_back(shown ? ValueFieldText(*record) : "");
    fields.push_back(shown ? record->text : "");
    fields.push_back(shown ? record->raw : "");
    fields.push_back(record != nullptr ? AddressText(record->address) : "");
}

std::string ChangeCsvRow(Change change, const SettingRecord* oldRecord, const SettingRecord* newRecord, bool withhold,
                         char separator) {
    const SettingRecord& record = newRecord != nullptr ? *newRecord : *oldRecord;
    std::vector<std::string> fields{ChangeWord(change), record.report, record.section, IndexText(record),
                                    record.key,         record.label,  record.secret ? "true" : "false"};
    AppendSideFields(fields, oldRecord, withhold);
    AppendSideFields(fields, newRecord, withhold);
    std::string row;
    AppendCsvRow(row, fields, separator);
    return row;
}

}  // namespace

std::vector<SettingRecord> AllSettings(HeadlessRun& run) {
    SettingsRecorder recorder(run.image);
    const int askedType = run.questions.answers.remoteBaseType;
    const bool bothTypes = run.image.Expanded() && askedType == 0;
    std::vector<const ReportEntry*> entries, remoteBase;
    for (const ReportEntry& entry : ReportCatalog)
        (bothTypes && entry.run == RemoteBaseReport ? remoteBase : entries).push_back(&entry);
    RecordReports(run, entries, recorder);
    // An owner answers the type question by the radio they have; a comparison cannot
    // know it, so it takes both, as --diff's listings do.
    for (int type : {1, 2}) {
        if (remoteBase.empty()) break;
        run.questions.answers.remoteBaseType = type;
        RecordReports(run, remoteBase, recorder);
    }
    run.questions.answers.remoteBaseType = askedType;

    std::vector<SettingRecord> records;
    records.reserve(recorder.Records().size());
    std::unordered_set<std::string> seen;
    for (const SettingRecord& record : recorder.Records())
        if (seen.insert(IdentityOf(record)).second) records.push_back(record);
    return records;
}

int LoadSettings(const std::string& name, const CommandLine& command, std::vector<SettingRecord>& records,
                 std::ostream& err) {
    HeadlessRun run;
    if (const int status = LoadDump(name, run.image, err); status != exitstatus::Success) return status;
    if (const int status = OpenVocabulary(run.speech, command.executablePath, err); status != exitstatus::Success)
        return status;
    run.questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
    records = AllSettings(run);
    return exitstatus::Success;
}

const SettingRecord& SettingRow::Any() const {
    for (const SettingRecord* record : records)
        if (record != nullptr) return *record;
    static const SettingRecord none;
    return none;
}

std::vector<SettingRow> MatchSettings(const std::vector<const std::vector<SettingRecord>*>& dumps) {
    // Each row is a node that follows another (node 0 stands before every setting); a
    // row found in a later dump only follows the row of that dump's record before it.
    std::vector<SettingRow> rows;
    std::vector<std::vector<size_t>> followers(1);
    std::unordered_map<std::string, size_t> nodeOf;
    for (size_t dump = 0; dump < dumps.size(); ++dump) {
        size_t previous = 0;
        for (const SettingRecord& record : *dumps[dump]) {
            const auto [found, added] = nodeOf.try_emplace(IdentityOf(record), rows.size() + 1);
            if (added) {
                rows.push_back({std::vector<const SettingRecord*>(dumps.size(), nullptr)});
                followers.emplace_back();
                followers[previous].push_back(found->second);
            }
            rows[found->second - 1].records[dump] = &record;
            previous = found->second;
        }
    }
    // Depth first, the followers added last first: a row a later dump added comes just
    // after the row it follows, before the rows the earlier dumps had there.
    std::vector<SettingRow> ordered;
    ordered.reserve(rows.size());
    std::vector<size_t> pending(followers[0].begin(), followers[0].end());
    while (!pending.empty()) {
        const size_t node = pending.back();
        pending.pop_back();
        ordered.push_back(std::move(rows[node - 1]));
        pending.insert(pending.end(), followers[node].begin(), followers[node].end());
    }
    return ordered;
}

bool RowDiffers(const SettingRow& row) {
    const SettingRecord* first = row.records.empty() ? nullptr : row.records.front();
    for (const SettingRecord* record : row.records) {
        if ((record == nullptr) != (first == nullptr)) return true;
        if (record != nullptr && !SameSetting(*first, *record)) return true;
    }
    return false;
}

std::string ReportWords(std::string_view slug) {
    std::string words;
    bool wordStart = true;
    for (const char ch : slug) {
        if (ch == '_') {
            words += ' ';
            wordStart = true;
            continue;
        }
        words += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        wordStart = false;
    }
    return words;
}

std::string SettingName(const SettingRecord& record) {
    std::string name = ReportWords(record.report);
    if (!record.section.empty()) name += ": " + record.section;
    if (record.index && !EndsWithNumber(record.section, *record.index) && !NamesNumber(record.label, *record.index))
        name += " #" + std::to_string(*record.index);
    return name + ": " + (record.label.empty() ? record.key : record.label);
}

std::string ShownText(const std::string& text) { return text.empty() ? "(blank)" : text; }

std::string SettingChanges(const std::vector<SettingRecord>& oldRecords, const std::vector<SettingRecord>& newRecords,
                           const ChangeOptions& options, int& changed) {
    std::string text;
    if (options.form == ChangeForm::Csv) {
        std::vector<std::string> header(std::begin(ChangeCsvColumns), std::end(ChangeCsvColumns));
        AppendCsvRow(text, header, options.csvSeparator);
    }
    changed = 0;
    for (const SettingRow& row : MatchSettings({&oldRecords, &newRecords})) {
        if (!RowDiffers(row)) continue;
        ++changed;
        const SettingRecord* oldRecord = row.records[0];
        const SettingRecord* newRecord = row.records[1];
        const Change change = oldRecord == nullptr ? Change::Added : newRecord == nullptr ? Change::Removed : Change::Changed;
        switch (options.form) {
            case ChangeForm::Summary: text += SummaryLine(change, oldRecord, newRecord, options.withholdSecrets); break;
            case ChangeForm::JsonLines:
                text += ChangeJsonLine(change, oldRecord, newRecord, options.withholdSecrets);
                break;
            case ChangeForm::Csv:
                text += ChangeCsvRow(change, oldRecord, newRecord, options.withholdSecrets, options.csvSeparator);
                break;
        }
    }
    return text;
}

int DiffSettings(const CommandLine& command, std::ostream& out, std::ostream& err) {
    std::vector<SettingRecord> oldRecords, newRecords;
    if (const int status = LoadSettings(command.files[0], command, oldRecords, err); status != exitstatus::Success)
        return status;
    if (const int status = LoadSettings(command.files[1], command, newRecords, err); status != exitstatus::Success)
        return status;
    ChangeOptions options;
    options.form = command.format == ReportFormat::JsonLines ? ChangeForm::JsonLines
                   : command.format == ReportFormat::Csv     ? ChangeForm::Csv
                                                             : ChangeForm::Summary;
    options.csvSeparator = command.csvSeparator;
    // --redact, once the command line has it, sets options.withholdSecrets here.
    int changed = 0;
    out << SettingChanges(oldRecords, newRecords, options, changed);
    return changed == 0 ? exitstatus::Success : exitstatus::Differs;
}

}  // namespace telvaran
