/*
 * Forwards calls from routines holding the App to its terminal and stores the outcome of waits and
 * edits in the shell state. A key wait sets both LastKey and AbortRequested, while a field edit
 * sets only AbortRequested.
 */
#include "shell/Services.h"

#include "shell/App.h"

namespace telvaran {

namespace {
Clock ClockOf(const App& app) { return app.shell.ClockShown ? Clock::Shown : Clock::Hidden; }
}  // namespace

bool Terminating(const App& app) { return app.terminal.Terminating(); }

void WaitForKey(App& app) {
    const Key key = app.terminal.WaitForKey(ClockOf(app));
    app.shell.LastKey = key.text;
    // Also true when a termination ended the wait, since that comes back as ESC.
    app.shell.AbortRequested = key.escape;
}

void PressAnyKey(App& app) { app.terminal.PressAnyKey(); }

void ErrorTone(App& app) { app.terminal.ErrorTone(); }

void SetCursorVisible(App& app, bool visible) { app.terminal.SetCursorVisible(visible); }

void WriteInColors(App& app, TextAttr colors, int row, int column, std::string_view text) {
    app.terminal.WriteInColors(colors, row, column, text);
}

std::string LineEditor(App& app, std::string_view field, bool upperCase, bool digitsOnly) {
    Field edited = app.terminal.EditField(field, upperCase, digitsOnly, ClockOf(app));
    app.shell.AbortRequested = edited.Left();
    // The text is a member, so a plain return would copy it.
    return std::move(edited.text);
}

void ShowNoticeScreen(App& app, PlacedText notice, PlacedText keyPrompt) {
    // Keeps later waits from writing the time over this screen.
    app.shell.ClockShown = false;
    const Key key = app.terminal.ShowNotice(notice, keyPrompt);
    app.shell.LastKey = key.text;
    app.shell.AbortRequested = key.escape;
}

void GeneralErrorReport(App& app, int code, std::string_view reason) {
    app.shell.ClockShown = false;
    const Key key = app.terminal.GeneralErrorReport(code, reason);
    app.shell.LastKey = key.text;
    app.shell.AbortRequested = key.escape;
}

}  // namespace telvaran
