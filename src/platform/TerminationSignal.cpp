#include "platform/TerminationSignal.h"

#include <signal.h>

#include <array>

namespace telvaran {

namespace {

volatile sig_atomic_t gPendingSignal = 0;  // a signal handler can reach nothing else

extern "C" void NoteSignal(int signal) { gPendingSignal = signal; }

constexpr std::array<int, 4> TerminationSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, 4> gPreviousActions{};
bool gCaught = false;

}  // namespace

void CatchTerminationSignals() {
    gPendingSignal = 0;
    for (size_t i = 0; i < TerminationSignals.size(); ++i) {
        sigaction(TerminationSignals[i], nullptr, &gPreviousActions[i]);
        if (gPreviousActions[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no restart: a blocked read or wait returns and its loop sees the flag
        sigaction(TerminationSignals[i], &action, nullptr);
    }
    gCaught = true;
}

void ReleaseTerminationSignals() {
    if (!gCaught) return;
    gCaught = false;
    for (size_t i = 0; i < TerminationSignals.size(); ++i)
        sigaction(TerminationSignals[i], &gPreviousActions[i], nullptr);
    // The channels' waits look at the flag whether or not anyone catches: one noted
    // before must not end them later.
    gPendingSignal = 0;
}

int PendingTerminationSignal() { return gPendingSignal; }

void NoteTerminationSignal(int signal) { gPendingSignal = signal; }

}  // namespace telvaran
