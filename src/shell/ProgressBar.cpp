#include "shell/ProgressBar.h"

#include "shell/App.h"

namespace telvaran {

void DrawProgressBar(App& app, int row, int column, int width, bool framed) {
    app.terminal.Progress().Draw(row, column, width, framed);
}

void ProgressStep(App& app, long total, long current) { app.terminal.Progress().Step(total, current); }

}  // namespace telvaran
