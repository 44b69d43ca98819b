#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void PatchUtilitiesReport(App& app) {
    BeginReport(app, "PatchUtilitiesReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
