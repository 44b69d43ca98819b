#include "shell/Services.h"

#include <cctype>

#include "shell/App.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {
constexpr int kClockPollMs = 200;
}

// A signal not yet seen by a wait counts too, so loops without waits (print-all to the
// printer) stop as soon as it arrives.
bool Terminating(const App& app) { return app.shell.TerminationSignal != 0 || app.console.pendingSignal() != 0; }

void WaitForKey(App& app) {
    Console& console = app.console;
    app.shell.AbortRequested = false;
    std::string shownTime = console.timeText();
    const CursorPos cursor = console.cursor();
    while (true) {
        if (int signal = console.pendingSignal(); signal != 0 || Terminating(app)) {
            if (signal != 0) app.shell.TerminationSignal = signal;
            // Every prompt treats this like ESC and gives up; the shell then leaves.
            app.shell.LastKey = std::string(1, keys::Escape);
            app.shell.AbortRequested = true;
            return;
        }
        console.present();
        if (auto key = console.readKey(kClockPollMs)) {
            app.shell.LastKey = *key;
            app.shell.AbortRequested = !key->empty() && (*key)[0] == keys::Escape;
            return;
        }
        if (app.shell.ClockShown) {
            const std::string now = console.timeText();
            if (now != shownTime) {
                shownTime = now;
                console.setAttr(app.scheme.StatusColors());
                console.writeAt(25, 67, now);
                console.setAttr(app.scheme.NormalColors());
                console.setCursor(cursor.row, cursor.column);
            }
        }
    }
}

void PressAnyKey(App& app) {
    app.console.setAttr(app.scheme.BarColors());
    app.console.writeAt(25, 28, "PRESS ANY KEY TO CONTINUE");
    app.console.setAttr(app.scheme.NormalColors());
}

void ErrorTone(App& app) { app.console.errorTone(); }

void SetCursorVisible(App& app, bool visible) { app.console.setCursorVisible(visible); }

void GeneralErrorReport(App& app, int code) {
    app.console.setAttr(app.scheme.BarColors());
    app.console.writeAt(12, 20, "ERROR OCCURRED: " + NumberText(static_cast<float>(code)));
    app.console.setAttr(app.scheme.NormalColors());
    app.shell.ClockShown = false;
    WaitForKey(app);
}

}  // namespace telvaran
