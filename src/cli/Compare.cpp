#include "cli/Compare.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "cli/DumpLoading.h"
#include "cli/Options.h"
#include "cli/SettingsDiff.h"
#include "output/SettingsExport.h"
#include "reports/SettingsChanges.h"
#include "tables/SpeechVocabulary.h"
#include "cli/SourceDate.h"
#include "output/SettingsWorkbook.h"
#include "output/Workbook.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// What a column shows for one dump: in the table a mark for no setting, a withheld one
// ("(withheld)", "(11 codes, withheld)") or a blank text; in CSV the text, the same words
// for a withheld one (a redacted run's "withheld" column tells them from a text), or an
// empty field.
std::string CellText(const SettingRecord* record, bool csv) {
    if (record == nullptr) return csv ? "" : "-";
    if (record->withheld) return ShownText(*record);
    return csv ? record->text : ShownText(record->text);
}

// The table's columns are two blanks apart, each as wide as its widest cell; the last is
// not filled out. Widths grows to hold the cells.
void MeasureColumns(const std::vector<std::string>& cells, std::vector<size_t>& widths) {
    if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
    for (size_t column = 0; column < cells.size(); ++column)
        widths[column] = std::max(widths[column], CellWidth(cells[column]));
}

void AppendTableLine(std::string& text, const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    for (size_t column = 0; column < cells.size(); ++column) {
        text += cells[column];
        if (column + 1 < cells.size()) text.append(widths[column] - CellWidth(cells[column]) + 2, ' ');
    }
    text += "\n";
}

// A row of the table: the setting's name, then each dump's cell.
std::vector<std::string> TableCells(const SettingRow& row) {
    std::vector<std::string> cells{SettingName(row.Any())};
    for (const SettingRecord* side : row.records) cells.push_back(CellText(side, false));
    return cells;
}

// What a dump's column of the sheet holds: its typed value, the page's words where it
// has none ("not programmed" and "erased" differ too), nothing for no setting or a
// withheld one.
WorkbookCell SiteCell(const SettingRecord* record) {
    if (record == nullptr || record->withheld) return WorkbookCell::Empty();
    if (record->type == SettingType::Null)
        return record->text.empty() ? WorkbookCell::Empty() : WorkbookCell::Text(record->text);
    return ValueCell(*record);
}

// The unit of a row's values: the first dump's that has one (a dump whose value is none
// may have none).
std::string RowUnit(const SettingRow& row) {
    for (const SettingRecord* record : row.records)
        if (record != nullptr && !record->unit.empty()) return record->unit;
    return "";
}

// The value as a compare CSV column holds it: empty for no setting or a withheld one.
std::string CsvValue(const SettingRecord* record) {
    if (record == nullptr || record->withheld) return "";
    return ValueFieldText(*record);
}

// Loads the named dump as every mode does and adds its settings to the matcher, of the
// reports of --report, the reports' questions answered by the command's options; an exit
// status other than exitstatus::Success (said on err) when it does not load.
int FoldDump(const std::string& name, const CommandLine& command, SettingsMatcher& matcher, bool& expanded,
             std::ostream& err) {
    LoadedDump dump;
    if (const int status = LoadDump(name, dump, err); status != exitstatus::Success) return status;
    SpeechVocabulary speech;
    if (const int status = OpenVocabulary(speech, command.executablePath, err); status != exitstatus::Success)
        return status;
    matcher.AddImage(dump.image, speech, {command.macroSet, command.toll, command.remoteBaseType}, command.redact,
                     command.letters);
    expanded = dump.image.Expanded();
    return exitstatus::Success;
}

}  // namespace

std::vector<std::string> DumpColumnNames(const std::vector<std::string>& paths) {
    namespace fs = std::filesystem;
    std::vector<fs::path> normal;
    for (const std::string& path : paths) normal.push_back(fs::path(path).lexically_normal());
    const bool sameFileNames = std::all_of(normal.begin(), normal.end(), [&](const fs::path& path) {
        return path.filename() == normal.front().filename();
    });
    if (!sameFileNames || paths.size() < 2) return paths;

    std::vector<std::vector<fs::path>> folders;
    for (const fs::path& path : normal) {
        const fs::path folder = path.parent_path();
        folders.emplace_back(folder.begin(), folder.end());
    }
    // The folders they all begin with, as long as each keeps one of its own.
    size_t shared = 0;
    for (;; ++shared) {
        const bool allShare = std::all_of(folders.begin(), folders.end(), [&](const std::vector<fs::path>& parts) {
            return parts.size() > shared + 1 && parts[shared] == folders.front()[shared];
        });
        if (!allShare) break;
    }
    std::vector<std::string> names;
    for (const auto& parts : folders) {
        fs::path name;
        for (size_t part = shared; part < parts.size(); ++part) name /= parts[part];
        names.push_back(name.empty() ? "." : name.string());
    }
    // Two paths may not share a name; one path given twice keeps its one name.
    if (std::set<std::string>(names.begin(), names.end()).size() != std::set<std::string>(paths.begin(), paths.end()).size())
        return paths;
    return names;
}

std::vector<std::string> UniqueColumnNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names = DumpColumnNames(paths);
    std::set<std::string> taken;
    for (std::string& name : names) {
        if (taken.insert(name).second) continue;
        // A name a later column would have twice gets the next free number.
        for (int count = 2;; ++count) {
            std::string numbered = name + " (" + std::to_string(count) + ")";
            if (taken.insert(numbered).second) {
                name = std::move(numbered);
                break;
            }
        }
    }
    return names;
}

