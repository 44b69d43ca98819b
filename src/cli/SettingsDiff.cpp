#include "cli/SettingsDiff.h"

#include <cctype>
#include <ostream>

#include "cli/CommandLine.h"
#include "cli/DumpLoading.h"
#include "cli/HeadlessRun.h"
#include "cli/SettingJson.h"
#include "cli/SettingsRun.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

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

std::string AddressText(int address) { return HexWord(address).Text(); }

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
    return ImageSettings(run.dump.image, run.speech, run.questions.answers);
}

int LoadSettings(const std::string& name, const CommandLine& command, std::vector<SettingRecord>& records,
                 std::ostream& err) {
    HeadlessRun run;
    if (const int status = LoadDump(name, run.dump, err); status != exitstatus::Success) return status;
    if (const int status = OpenVocabulary(run.speech, command.executablePath, err); status != exitstatus::Success)
        return status;
    run.questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
    records = AllSettings(run);
    return exitstatus::Success;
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
    options.withholdSecrets = command.redact;
    int changed = 0;
    out << SettingChanges(oldRecords, newRecords, options, changed);
    return changed == 0 ? exitstatus::Success : exitstatus::Differs;
}

}  // namespace telvaran
