#pragma once
namespace telvaran {

// The version the menu shows: the system's own text, which stays as it is. The build's
// version (CMake's project version, TELVARAN_VERSION) is what --version and the package
// carry; the two happen to agree today and need not.
inline constexpr const char* VersionText = "2.2";

// What the run keeps beside its parts; what a wait or a field read is returned to its caller.
struct ShellState {
    // Set when a termination signal (or, on the memory console, the end of the key
    // script) arrived: every wait and prompt then gives up so the program can leave.
    int TerminationSignal = 0;
};

}  // namespace telvaran
