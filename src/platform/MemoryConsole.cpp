/*
 * Serves key reads from a queue and joins the screen's rows into one text.
 */
#include "platform/MemoryConsole.h"

namespace telvaran {

std::optional<std::string> MemoryConsole::readKey(int timeoutMs) {
    if (!keys_.empty()) {
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    (void)timeoutMs;
    // Set without waiting, by the read that finds no key, not the one taking the last.
    exhausted_ = true;
    return std::nullopt;
}

std::string MemoryConsole::screenText() const {
    std::string text;
    // Rows count from 1, and the last also ends in a newline.
    for (int row = 1; row <= Rows; ++row) {
        text += rowText(row);
        text += '\n';
    }
    return text;
}

}  // namespace telvaran
