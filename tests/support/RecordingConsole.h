#pragma once
// The in-memory console that keeps a copy of the screen each time a key is read, so a
// test can look at the screen a prompt showed even though the program has moved on.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/MemoryConsole.h"

namespace telvaran::testing {

// The screen as it stood at one key wait.
struct Snapshot {
    std::array<Cell, Console::Rows * Console::Columns> cells{};
    CursorPos cursor;
    bool cursorVisible = false;
    int tones = 0;

    const Cell& at(int row, int column) const { return cells[(row - 1) * Console::Columns + (column - 1)]; }
    std::string row(int number) const;
    // All 25 rows, each ended by '\n' (trailing blanks kept), as MemoryConsole::screenText.
    std::string text() const;
};

class RecordingConsole : public MemoryConsole {
public:
    std::optional<std::string> readKey(int timeoutMs) override;
    // The first kept screen that shows the text on the row (anywhere when row is 0).
    const Snapshot* showing(std::string_view text, int row = 0) const;
    // The text of the first kept screen that shows text anywhere, or "".
    std::string screenWith(std::string_view text) const;

    // One per key wait that finds a key (not per poll), taken before the key is handed over.
    std::vector<Snapshot> snapshots;
};

}  // namespace telvaran::testing
