#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void SchedulerReport(App& app) {
    BeginReport(app, "SchedulerReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
