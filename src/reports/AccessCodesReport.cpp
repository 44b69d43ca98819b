// Menu k, "Individual User Access Codes": the enabled three-digit codes 200 to 999, the
// codes that call-sign messages carry.
#include "reports/PrefixTableScan.h"
#include "reports/Reports.h"

namespace telvaran {

namespace {
constexpr int AccessCodeTableStart = 0x0F9C;
constexpr int AccessCodeTableBytes = 100;
// Which codes are enabled is the secret: withheld, the table is counted.
constexpr SecretList AccessCodeList{.key = "user_access_codes",
                                    .label = "User Access Codes",
                                    .address = AccessCodeTableStart,
                                    .bytes = AccessCodeTableBytes};
}

void AccessCodesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    // The screen page header keeps row 24, where the progress bar runs.
    writer.KeepPromptRow(true);
    writer.BeginReport(CatalogTitle(AccessCodesReport), 1, 0, 2);
    report.questions.ClearReportScreen();

    writer.EmitLine("");
    // The bar runs on the screen whatever the destination. Each enabled code is a
    // setting, its code the index, and an entry of the list a redacted run counts.
    LineText line;
    writer.EmitLine(ScanPrefixTable(report,
                                    {.tableStart = AccessCodeTableStart,
                                     .listedBit = '1',
                                     .barOnAnyDestination = true,
                                     .numberLabel = "User Access Code",
                                     .secret = true,
                                     .list = &AccessCodeList},
                                    line));
    writer.EndReport();

    writer.KeepPromptRow(false);
}

}  // namespace telvaran
