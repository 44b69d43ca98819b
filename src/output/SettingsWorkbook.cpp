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
    if (record.withheld) return Cell::Empty();
    switch (record.type) {
        case SettingType::Number: return Cell::Number(record.number);
        case SettingType::Text:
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
    if (redacted) header.push_back("withheld");
    return header;
}

// A Settings row of the record, its texts read where they are.
void AddSettingRow(WorkbookWriter& writer, const SettingFields& record, bool redacted) {
    using Cell = WorkbookCellView;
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
    writer.AddRow(std::span<const Cell>(row, redacted ? std::size(row) : std::size(row) - 1));
}

// Room for the workbook, about 512 bytes a record (a row of the Settings sheet takes
// about 350 bytes and its new texts some 50 more), taken once.
constexpr size_t WorkbookBytesFor(size_t records) { return 8192 + 512 * records; }

void AddDumpSheet(WorkbookWriter& writer, const ExportHeader& header, bool redacted) {
    const WorkbookSheet dump = DumpSheet(header, redacted);
    writer.BeginSheet(dump.name, dump.header);
    for (const auto& row : dump.rows) writer.AddRow(row);
}

}  // namespace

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

void AddSettingsSheet(WorkbookWriter& writer, const std::vector<SettingRecord>& records, bool redacted) {
    writer.BeginSheet("Settings", SettingsHeader(redacted));
    for (const SettingRecord& record : records) AddSettingRow(writer, record, redacted);
}

WorkbookSheet DumpSheet(const ExportHeader& header, bool redacted) {
    return {"Dump",
            {"field", "value"},
            {
                {WorkbookCell::Text("program"), WorkbookCell::Text(header.program)},
                {WorkbookCell::Text("dump"), TextCell(WellFormedUtf8(header.dump))},
                {WorkbookCell::Text("rows"), WorkbookCell::Number(header.rows)},
                {WorkbookCell::Text("expanded"), WorkbookCell::Flag(header.expanded)},
                {WorkbookCell::Text("incomplete"), WorkbookCell::Flag(header.incomplete)},
                {WorkbookCell::Text("redacted"), WorkbookCell::Flag(redacted)},
            }};
}

WorkbookFile SettingsWorkbook(const ExportHeader& header, const std::vector<SettingRecord>& records, bool redacted,
                              std::time_t created) {
    WorkbookWriter writer({"KV-613 settings", created}, WorkbookBytesFor(records.size()));
    AddSettingsSheet(writer, records, redacted);
    AddDumpSheet(writer, header, redacted);
    return writer.Finish();
}

SettingsWorkbookWriter::SettingsWorkbookWriter(const ConfigImage& image, const ExportHeader& header, std::time_t created,
                                               bool redact, const SecretBytes* secretBytes)
    // Room for a print-all run of an expanded image.
    : maker_(image), header_(header), redact_(redact), writer_({"KV-613 settings", created}, WorkbookBytesFor(6 * 1024)) {
    maker_.SetRedaction(redact, secretBytes);
    writer_.BeginSheet("Settings", SettingsHeader(redact));
}

void SettingsWorkbookWriter::BeginReport(std::string_view slug, char, std::string_view) { maker_.BeginReport(slug); }

void SettingsWorkbookWriter::Add(const SettingPlace& place, const Setting& setting) {
    AddSettingRow(writer_, maker_.Make(place, setting), redact_);
}

WorkbookFile SettingsWorkbookWriter::Finish() {
    AddDumpSheet(writer_, header_, redact_);
    return writer_.Finish();
}

}  // namespace telvaran
