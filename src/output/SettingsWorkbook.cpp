#include "output/SettingsWorkbook.h"

#include <iterator>
#include <span>

namespace telvaran {

namespace {

// An address as four hexadecimal digits, as the CSV form has it.
struct AddressText {
    explicit AddressText(int address) {
        static constexpr char Hex[] = "0123456789ABCDEF";
        for (int digit = 0; digit < 4; ++digit) text[digit] = Hex[(address >> (12 - 4 * digit)) & 0xF];
    }
    std::string_view View() const { return {text, 4}; }
    char text[4];
};

WorkbookCell TextCell(const std::string& text) {
    return text.empty() ? WorkbookCell::Empty() : WorkbookCell::Text(text);
}

WorkbookCellView ValueView(const SettingRecord& record) {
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

}  // namespace

WorkbookCell ValueCell(const SettingRecord& record) {
    const WorkbookCellView value = ValueView(record);
    switch (value.kind) {
        case WorkbookCell::Kind::Number: return WorkbookCell::Number(value.number);
        case WorkbookCell::Kind::Text: return WorkbookCell::Text(value.text);
        case WorkbookCell::Kind::Flag: return WorkbookCell::Flag(value.flag);
        case WorkbookCell::Kind::Empty: break;
    }
    return WorkbookCell::Empty();
}

// The Settings sheet's rows handed to the writer one at a time, the records' texts read
// where they are.
void AddSettingsSheet(WorkbookWriter& writer, const std::vector<SettingRecord>& records, bool redacted) {
    using Cell = WorkbookCellView;
    writer.BeginSheet("Settings", SettingsHeader(redacted));
    for (const SettingRecord& record : records) {
        const AddressText address(record.address);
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
    // A row of the Settings sheet takes about 350 bytes and its new texts some 50 more.
    constexpr size_t BytesPerRecord = 512;
    WorkbookWriter writer({"KV-613 settings", created}, 8192 + BytesPerRecord * records.size());
    AddSettingsSheet(writer, records, redacted);
    const WorkbookSheet dump = DumpSheet(header, redacted);
    writer.BeginSheet(dump.name, dump.header);
    for (const auto& row : dump.rows) writer.AddRow(row);
    return writer.Finish();
}

}  // namespace telvaran
