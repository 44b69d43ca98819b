/*
 * Serves reads from two queues picked by the timeout: zero takes a poll key, any other value a
 * scripted key, and a wait that finds no key sets the flag behind pendingSignal.
 */
#include "support/MemoryConsole.h"

#include <signal.h>

#include <algorithm>

namespace telvaran {

void MemoryConsole::checkInterruptKey() {
    const auto ctrlC = std::find(pollKeys_.begin(), pollKeys_.end(), std::string(1, '\x03'));
    if (ctrlC == pollKeys_.end()) return;
    // Takes out the first Ctrl-C alone: keys around it stay for later polls, and a second one
    // waits for the next call.
    pollKeys_.erase(ctrlC);
    interruptKey_ = SIGINT;
}

std::optional<std::string> MemoryConsole::readKey(int timeoutMs) {
    if (timeoutMs == 0) {
        if (pollKeys_.empty()) return std::nullopt;
        std::string key = pollKeys_.front();
        pollKeys_.pop_front();
        return key;
    }
    if (!keys_.empty()) {
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    // Only a wait on an empty script is a hang-up.
    exhausted_ = true;
    return std::nullopt;
}

std::string MemoryConsole::screenText() const {
    std::string text;
    for (int row = 1; row <= Rows; ++row) {
        text += rowText(row);
        text += '\n';
    }
    return text;
}

}  // namespace telvaran
