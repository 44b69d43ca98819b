#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void TimersReport(App& app) {
    BeginReport(app, "TimersReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
