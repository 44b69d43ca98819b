#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "platform/CursesConsole.h"

namespace telvaran {
namespace {

// The process's standard input and output on a new pseudo-terminal of 80 x 25, with TERM
// as given, while the object lives; nobody reads what the program draws (the terminal
// keeps it). closeTerminal() takes the terminal's other end away, as a closed window does.
class OnPseudoTerminal {
public:
    explicit OnPseudoTerminal(const char* term) {
        if (const char* old = std::getenv("TERM")) previousTerm_ = old;
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const int terminal = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0) return;
        const winsize size{25, 80, 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &size);
        std::fflush(stdout);
        savedInput_ = ::dup(STDIN_FILENO);
        savedOutput_ = ::dup(STDOUT_FILENO);
        ::dup2(terminal, STDIN_FILENO);
        ::dup2(terminal, STDOUT_FILENO);
        ::close(terminal);
        ::setenv("TERM", term, 1);
        ready = true;
    }
    ~OnPseudoTerminal() {
        std::fflush(stdout);
        if (savedInput_ >= 0) ::dup2(savedInput_, STDIN_FILENO), ::close(savedInput_);
        if (savedOutput_ >= 0) ::dup2(savedOutput_, STDOUT_FILENO), ::close(savedOutput_);
        closeTerminal();
        if (previousTerm_) ::setenv("TERM", previousTerm_->c_str(), 1); else ::unsetenv("TERM");
    }
    OnPseudoTerminal(const OnPseudoTerminal&) = delete;
    OnPseudoTerminal& operator=(const OnPseudoTerminal&) = delete;

    void closeTerminal() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    bool ready = false;

private:
    int master_ = -1;
    int savedInput_ = -1;
    int savedOutput_ = -1;
    std::optional<std::string> previousTerm_;
};

// A terminal type that cannot place the cursor shows nothing but its last row: it is
// refused in the words of an unknown type; types that can are taken. (An unknown type
// itself is left out: the terminal library keeps what it allocated for it, which the
// leak checker of the sanitizer build counts.)
TEST(CursesConsole, ATerminalTypeWithoutCursorAddressingIsRefused) {
    const struct {
        const char* term;
        bool usable;
    } cases[] = {{"dumb", false}, {"vt100", true}, {"xterm", true}};
    for (const auto& c : cases) {
        bool started = false;
        std::string error;
        {
            OnPseudoTerminal terminal(c.term);
            ASSERT_TRUE(terminal.ready) << "no pseudo-terminal";
            CursesConsole console;
            started = console.start(error);
            console.end();
        }
        EXPECT_EQ(started, c.usable) << c.term;
        if (!c.usable) {
            EXPECT_EQ(error, std::string("cannot use the terminal type \"") + c.term + "\"");
        }
    }
}

// The terminal closes while SIGHUP is ignored: reading finds the end of its input at once,
// for ever. That end counts as the hang-up, so the program leaves instead of spinning.
TEST(CursesConsole, TheEndOfTheTerminalsInputCountsAsAHangUp) {
    struct sigaction hangUp {};
    ::sigaction(SIGHUP, nullptr, &hangUp);
    ::signal(SIGHUP, SIG_IGN);
    int before = -1, after = -1;
    std::optional<std::string> key;
    {
        OnPseudoTerminal terminal("vt100");
        ASSERT_TRUE(terminal.ready) << "no pseudo-terminal";
        CursesConsole console;
        std::string error;
        ASSERT_TRUE(console.start(error)) << error;
        before = console.pendingSignal();
        terminal.closeTerminal();
        key = console.readKey(-1);  // would wait for ever on a terminal that is still there
        after = console.pendingSignal();
        console.end();
    }
    ::sigaction(SIGHUP, &hangUp, nullptr);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(key, std::nullopt);
    EXPECT_EQ(after, SIGHUP);
}

TEST(CodePage437, DrawingCharactersHaveTheirUnicodeAndAsciiForms) {
    struct Case { uint8_t code; char32_t unicode; char ascii; };
    for (const Case& c : {Case{16, U'\u25BA', '>'}, Case{17, U'\u25C4', '<'}, Case{176, U'\u2591', '#'},
                          Case{178, U'\u2593', '#'}, Case{179, U'\u2502', '|'}, Case{186, U'\u2551', '|'},
                          Case{187, U'\u2557', '+'}, Case{188, U'\u255D', '+'}, Case{196, U'\u2500', '-'},
                          Case{200, U'\u255A', '+'}, Case{201, U'\u2554', '+'}, Case{205, U'\u2550', '='},
                          Case{218, U'\u250C', '+'}, Case{219, U'\u2588', '#'}, Case{'A', U'A', 'A'},
                          Case{130, U'\u00E9', 'e'}, Case{225, U'\u00DF', 'B'}}) {
        EXPECT_EQ(Cp437Unicode(c.code), c.unicode) << int(c.code);
        EXPECT_EQ(Cp437Ascii(c.code), c.ascii) << int(c.code);
    }
}

TEST(CodePage437, EveryCodeHasAPrintableAsciiFormAndADistinctCharacter) {
    // Inserting a character the set already holds returns false in `second`, so a repeat is
    // reported at the later of the two codes.
    std::set<char32_t> seen;
    for (int code = 1; code < 255; ++code) {
        const char ascii = Cp437Ascii(static_cast<uint8_t>(code));
        EXPECT_TRUE(ascii >= 32 && ascii < 127) << code;
        EXPECT_TRUE(seen.insert(Cp437Unicode(static_cast<uint8_t>(code))).second) << code << " repeats a character";
    }
}

TEST(CodePage437, TypedCharactersMapBack) {
    EXPECT_EQ(Cp437FromUnicode(U'a'), 'a');
    EXPECT_EQ(Cp437FromUnicode(U'\u00E9'), 130);
    EXPECT_EQ(Cp437FromUnicode(U'\u00F1'), 164);
    EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), std::nullopt);  // no euro sign in the code page
    // The round trip needs distinct characters: if two codes shared one, only one of them could
    // come back.
    for (int code = 128; code < 255; ++code)
        EXPECT_EQ(Cp437FromUnicode(Cp437Unicode(static_cast<uint8_t>(code))), code) << code;
}

}  // namespace
}  // namespace telvaran
