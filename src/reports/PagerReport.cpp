#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void PagerReport(App& app) {
    BeginReport(app, "PagerReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
