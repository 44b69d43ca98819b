#pragma once
// The interactive program: start-up in its order, the image dialogue, the main menu.
namespace telvaran {

struct App;

// The exit status after the checksum error screen: the command line's for the same dump.
inline constexpr int ChecksumErrorStatus = 4;

// Runs the whole program on the app's console; returns the exit status: 0,
// ChecksumErrorStatus, or 128 + the signal number when a termination signal ended it.
int RunProgram(App& app);

}  // namespace telvaran
