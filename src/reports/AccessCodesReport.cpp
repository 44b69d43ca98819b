// Menu k, "Individual User Access Codes": the enabled three-digit codes 200 to 999, the
// codes that call-sign messages carry.
#include "reports/PrefixTableScan.h"
#include "reports/Reports.h"

namespace telvaran {

namespace {
constexpr int AccessCodeTableStart = 0x0F9C;
}

void AccessCodesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    // The screen page header keeps row 24, where the progress bar runs.
    writer.KeepPromptRow(true);
    writer.BeginReport(CatalogTitle(AccessCodesReport), 1, 0, 2);
    report.questions.ClearReportScreen();

    writer.EmitLine("");
    // The bar runs on the screen whatever the destination. The enabled codes are one
    // setting, which a redacted run withholds and counts.
    ScanPrefixTable(report, {.tableStart = AccessCodeTableStart,
                             .listedBit = '1',
                             .barOnAnyDestination = true,
                             .listLabel = "User Access Codes",
                             .secret = true});
    writer.EndReport();

    writer.KeepPromptRow(false);
}

void AccessCodesFields(FieldDictionary& fields) {
    fields.Add({.key = "user_access_codes", .label = "User Access Codes", .type = SettingType::NumberList, .secret = true});
}

}  // namespace telvaran
