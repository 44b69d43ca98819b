#pragma once
// The shell's routines on the parts of a whole program state, for the end-to-end tests
// that build one.
#include <string>

#include "shell/App.h"
#include "shell/LoadDialogue.h"
#include "shell/Splash.h"

namespace telvaran {

inline void ShowSplash(App& app) { ShowSplash(app.terminal, app.settings.splashPauseMs); }
inline void DrawProgressBar(App& app, int row, int column, int width, bool framed) {
    app.terminal.Progress().Draw(row, column, width, framed);
}
inline void ProgressStep(App& app, long total, long current) { app.terminal.Progress().Step(total, current); }
inline LoadOutcome LoadImage(App& app, const std::string& givenName = "") {
    return LoadImage(app.terminal, app.dump, app.speech, givenName);
}

}  // namespace telvaran
