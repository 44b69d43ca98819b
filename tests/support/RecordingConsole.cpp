/*
 * Copies the screen, cursor and tone count of the in-memory console just before a key is handed
 * over, then lets a caller search the copies by text. Reading keys appends to the list of copies
 * in prompt order; the lookups walk that list from its start, so an early prompt hides later ones
 * with the same text.
 */
#include "support/RecordingConsole.h"

namespace telvaran::testing {

std::string Snapshot::row(int number) const {
    std::string text;
    for (int column = 1; column <= Console::Columns; ++column) text += static_cast<char>(at(number, column).code);
    return text;
}

std::string Snapshot::text() const {
    std::string screen;
    for (int number = 1; number <= Console::Rows; ++number) screen += row(number) + '\n';
    return screen;
}

std::optional<std::string> RecordingConsole::readKey(int timeoutMs) {
    // Polls while the program works (timeout 0) are no prompts, and a wait on an empty
    // script only ends the program.
    if (pendingKeys() > 0 && timeoutMs != 0) {
        Snapshot snapshot;
        snapshot.cells = cells_;
        snapshot.cursor = cursor();
        snapshot.cursorVisible = cursorVisible();
        snapshot.tones = tones();
        snapshots.push_back(snapshot);
    }
    return MemoryConsole::readKey(timeoutMs);
}

const Snapshot* RecordingConsole::showing(std::string_view text, int row) const {
    for (const Snapshot& shot : snapshots) {
        const std::string shown = row == 0 ? shot.text() : shot.row(row);
        // Points into the vector, so the result holds only until a later key wait adds a snapshot.
        if (shown.find(text) != std::string::npos) return &shot;
    }
    return nullptr;
}

std::string RecordingConsole::screenWith(std::string_view text) const {
    const Snapshot* shot = showing(text);
    return shot ? shot->text() : std::string();
}

}  // namespace telvaran::testing
