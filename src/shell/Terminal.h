#pragma once
// The shell's screen and keyboard: the console in the run's screen scheme, with the
// waits and edits as functions that return what they read. It knows nothing of the
// program around it; what a routine needs beyond it (the image, the writer, the
// settings) it takes as well.
#include <string>
#include <string_view>

#include "platform/Console.h"
#include "shell/ProgressBar.h"
#include "shell/ScreenScheme.h"

namespace telvaran {

// Whether a wait keeps the status row's clock current (the menu's fields do).
enum class Clock { Hidden, Shown };

// A key as a wait returned it. A termination that arrived meanwhile comes as ESC, so
// every prompt gives up on it as it would on ESC; ending tells the two apart.
struct Key {
    std::string text;     // one character, or two for an extended key
    bool escape = false;  // ESC, or the program is ending
    bool ending = false;  // a termination signal (or the end of a test's key script)

    bool Is(char code) const { return text.size() == 1 && text[0] == code; }
};

// How an edited field was left: ENTER, or ESC (a termination leaves it the same way).
enum class FieldExit { Enter, Escape };

struct Field {
    std::string text;  // the field as edited, its width kept
    FieldExit exit = FieldExit::Enter;

    bool Left() const { return exit == FieldExit::Escape; }
};

// A text and its place on the screen.
struct PlacedText {
    int row;
    int column;
    std::string_view text;
};

class Terminal {
public:
    // The scheme is the run's, chosen at start-up; the signal is where the run records
    // the termination a wait saw, for the exit status.
    Terminal(Console& console, const ScreenScheme& scheme, int& terminationSignal)
        : console(console), scheme(scheme), terminationSignal_(terminationSignal) {}
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    Console& console;
    const ScreenScheme& scheme;

    // The key typed next; the clock as asked while none comes.
    Key WaitForKey(Clock clock = Clock::Hidden);
    // Edits a fixed-width field in place at the cursor; the field's length is its width.
    Field EditField(std::string_view field, bool upperCase, bool digitsOnly, Clock clock = Clock::Hidden);
    // A notice alone on a cleared screen: its line blinking, the key prompt beneath it in
    // the normal colours, then a key wait without the clock.
    Key ShowNotice(PlacedText notice, PlacedText keyPrompt);
    // "ERROR OCCURRED: " and the code on row 12, then a key; the caller starts a new
    // menu round. The reason, when given, is one or two lines ('\n' between them) shown
    // plainly from row 14: what failed and what to do, each from the code's column and
    // wrapped at the right edge.
    Key GeneralErrorReport(int code, std::string_view reason = {});
    // "PRESS ANY KEY TO CONTINUE" on row 25 in the bar colours; does not wait.
    void PressAnyKey();
    void ErrorTone();
    void SetCursorVisible(bool visible);
    // Writes text at a place in the given colours, then sets the normal colours again.
    void WriteInColors(TextAttr colors, int row, int column, std::string_view text);
    // True once a termination signal arrived: prompts stop asking and the program leaves.
    // A signal not yet seen by a wait counts too, so loops without waits stop at once.
    bool Terminating() const;
    // Records a signal seen outside a wait (a long load polls for one).
    void NoteSignal(int signal) { if (signal != 0) terminationSignal_ = signal; }
    // The one bar on the screen at a time.
    ProgressBar& Progress() { return progress_; }

private:
    int& terminationSignal_;
    ProgressBar progress_{console, scheme};
};

}  // namespace telvaran
