#pragma once
// The termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) noted in a flag instead of
// ending the process where it stands, so that the work in hand can stop cleanly (a
// temporary file removed, the terminal restored) and the program leave with 128 + the
// signal number. The handler only sets the flag; nothing else is safe inside it.

namespace telvaran {

// Installs the handlers and clears the flag. A signal the process was started with
// ignored (nohup, a background job) stays ignored.
void CatchTerminationSignals();
// Puts back the dispositions CatchTerminationSignals found and clears the flag.
void ReleaseTerminationSignals();
// The last termination signal that arrived while they were caught, or 0.
int PendingTerminationSignal();
// Counts as the signal's arrival: Ctrl-C read as a key on a raw terminal.
void NoteTerminationSignal(int signal);

// Catches the termination signals for the life of the scope.
class TerminationSignalScope {
public:
    TerminationSignalScope() { CatchTerminationSignals(); }
    ~TerminationSignalScope() { ReleaseTerminationSignals(); }
    TerminationSignalScope(const TerminationSignalScope&) = delete;
    TerminationSignalScope& operator=(const TerminationSignalScope&) = delete;
};

}  // namespace telvaran
