#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void MacroSetReport(App& app) {
    BeginReport(app, "MacroSetReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
