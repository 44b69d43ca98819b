#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void CourtesyTonesReport(App& app) {
    BeginReport(app, "CourtesyTonesReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
