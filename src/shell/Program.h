#pragma once
// The interactive program: start-up in its order, the image dialogue, the main menu.
#include <string>
#include <vector>

namespace telvaran {

struct App;

// Runs the whole program on the app's console; returns the exit status
// (0, or 128 + the signal number when a termination signal ended it).
int RunProgram(App& app, const std::vector<std::string>& arguments);

}  // namespace telvaran
