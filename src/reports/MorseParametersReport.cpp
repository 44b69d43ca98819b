#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void MorseParametersReport(App& app) {
    BeginReport(app, "MorseParametersReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
