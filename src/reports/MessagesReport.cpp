#include "reports/Reports.h"
#include "shell/App.h"

namespace telvaran {

void MessagesReport(App& app) {
    BeginReport(app, "MessagesReport", 1, 0, 0);  // placeholder until the report is built
    EndReport(app);
}

}  // namespace telvaran
