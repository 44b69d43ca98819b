#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void MiscMappingReport(App& app) {
    BeginReport(app, "MiscMappingReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
