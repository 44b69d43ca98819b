/*
 * Turns settings into workbook rows as they arrive, one at a time, so memory goes to the workbook
 * being built and not to a list of records. The constructor opens the Settings sheet, each Add has
 * the maker build a record and writes it as a row, and Finish adds the Dump sheet and hands back
 * the file. Header and row are built apart and agree only by position, so a column added to one
 * must be added at the same place in the other.
 */
#include "output/SettingsWorkbook.h"

#include <iterator>
#include <span>

#include "tables/Decoders.h"

namespace telvaran {

namespace {

WorkbookCell TextCell(const std::string& text) {
    return text.empty() ? WorkbookCell::Empty() : WorkbookCell::Text(text);
}

WorkbookCellView ValueView(const SettingFields& record) {
    using Cell = WorkbookCellView;
    // Tested before the type, so a withheld record gives an empty cell whatever its value fields
    // hold.
    if (record.withheld) return Cell::Empty();
    switch (record.type) {
        case SettingType::Number: return Cell::Number(record.number);
        case SettingType::Text:
        // A list of numbers goes in as its text, since a cell holds one number at most.
        case SettingType::NumberList: return record.valueText.empty() ? Cell::Empty() : Cell::Text(record.valueText);
        case SettingType::Flag: return Cell::Flag(record.flag);
        case SettingType::Null: break;
    }
    return Cell::Empty();
}

// The columns of CsvHeaderRow, with "withheld" in a redacted run.
std::vector<std::string> SettingsHeader(bool redacted) {
    std::vector<std::string> header{"report", "section", "index", "key", "label", "value", "unit", "text", "address",
                                    "bytes", "raw", "secret"};
    // Last on purpose: AddSettingRow leaves the column out by dropping the final cell.
    if (redacted) header.push_back("withheld");
    return header;
}

// A Settings row of the record, its texts read where they are.
void AddSettingRow(WorkbookWriter& writer, const SettingFields& record, bool redacted) {
    using Cell = WorkbookCellView;
    // A named local, because the row's address cell is a view that is read as late as AddRow.
    const HexWord address(record.address);
    const Cell row[] = {
        Cell::Text(record.report),
        Cell::Text(record.section),
        record.index ? Cell::Number(*record.index) : Cell::Empty(),
        Cell::Text(record.key),
        Cell::Text(record.label),
        ValueView(record),
        Cell::Text(record.unit),
        Cell::Text(record.text),
        Cell::Text(address.View()),
        Cell::Number(record.bytes),
        Cell::Text(record.raw),
        Cell::Flag(record.secret),
        Cell::Flag(record.withheld),
    };
    // The array has 13 cells; a redacted run passes all 13, any other the first 12, matching the
    // header's length.
    writer.AddRow(std::span<const Cell>(row, redacted ? std::size(row) : std::size(row) - 1));
}

// Room for the workbook of a print-all run of an expanded image, taken once: about 512
// bytes a record (a row of the Settings sheet takes about 350 bytes and its new texts some
// 50 more) for room for 6,144 records.
constexpr size_t PrintAllWorkbookBytes = 8192 + 512 * 6 * 1024;

// The header record's facts, a row each: program, dump, rows, expanded, incomplete, redacted.
void AddDumpSheet(WorkbookWriter& writer, const ExportHeader& header, bool redacted) {
    writer.BeginSheet("Dump", std::vector<std::string>{"field", "value"});
    for (const std::vector<WorkbookCell>& row : std::vector<std::vector<WorkbookCell>>{
             {WorkbookCell::Text("program"), WorkbookCell::Text(header.program)},
             {WorkbookCell::Text("dump"), TextCell(WellFormedUtf8(header.dump))},
             {WorkbookCell::Text("rows"), WorkbookCell::Number(header.rows)},
             {WorkbookCell::Text("expanded"), WorkbookCell::Flag(header.expanded)},
             {WorkbookCell::Text("incomplete"), WorkbookCell::Flag(header.incomplete)},
             {WorkbookCell::Text("redacted"), WorkbookCell::Flag(redacted)},
         })
        writer.AddRow(row);
}

}  // namespace

// Goes through ValueView, so the rules for withheld and empty values are kept in one place.
WorkbookCell ValueCell(const SettingFields& record) {
    const WorkbookCellView value = ValueView(record);
    switch (value.kind) {
        case WorkbookCell::Kind::Number: return WorkbookCell::Number(value.number);
        case WorkbookCell::Kind::Text: return WorkbookCell::Text(value.text);
        case WorkbookCell::Kind::Flag: return WorkbookCell::Flag(value.flag);
        case WorkbookCell::Kind::Empty: break;
    }
    return WorkbookCell::Empty();
}

SettingsWorkbookWriter::SettingsWorkbookWriter(const ConfigImage& image, const ExportHeader& header, std::time_t created,
                                               bool redact, const SecretBytes* secretBytes)
    : maker_(image), header_(header), redact_(redact), writer_({"KV-613 settings", created}, PrintAllWorkbookBytes) {
    // Redaction is set before any record can be made, and the same flag picks the header's columns
    // here and the row length in Add.
    maker_.SetRedaction(redact, secretBytes);
    writer_.BeginSheet("Settings", SettingsHeader(redact));
}

// Only the slug is passed on; the sheet has no column for the letter or title.
void SettingsWorkbookWriter::BeginReport(std::string_view slug, char, std::string_view) { maker_.BeginReport(slug); }

void SettingsWorkbookWriter::Add(const SettingPlace& place, const Setting& setting) {
    // The record lives until this statement ends, long enough for the cells that view its texts.
    AddSettingRow(writer_, maker_.Make(place, setting), redact_);
}

WorkbookFile SettingsWorkbookWriter::Finish() {
    // Uses the header copied at construction, so later changes to the caller's own do not show
    // here.
    AddDumpSheet(writer_, header_, redact_);
    return writer_.Finish();
}

}  // namespace telvaran
