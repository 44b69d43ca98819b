#pragma once
// The program state's way to the terminal, for the routines that still take the App.
#include <string>
#include <string_view>

#include "shell/Terminal.h"

namespace telvaran {

struct App;

// Waits for a key and stores it in LastKey; keeps the status-row clock current while
// ClockShown. AbortRequested is true on return exactly when the key was ESC.
void WaitForKey(App& app);
// "PRESS ANY KEY TO CONTINUE" on row 25 in the bar colours; does not wait.
void PressAnyKey(App& app);
void ErrorTone(App& app);
void SetCursorVisible(App& app, bool visible);
// Edits a fixed-width field in place at the cursor; AbortRequested tells whether ESC left it.
std::string LineEditor(App& app, std::string_view field, bool upperCase, bool digitsOnly);
// The terminal's error report, then a key without the clock.
void GeneralErrorReport(App& app, int code, std::string_view reason = {});
// Writes text at a place in the given colours, then sets the normal colours again.
void WriteInColors(App& app, TextAttr colors, int row, int column, std::string_view text);
// The terminal's notice screen; the clock is off after it.
void ShowNoticeScreen(App& app, PlacedText notice, PlacedText keyPrompt);
// True once a termination signal arrived: prompts stop asking and the program leaves.
bool Terminating(const App& app);

}  // namespace telvaran
