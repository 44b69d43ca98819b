#pragma once
// A progress bar on the console: it keeps its width from its drawing to its last step.
#include "platform/Console.h"
#include "shell/ScreenScheme.h"

namespace telvaran {

class ProgressBar {
public:
    ProgressBar(Console& console, const ScreenScheme& scheme) : console_(console), scheme_(scheme) {}
    // Framed: the frame with its top-left corner at (row, column); the caller then puts
    // the cursor on the first cell. Unframed: only the row of width + 1 empty cells.
    void Draw(int row, int column, int width, bool framed);
    // Fills the cell under the cursor when current is a multiple of total / width.
    void Step(long total, long current);

private:
    Console& console_;
    const ScreenScheme& scheme_;
    int width_ = 70;
};

}  // namespace telvaran
