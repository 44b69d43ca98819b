#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/CursesConsole.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <vector>

#include "platform/Cp437.h"
#include "platform/TerminationSignal.h"

namespace telvaran {

namespace {


// The ASCII stand-ins of codes 0-31 and 127-255, sixteen a line; 32-126 are themselves.
constexpr char AsciiLow[33] = " oo****o*oo*****><|!PS_|^v><L-^v";
constexpr char AsciiHigh[130] =
    "^"                   // 127
    "CueaaaaceeeiiiAA"    // 128
    "EaAooouuyOUcLYPf"    // 144
    "aiounNao?--24!<>"    // 160
    "###|++++++|+++++"    // 176: shades, then frames
    "++++-++++++++=++"    // 192
    "+++++++++++#####"    // 208: frames, then blocks
    "aBGpSsutFTOd8fen"    // 224
    "=+><()/~o..vn2# ";   // 240

// PC colour number (0-7) to the curses colour of the same hue.
constexpr std::array<short, 8> CursesHue{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                          COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The braces build a two-character string; built from a C string it would end at the leading zero
// and come out empty.
std::string ExtendedKey(char scanCode) { return std::string{'\0', scanCode}; }

// Curses key codes to the key texts of the PC's extended keys.
std::optional<std::string> MapKeyCode(wint_t code) {
    // The keypad corners (KEY_A1, KEY_C1, KEY_A3, KEY_C3) count as Home, End, Page Up and Page
    // Down, since some terminals report those keys that way.
    switch (code) {
        case KEY_ENTER: return std::string(1, keys::Enter);
        case KEY_BACKSPACE: return std::string(1, keys::Backspace);
        case KEY_UP: return keys::Up;
        case KEY_DOWN: return keys::Down;
        case KEY_LEFT: return keys::Left;
        case KEY_RIGHT: return keys::Right;
        case KEY_HOME: case KEY_A1: return keys::Home;
        case KEY_END: case KEY_C1: return keys::End;
        case KEY_DC: return keys::Delete;
        case KEY_IC: return ExtendedKey('R');
        case KEY_PPAGE: case KEY_A3: return ExtendedKey('I');
        case KEY_NPAGE: case KEY_C3: return ExtendedKey('Q');
        default: break;
    }
    // ';' is character 59, so F3 gives 59 + 2 = 61. The range test relies on curses numbering its
    // function keys consecutively.
    if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10)))
        return ExtendedKey(static_cast<char>(';' + (code - KEY_F(1))));  // F1-F10: scan codes 59-68
    return std::nullopt;  // keys the PC keyboard has no code for are ignored
}

// Whether the terminal's input has ended (it hung up, or its other end closed): a read
// there returns at once with nothing, so a wait for a key would become a spin. Asked
// after a read that found no key; a key that came meanwhile shows as input waiting.
bool InputEnded() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) return false;
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    int waiting = 0;
    return ::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0;
}

// A read that found no key: at the end of input that is the hang-up the closed terminal
// would have sent, had SIGHUP not been ignored.
void NoteEndOfInput() {
    if (InputEnded()) NoteTerminationSignal(SIGHUP);
}

// Whether the terminal can place the cursor: without it nothing but the last row shows.
bool HasCursorAddressing() {
    const char* address = tigetstr("cup");
    return address != nullptr && address != reinterpret_cast<char*>(-1);
}

// How often a busy program looks at the keyboard for a Ctrl-C, at most.
constexpr long InterruptCheckMs = 20;

long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Formats the local time. The result has to fit 16 bytes with its ending zero, as the
// ten-character date does; strftime() leaves the buffer undefined when it does not, so a longer
// format needs a larger buffer.
std::string ClockText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

}  // namespace

char32_t Cp437Unicode(uint8_t code) { return cp437::Unicode[code]; }

char Cp437Ascii(uint8_t code) {
    if (code < 32) return AsciiLow[code];
    if (code < 127) return static_cast<char>(code);
    return AsciiHigh[code - 127];
}

std::optional<uint8_t> Cp437FromUnicode(char32_t character) {
    if (character >= 32 && character < 127) return static_cast<uint8_t>(character);
    for (int code = 128; code < 255; ++code)
        if (cp437::Unicode[code] == character) return static_cast<uint8_t>(code);
    return std::nullopt;
}

CursesConsole::~CursesConsole() { end(); }

