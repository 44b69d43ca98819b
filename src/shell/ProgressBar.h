#pragma once
namespace telvaran {

struct App;

struct ProgressBar {
    int width = 70;
};

// Framed: the frame with its top-left corner at (row, column); the caller then puts the
// cursor on the first cell. Unframed: only the row of width + 1 empty cells.
void DrawProgressBar(App& app, int row, int column, int width, bool framed);
// Fills the cell under the cursor when current is a multiple of total / width.
void ProgressStep(App& app, long total, long current);

}  // namespace telvaran
