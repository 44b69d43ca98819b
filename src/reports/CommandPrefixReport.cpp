#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void CommandPrefixReport(App& app) {
    BeginReport(app, "CommandPrefixReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
