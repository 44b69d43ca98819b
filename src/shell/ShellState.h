#pragma once
namespace telvaran {

// What the run keeps beside its parts; what a wait or a field read is returned to its caller.
struct ShellState {
    // Set when a termination signal (or, on the memory console, the end of the key
    // script) arrived: every wait and prompt then gives up so the program can leave.
    int TerminationSignal = 0;
};

}  // namespace telvaran
