#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void MeterFacesReport(App& app) {
    BeginReport(app, "MeterFacesReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
