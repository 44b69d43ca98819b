#include "output/SettingsWorkbook.h"

#include <cstdio>

namespace telvaran {

namespace {

std::string AddressText(int address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address & 0xFFFF);
    return text;
}

WorkbookCell TextCell(const std::string& text) {
    return text.empty() ? WorkbookCell::Empty() : WorkbookCell::Text(text);
}

}  // namespace

WorkbookCell ValueCell(const SettingRecord& record) {
    if (record.withheld) return WorkbookCell::Empty();
    switch (record.type) {
        case SettingType::Number: return WorkbookCell::Number(record.number);
        case SettingType::Text:
        case SettingType::NumberList: return TextCell(record.valueText);
        case SettingType::Flag: return WorkbookCell::Flag(record.flag);
        case SettingType::Null: break;
    }
    return WorkbookCell::Empty();
}

WorkbookSheet SettingsSheet(const std::vector<SettingRecord>& records, bool redacted) {
    WorkbookSheet sheet{"Settings",
                        {"report", "section", "index", "key", "label", "value", "unit", "text", "address", "bytes", "raw",
                         "secret"},
                        {}};
    if (redacted) sheet.header.push_back("withheld");
    sheet.rows.reserve(records.size());
    for (const SettingRecord& record : records) {
        std::vector<WorkbookCell> row{
            TextCell(record.report),
            TextCell(record.section),
            record.index ? WorkbookCell::Number(*record.index) : WorkbookCell::Empty(),
            TextCell(record.key),
            TextCell(record.label),
            ValueCell(record),
            TextCell(record.unit),
            TextCell(record.text),
            WorkbookCell::Text(AddressText(record.address)),
            WorkbookCell::Number(record.bytes),
            TextCell(record.raw),
            WorkbookCell::Flag(record.secret),
        };
        if (redacted) row.push_back(WorkbookCell::Flag(record.withheld));
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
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
    return WriteWorkbook({SettingsSheet(records, redacted), DumpSheet(header, redacted)},
                         {"KV-613 settings", created});
}

}  // namespace telvaran
