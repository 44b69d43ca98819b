#pragma once
// The program state's progress bar, for the routines that still take the App.
namespace telvaran {

struct App;

void DrawProgressBar(App& app, int row, int column, int width, bool framed);
void ProgressStep(App& app, long total, long current);

}  // namespace telvaran
