#pragma once
#include <string>

namespace telvaran {

// The version the menu shows: the system's own text, which stays as it is. The build's
// version (CMake's project version, TELVARAN_VERSION) is what --version and the package
// carry; the two happen to agree today and need not.
inline constexpr const char* VersionText = "2.2";

struct ShellState {
    bool AbortRequested = false;
    std::string LastKey;
    bool ClockShown = false;
    bool ExitRequested = false;
    // Set when a termination signal (or, on the memory console, the end of the key
    // script) arrived: every wait and prompt then gives up so the program can leave.
    int TerminationSignal = 0;
};

}  // namespace telvaran
