#pragma once
// The console on a real terminal through ncursesw. The cells live in the base class;
// present() renders the ones that changed since the last call, so reading back never
// asks the terminal.
#include <array>
#include <optional>
#include <string>

#include "platform/Console.h"

namespace telvaran {

// Unicode for each code page 437 code, and the ASCII stand-in for terminals without
// UTF-8. Exposed for tests.
char32_t Cp437Unicode(uint8_t code);
char Cp437Ascii(uint8_t code);
// The code page 437 code of a typed character, or nothing when it has none.
std::optional<uint8_t> Cp437FromUnicode(char32_t character);

class CursesConsole : public Console {
public:
    CursesConsole() = default;
    ~CursesConsole() override;
    CursesConsole(const CursesConsole&) = delete;
    CursesConsole& operator=(const CursesConsole&) = delete;

    // Starts curses on the process's terminal and installs the termination signal
    // handlers. False, with a message in error, when the terminal cannot be used.
    bool start(std::string& error);
    // Restores the terminal and the previous signal handlers; safe to call twice.
    void end();

    void present() override;
    std::optional<std::string> readKey(int timeoutMs) override;
    void errorTone() override;
    std::string dateText() const override;
    std::string timeText() const override;
    void pause(int milliseconds) override;
    int pendingSignal() const override;
    void checkInterruptKey() override;

private:
    // Reads what was typed without waiting: a Ctrl-C is noted, the rest put back.
    void takeInterruptKey();
    // Waits, with a notice on the screen, while the terminal is smaller than 80 x 25.
    // False when a termination signal ended the wait.
    bool ensureSize();
    void drawCell(int row, int column, const Cell& cell);
    int colourPair(TextAttr attr) const;

    bool active_ = false;
    bool utf8_ = false;
    int colourCount_ = 0;      // 16, 8, or 0 for a terminal without colours
    bool redrawAll_ = true;    // the terminal's picture is unknown: render every cell
    std::array<Cell, Rows * Columns> shown_{};
    int shownCursorVisible_ = -1;
    void* screen_ = nullptr;   // the curses SCREEN of newterm
    long interruptCheckedAt_ = 0;  // when checkInterruptKey last read the keyboard (ms)
};

}  // namespace telvaran
