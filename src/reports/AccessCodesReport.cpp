// The "Individual User Access Codes" report: the enabled three-digit codes 200 to 999,
// the codes that call-sign messages carry.
#include "output/ReportWriter.h"
#include "reports/PrefixTableScan.h"
#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

namespace {
constexpr int AccessCodeTableStart = 0x0F9C;
}

void AccessCodesReport(App& app) {
    // The screen page header keeps row 24, where the progress bar runs.
    app.writer.KeepPromptRow = true;
    BeginReport(app, "Individual User Access Codes", 1, 0, 2);
    app.console.setAttr(app.scheme.NormalColors());
    app.console.clear();

    EmitLine(app, "");
    // The bar runs on the screen whatever the destination.
    EmitLine(app, ScanPrefixTable(app, {AccessCodeTableStart, '1', true, 0}));
    EndReport(app);

    app.writer.KeepPromptRow = false;
}

}  // namespace telvaran