bool CursesConsole::start(std::string& error) {
    std::setlocale(LC_ALL, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    // Installed before curses starts, so that curses keeps its hands off these signals.
    CatchTerminationSignals();

    // ncurses waits a whole second after ESC by default to tell it from a cursor key.
    set_escdelay(25);
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    // A type that cannot place the cursor is refused like an unknown one.
    if (screen && !HasCursorAddressing()) {
        endwin();
        delscreen(screen);
        screen = nullptr;
    }
    if (!screen) {
        const char* term = std::getenv("TERM");
        error = std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
        ReleaseTerminationSignals();
        return false;
    }
    screen_ = screen;
    active_ = true;
    set_escdelay(25);  // again for the new screen, which may have taken the environment's
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, FALSE);

    if (has_colors() && start_color() == OK) {
        colourCount_ = (COLORS >= 16 && COLOR_PAIRS >= 256) ? 16 : (COLOR_PAIRS >= 64 ? 8 : 0);
        if (colourCount_ > 0) {
            // Pair 0 is black on black like every other pair of the table; the rest are
            // foreground * count + background.
            assume_default_colors(COLOR_BLACK, COLOR_BLACK);
            for (int foreground = 0; foreground < colourCount_; ++foreground)
                for (int background = 0; background < colourCount_; ++background) {
                    const int pair = foreground * colourCount_ + background;
                    if (pair == 0) continue;
                    const short fg = static_cast<short>(CursesHue[foreground % 8] + (foreground >= 8 ? 8 : 0));
                    const short bg = static_cast<short>(CursesHue[background % 8] + (background >= 8 ? 8 : 0));
                    init_pair(static_cast<short>(pair), fg, bg);
                }
        }
    }
    redrawAll_ = true;
    return true;
}

void CursesConsole::end() {
    // The destructor calls end() as well, so a second call has to return before touching the
    // deleted screen.
    if (!active_) return;
    active_ = false;
    curs_set(1);
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    std::fflush(stdout);
    // Released last, so the termination handlers stay in place until the terminal is restored.
    ReleaseTerminationSignals();
}

int CursesConsole::pendingSignal() const { return PendingTerminationSignal(); }

// Has to use the same numbering as the init_pair() loop in start(). With 8 colours the brightness
// bit is dropped: foreground 12 becomes 4, and drawCell() adds bold to make up for it, while a
// bright background turns into its dark hue.
int CursesConsole::colourPair(TextAttr attr) const {
    if (colourCount_ == 16) return (attr.foreground & 15) * 16 + (attr.background & 15);
    return (attr.foreground & 7) * 8 + (attr.background & 7);
}

void CursesConsole::drawCell(int row, int column, const Cell& cell) {
    attr_t attrs = A_NORMAL;
    int pair = 0;
    if (colourCount_ > 0) {
        pair = colourPair(cell.attr);
        if (colourCount_ == 8 && cell.attr.foreground >= 8) attrs |= A_BOLD;
    } else {
        // No colours: a light background reads as reverse video, a bright foreground as bold.
        const bool lightBackground = cell.attr.background == 7 || cell.attr.background >= 9;
        // Background 8, dark grey, is not counted as light. Bold is withheld from reversed cells.
        if (lightBackground) attrs |= A_REVERSE;
        if (cell.attr.foreground >= 8 && !lightBackground) attrs |= A_BOLD;
    }
    if (cell.attr.blink) attrs |= A_BLINK;

    // setcchar() takes a zero-terminated wide string, hence the second element.
    wchar_t text[2] = {0, 0};
    text[0] = utf8_ ? static_cast<wchar_t>(Cp437Unicode(cell.code)) : static_cast<wchar_t>(Cp437Ascii(cell.code));
    cchar_t shown;
    // The colour pair travels as its own argument and not inside attrs.
    setcchar(&shown, text, attrs, static_cast<short>(pair), nullptr);
    // The bottom-right cell reports an error because the cursor cannot move on; it is drawn.
    mvadd_wch(row - 1, column - 1, &shown);
}

bool CursesConsole::ensureSize() {
    bool noticeShown = false;
    while (LINES < Rows || COLS < Columns) {
        if (PendingTerminationSignal() != 0) return false;
        if (!noticeShown) {
            erase();
            const int pair = colourCount_ > 0 ? colourPair(TextAttr{7, 0, false}) : 0;
            attrset(COLOR_PAIR(pair));
            char size[64];
            std::snprintf(size, sizeof size, "This terminal is %d x %d.", COLS, LINES);
            mvaddstr(0, 0, "Telvaran needs a terminal of at least 80 x 25.");
            mvaddstr(1, 0, size);
            mvaddstr(2, 0, "Please enlarge the window; the program goes on then.");
            attrset(A_NORMAL);
            curs_set(0);
            shownCursorVisible_ = 0;
            refresh();
            noticeShown = true;
        }
        timeout(200);
        wint_t key = 0;
        const int kind = get_wch(&key);
        if (kind == KEY_CODE_YES && key == KEY_RESIZE) noticeShown = false;
        if (kind == ERR) NoteEndOfInput();
    }
    if (noticeShown || redrawAll_) {
        clearok(stdscr, TRUE);
        redrawAll_ = true;
    }
    return true;
}

