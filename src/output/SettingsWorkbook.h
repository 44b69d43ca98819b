#pragma once
// The settings of a run as a spreadsheet workbook: a Settings sheet with a row per
// setting and the columns of the CSV form, each cell typed (the value a number, a text or
// a flag; the unit in its own column; codes, addresses and raw bytes as text), and a
// Dump sheet naming what they were read from. Secrets are withheld where the records
// are made (SettingFieldMaker), so this form, as every other, has nothing to leak.
#include <ctime>
#include <string>
#include <vector>

#include "output/SettingsExport.h"
#include "output/Workbook.h"

namespace telvaran {

// A record's typed value as a cell: empty where it has none or is withheld.
WorkbookCell ValueCell(const SettingFields& record);

// The workbook of one dump's run, made as the reports hand their settings over: each a
// row of the Settings sheet at once (the columns of CsvHeaderRow, with "withheld" in a
// redacted run), no record kept. Finish() adds the Dump sheet.
class SettingsWorkbookWriter : public SettingsSink {
public:
    // redact: secrets are withheld; secretBytes: the bytes masked in the other records' raw.
    SettingsWorkbookWriter(const ConfigImage& image, const ExportHeader& header, std::time_t created, bool redact = false,
                           const SecretBytes* secretBytes = nullptr);
    void BeginReport(std::string_view slug, char letter, std::string_view title) override;
    void Add(const SettingPlace& place, const Setting& setting) override;
    WorkbookFile Finish();

private:
    SettingFieldMaker maker_;
    ExportHeader header_;
    bool redact_;
    WorkbookWriter writer_;
};

}  // namespace telvaran
