#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void RemoteBaseReport(App& app) {
    BeginReport(app, "RemoteBaseReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
