/*
 * Plays three animation phases, each step writing text, pausing and then blanking what must not
 * stay behind. A termination noticed after a pause returns at once and leaves the picture
 * unfinished. Otherwise the pointers and frame are added around the text already standing on rows
 * 13 to 15.
 */
#include "shell/Splash.h"

#include <string>

#include "platform/Cp437.h"
#include "shell/VersionText.h"

namespace telvaran {

namespace {

constexpr char ProgramName[] = "Telvaran";

void DrawFrame(Console& console) {
    const std::string line(23, cp437::DoubleHorizontal);
    console.writeAt(12, 28, cp437::DoubleTopLeft + line + cp437::DoubleTopRight);
    // Only the two side columns are written, so the text between them survives.
    for (int row = 13; row <= 15; ++row) {
        console.writeAt(row, 28, std::string(1, cp437::DoubleVertical));
        console.writeAt(row, 52, std::string(1, cp437::DoubleVertical));
    }
    console.writeAt(16, 28, cp437::DoubleBottomLeft + line + cp437::DoubleBottomRight);
}

}  // namespace

void ShowSplash(Terminal& terminal, int pauseMs) {
    Console& console = terminal.console;
    terminal.SetCursorVisible(false);
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    // The first phase steps 7.5 times slower than the other two.
    const int fastPause = pauseMs;
    // Multiplying first keeps the half: a pause of 5 gives 37, not 35.
    const int slowPause = fastPause * 15 / 2;

    // The odd letters come down from row 1, the even ones up from row 25; they meet on row 13.
    for (int k = 0; k <= 12; ++k) {
        // The two halves interleave: T lands in column 33, e in 35, l in 37, up to n in 47.
        for (int letter = 0; letter < 4; ++letter) {
            console.writeAt(1 + k, 33 + 4 * letter, std::string(1, ProgramName[2 * letter]));
            console.writeAt(25 - k, 35 + 4 * letter, std::string(1, ProgramName[2 * letter + 1]));
        }
        console.pause(slowPause);
        if (terminal.Terminating()) return;
        // At k = 12 both halves share row 13, and blanking would wipe the finished name.
        if (k < 12) {
            console.writeAt(1 + k, 33, std::string(15, ' '));
            console.writeAt(25 - k, 33, std::string(15, ' '));
        }
    }
    for (int column = 66; column >= 33; --column) {
        console.writeAt(14, column, "Program Loading");
        console.pause(fastPause);
        if (terminal.Terminating()) return;
        // Moving left uncovers just the old last character; the 15 characters start at columns 66
        // to 80 and stop under the name.
        if (column > 33) console.writeAt(14, column + 14, " ");
    }
    const std::string version = std::string(" Ver ") + VersionText;
    for (int column = 1; column <= 36; ++column) {
        console.writeAt(15, column, version);
        console.pause(fastPause);
        if (terminal.Terminating()) return;
        // The last step, at column 36, is kept: after its leading blank the version fills columns
        // 37 to 43.
        if (column < 36) console.writeAt(15, column, std::string(8, ' '));
    }
    console.setAttr(terminal.scheme.BlinkColors());
    console.writeAt(14, 31, std::string(1, cp437::RightPointer));
    console.writeAt(14, 49, std::string(1, cp437::LeftPointer));
    console.setAttr(terminal.scheme.NormalColors());
    DrawFrame(console);
    console.present();
}

}  // namespace telvaran
