#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void AutodialReport(App& app) {
    BeginReport(app, "AutodialReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