void CursesConsole::present() {
    // May block here for as long as the window is too small. When a signal ends that wait nothing
    // is drawn, and redrawAll_ keeps its value.
    if (!active_ || !ensureSize()) return;
    for (int row = 1; row <= Rows; ++row)
        for (int column = 1; column <= Columns; ++column) {
            const size_t index = static_cast<size_t>((row - 1) * Columns + (column - 1));
            if (redrawAll_ || shown_[index] != cells_[index]) {
                drawCell(row, column, cells_[index]);
                shown_[index] = cells_[index];
            }
        }
    redrawAll_ = false;
    const int visible = cursorVisible_ ? 1 : 0;
    // The recorded state starts at -1, which matches neither value, so the first call always sets
    // the cursor.
    if (visible != shownCursorVisible_) {
        curs_set(visible);
        shownCursorVisible_ = visible;
    }
    // After write() fills a row the cursor stands at column 81; it is shown on column 80. curses
    // counts from 0.
    move(cursor_.row - 1, std::min(cursor_.column, Columns) - 1);
    refresh();
}

std::optional<std::string> CursesConsole::readKey(int timeoutMs) {
    if (!active_ || PendingTerminationSignal() != 0) return std::nullopt;
    timeout(timeoutMs < 0 ? -1 : timeoutMs);
    wint_t key = 0;
    const int kind = get_wch(&key);
    if (kind == ERR) {
        NoteEndOfInput();
        return std::nullopt;
    }
    if (kind == KEY_CODE_YES) {
        if (key == KEY_RESIZE) {
            // The terminal's picture is lost with a resize: the next present() redraws it all.
            redrawAll_ = true;
            present();
            return std::nullopt;
        }
        return MapKeyCode(key);
    }
    // Raw keys: Ctrl-C arrives as a character and ends the program like the signal does.
    if (key == 3) {
        NoteTerminationSignal(SIGINT);
        return std::nullopt;
    }
    if (key == '\n' || key == '\r') return std::string(1, keys::Enter);
    if (key == 127 || key == 8) return std::string(1, keys::Backspace);
    if (key < 32) return std::string(1, static_cast<char>(key));
    if (auto code = Cp437FromUnicode(static_cast<char32_t>(key))) return std::string(1, static_cast<char>(*code));
    return std::nullopt;  // a character code page 437 cannot show
}

void CursesConsole::errorTone() {
    if (active_) beep();
}

std::string CursesConsole::dateText() const { return ClockText("%m-%d-%Y"); }
std::string CursesConsole::timeText() const { return ClockText("%H:%M:%S"); }

// Keys typed meanwhile are read, then handed back in order so type-ahead reaches the
// next prompt; a Ctrl-C among them is noted instead.
void CursesConsole::takeInterruptKey() {
    struct Typed {
        int kind;
        wint_t key;
    };
    std::vector<Typed> typed;
    timeout(0);
    wint_t key = 0;
    int kind = ERR;
    while ((kind = get_wch(&key)) != ERR) {
        if (kind == OK && key == 3) NoteTerminationSignal(SIGINT);
        else if (kind == KEY_CODE_YES && key == KEY_RESIZE) redrawAll_ = true;
        else typed.push_back({kind, key});
    }
    NoteEndOfInput();
    for (auto it = typed.rbegin(); it != typed.rend(); ++it) {
        if (it->kind == KEY_CODE_YES) ungetch(static_cast<int>(it->key));
        else unget_wch(static_cast<wchar_t>(it->key));
    }
}

// Looks at most every InterruptCheckMs: the load asks before every line of a dump.
void CursesConsole::checkInterruptKey() {
    if (!active_ || PendingTerminationSignal() != 0) return;
    const long now = MonotonicMs();
    if (interruptCheckedAt_ != 0 && now - interruptCheckedAt_ < InterruptCheckMs) return;
    interruptCheckedAt_ = now;
    takeInterruptKey();
}

void CursesConsole::pause(int milliseconds) {
    present();
    if (!active_ || PendingTerminationSignal() != 0) return;
    // A busy pause that still notices Ctrl-C.
    takeInterruptKey();
    if (PendingTerminationSignal() != 0) return;
    if (redrawAll_) present();
    napms(milliseconds);
}

}  // namespace telvaran
