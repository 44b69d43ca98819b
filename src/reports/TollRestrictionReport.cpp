#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void TollRestrictionReport(App& app) {
    BeginReport(app, "TollRestrictionReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