int CompareDumps(const CommandLine& command, std::ostream& out, std::ostream& err) {
    // A dump that does not load is said on err and left out; the others are still
    // compared, and the run ends with the worst status. Each is folded into the rows as
    // it loads, so that no dump's records are kept.
    SettingsMatcher matcher;
    std::vector<bool> expanded;
    std::vector<std::string> loaded;
    int worst = exitstatus::Success;
    for (const std::string& file : command.files) {
        bool isExpanded = false;
        if (const int status = FoldDump(file, command, matcher, isExpanded, err); status != exitstatus::Success) {
            worst = std::max(worst, status);
            continue;
        }
        expanded.push_back(isExpanded);
        loaded.push_back(file);
    }
    if (loaded.size() < 2) return worst;
    // The data forms are UTF-8, and a record's keys are unique; the table shows a name as
    // every mode's text does.
    std::vector<std::string> names = UniqueColumnNames(loaded);
    for (std::string& name : names)
        name = command.format == ReportFormat::Text ? WithoutControlCharacters(name) : WellFormedUtf8(name);

    bool anyDiffers = false;
    std::string text;
    // The text and the table's lines go out as they grow, so that a long comparison is
    // never held whole.
    const auto sendSome = [&text, &out] {
        if (text.size() < 64 * 1024) return;
        out << text;
        text.clear();
    };
    // The table's rows, written once its columns' widths are known.
    std::vector<size_t> tableRows;
    std::vector<std::string> tableHeader;
    std::vector<size_t> widths;
    WorkbookSheet sheet{"Sites", {"report", "section", "index", "key", "label", "unit"}, {}};
    sheet.header.insert(sheet.header.end(), names.begin(), names.end());
    if (command.redact) sheet.header.push_back("withheld");
    if (command.format == ReportFormat::Csv) {
        // Each dump's text as the page shows it, then its typed value to sort by.
        std::vector<std::string> header{"report", "section", "index", "key", "label", "unit"};
        if (command.redact) header.push_back("withheld");
        for (const std::string& name : names) {
            header.push_back(name);
            header.push_back(name + "_value");
        }
        text += CsvLine(header, command.csvSeparator);
    } else if (command.format == ReportFormat::Text) {
        tableHeader = {"Setting"};
        tableHeader.insert(tableHeader.end(), names.begin(), names.end());
        MeasureColumns(tableHeader, widths);
    }
    // The table leaves out the settings only some dumps have (most often those only an
    // expanded memory holds), counted in a line of their own; the data forms keep them.
    const bool countPartial = command.format == ReportFormat::Text && !command.all;
    size_t partial = 0;
    bool partialAreExpandedOnes = true;
    for (const size_t number : matcher.RowsInOrder()) {
        const bool differs = matcher.Differs(number);
        anyDiffers = anyDiffers || differs;
        if (!differs && !command.all) continue;
        const SettingRow row = matcher.Row(number);
        if (countPartial && std::count(row.records.begin(), row.records.end(), nullptr) > 0) {
            ++partial;
            for (size_t dump = 0; dump < expanded.size(); ++dump)
                if ((row.records[dump] != nullptr) != expanded[dump]) partialAreExpandedOnes = false;
            continue;
        }
        const SettingRecord& record = row.Any();
        if (command.format == ReportFormat::JsonLines) {
            JsonLineWriter json;
            json.Place(record);
            json.BeginObject("dumps");
            for (size_t dump = 0; dump < names.size(); ++dump) json.Side(names[dump], row.records[dump]);
            json.EndObject();
            text += json.Finish();
            sendSome();
            continue;
        }
        if (command.format == ReportFormat::Xlsx) {
            std::vector<WorkbookCell> cells{WorkbookCell::Text(record.report), WorkbookCell::Text(record.section),
                                            record.index ? WorkbookCell::Number(*record.index) : WorkbookCell::Empty(),
                                            WorkbookCell::Text(record.key), WorkbookCell::Text(record.label),
                                            WorkbookCell::Text(RowUnit(row))};
            for (const SettingRecord* side : row.records) cells.push_back(SiteCell(side));
            if (command.redact) cells.push_back(WorkbookCell::Flag(record.withheld));
            sheet.rows.push_back(std::move(cells));
            continue;
        }
        if (command.format == ReportFormat::Csv) {
            std::vector<std::string> fields{record.report, record.section, record.index ? std::to_string(*record.index) : "",
                                            record.key,    record.label,   RowUnit(row)};
            if (command.redact) fields.push_back(record.withheld ? "true" : "false");
            for (const SettingRecord* side : row.records) {
                fields.push_back(CellText(side, true));
                fields.push_back(CsvValue(side));
            }
            text += CsvLine(fields, command.csvSeparator);
            sendSome();
            continue;
        }
        MeasureColumns(TableCells(row), widths);
        tableRows.push_back(number);
    }
    if (command.format == ReportFormat::Xlsx) {
        // A workbook always: a sheet of its header row alone still opens as one.
        const WorkbookFile workbook = WriteWorkbook({sheet}, {"KV-613 settings compared", DocumentDate()});
        if (!workbook.error.empty()) {
            err << "telvaran: workbook: " << workbook.error << "\n";
            return exitstatus::OutputFailed;
        }
        text = workbook.bytes;
    }
    // A table of nothing but its header says nothing; the exit status says it.
    if (!tableRows.empty()) {
        AppendTableLine(text, tableHeader, widths);
        for (const size_t number : tableRows) {
            AppendTableLine(text, TableCells(matcher.Row(number)), widths);
            sendSome();
        }
    }
    if (partial > 0)
        text += std::to_string(partial) + (partial == 1 ? " setting" : " settings") +
                (partialAreExpandedOnes ? " only in expanded dumps" : " only in some of the dumps") + "; --all shows them\n";
    out << text;
    return std::max(worst, anyDiffers ? exitstatus::Differs : exitstatus::Success);
}

}  // namespace telvaran
