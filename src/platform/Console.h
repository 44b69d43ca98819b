#pragma once
// The one way anything reaches the screen or reads a key. The console keeps its own
// copy of the 80 x 25 cells (code page 437 character codes plus colours), so reading
// back never asks the terminal and the same program runs on the in-memory console.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvaran {

// Colour of a cell: foreground 0-15 (the PC text colours), blinking, background 0-15.
struct TextAttr {
    uint8_t foreground = 7;
    uint8_t background = 0;
    bool blink = false;
    bool operator==(const TextAttr&) const = default;
};

struct Cell {
    uint8_t code = ' ';  // code page 437 character code
    TextAttr attr{};
    bool operator==(const Cell&) const = default;
};

struct CursorPos {
    int row = 1;     // 1..25
    int column = 1;  // 1..80
    bool operator==(const CursorPos&) const = default;
};

// Key texts, as readKey returns them: one character for an ordinary key,
// two for an extended key (character 0, then the PC scan code).
namespace keys {
inline constexpr char Enter = 13;
inline constexpr char Backspace = 8;
inline constexpr char Escape = 27;
inline const std::string Up{'\0', 'H'};
inline const std::string Down{'\0', 'P'};
inline const std::string Left{'\0', 'K'};
inline const std::string Right{'\0', 'M'};
inline const std::string Home{'\0', 'G'};
inline const std::string End{'\0', 'O'};
inline const std::string Delete{'\0', 'S'};
}  // namespace keys

class Console {
public:
    static constexpr int Rows = 25;
    static constexpr int Columns = 80;

    virtual ~Console() = default;

    // --- cells (shared by every implementation) ---
    void setAttr(TextAttr attr) { current_ = attr; }
    TextAttr attr() const { return current_; }
    // Writes code page 437 text at (row, column) in the current colours; the cursor
    // ends after the text. Text running past column 80 is cut.
    void writeAt(int row, int column, std::string_view text);
    // Teletype output at the cursor: '\n' (or CR LF) moves to column 1 of the next row,
    // a line past column 80 wraps, and writing below row 24 scrolls rows 1-24 up.
    void write(std::string_view text);
    void clear();                          // whole screen in the current colours, cursor to 1,1
    void clearRows(int firstRow, int lastRow);  // rows in the current colours
    uint8_t codeAt(int row, int column) const;
    TextAttr attrAt(int row, int column) const;
    const Cell& cellAt(int row, int column) const;
    std::string rowText(int row) const;     // the row's characters as they stand (code page 437)
    void setCursor(int row, int column);
    CursorPos cursor() const { return cursor_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    bool cursorVisible() const { return cursorVisible_; }
    // Grows with every change of the cells: whoever drew something can tell whether it
    // still stands as drawn.
    uint64_t cellRevision() const { return cellRevision_; }

    // --- host services (each implementation) ---
    // Shows what was written since the last call (the terminal refreshes; memory does nothing).
    virtual void present() {}
    // A key text (as in keys:: above), or nothing when none came within timeoutMs (negative: wait).
    virtual std::optional<std::string> readKey(int timeoutMs) = 0;
    virtual void errorTone() = 0;
    virtual std::string dateText() const = 0;  // "mm-dd-yyyy"
    virtual std::string timeText() const = 0;  // "hh:mm:ss"
    virtual void pause(int milliseconds) = 0;  // a short busy pause (splash)
    // A termination signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) that arrived, or 0. Waits
    // end when one is pending so the shell can clean up and leave with 128 + the signal
    // number.
    virtual int pendingSignal() const { return 0; }
    // Work that reads no keys for a while (a long load) asks this now and then: a Ctrl-C
    // typed meanwhile counts as SIGINT from then on, as a raw terminal delivers it as a
    // key; the other keys typed stay for the next read.
    virtual void checkInterruptKey() {}

protected:
    std::array<Cell, Rows * Columns> cells_{};
    TextAttr current_{};
    CursorPos cursor_{};
    bool cursorVisible_ = false;

private:
    uint64_t cellRevision_ = 0;
    Cell& cell(int row, int column) { return cells_[(row - 1) * Columns + (column - 1)]; }
    void scrollUp();
};

}  // namespace telvaran
