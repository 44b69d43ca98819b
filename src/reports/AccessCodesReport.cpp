#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void AccessCodesReport(App& app) {
    BeginReport(app, "AccessCodesReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
