#pragma once
// The small interactive services every part uses.
#include <string>
#include <string_view>

#include "platform/Console.h"

namespace telvaran {

struct App;

// Waits for a key and stores it in LastKey; keeps the status-row clock current while
// ClockShown. AbortRequested is true on return exactly when the key was ESC.
void WaitForKey(App& app);
// "PRESS ANY KEY TO CONTINUE" on row 25 in the bar colours; does not wait.
void PressAnyKey(App& app);
void ErrorTone(App& app);
void SetCursorVisible(App& app, bool visible);
// Edits a fixed-width field in place at the cursor; the field's length is its width.
std::string LineEditor(App& app, std::string_view field, bool upperCase, bool digitsOnly);
// "ERROR OCCURRED: " and the code on row 12, then a key; the caller starts a new menu round.
// The reason, when given, is one or two lines ('\n' between them) shown plainly from row 14:
// what failed and what to do, each from the code's column and wrapped at the right edge.
void GeneralErrorReport(App& app, int code, std::string_view reason = {});
// Writes text at a place in the given colours, then sets the normal colours again.
void WriteInColors(App& app, TextAttr colors, int row, int column, std::string_view text);
// A text and its place on the screen.
struct PlacedText {
    int row;
    int column;
    std::string_view text;
};
// A notice alone on a cleared screen: its line blinking, the key prompt beneath it in the
// normal colours, then a key wait without the clock.
void ShowNoticeScreen(App& app, PlacedText notice, PlacedText keyPrompt);
// True once a termination signal arrived: prompts stop asking and the program leaves.
bool Terminating(const App& app);

}  // namespace telvaran
