#pragma once
#include <string>

namespace telvaran {

inline constexpr const char* VersionText = "2.2";

struct ShellState {
    bool AbortRequested = false;
    std::string LastKey;
    bool ClockShown = false;
    bool PrintAllRun = false;
    // Set when ESC at the printing notice cancelled a job the printer was not taking.
    bool PrintCancelled = false;
    // Set when ESC left a report's question: the report wrote nothing and the round's
    // file or print job is given up.
    bool QuestionLeft = false;
    bool ExitRequested = false;
    // Set when a termination signal (or, on the memory console, the end of the key
    // script) arrived: every wait and prompt then gives up so the program can leave.
    int TerminationSignal = 0;
};

}  // namespace telvaran
