/*
 * Drives the terminal's one-line field editor with scripted keys on an in-memory console. Keys are
 * queued and the cursor is placed before EditField runs, since the field is drawn where the cursor
 * stands. Afterwards the returned text, the screen cells, the colours and the leftover keys are
 * compared. A script that runs out of keys counts as the terminal ending.
 */
#include <gtest/gtest.h>

#include "support/MemoryConsole.h"
#include "shell/Terminal.h"

namespace telvaran {
namespace {

struct EditCase {
    const char* name;
    std::vector<std::string> keys;  // ENTER is added at the end unless the case ends with ESC
    bool upperCase;
    bool digitsOnly;
    const char* result;
};

const std::string Esc(1, keys::Escape);
const std::string Bs(1, keys::Backspace);

// A terminal on its own console, with no program around it.
struct BareTerminal {
    // The terminal is built from the three members above it, so it must stay declared last:
    // members are built in this order and destroyed in reverse.
    MemoryConsole console;
    ScreenScheme scheme = MakeScreenScheme(false);
    int signal = 0;
    Terminal terminal{console, scheme, signal};
};

TEST(LineEditor, EditsTheOfferedFieldInPlace) {
    // Typing overwrites and never inserts. A character typed at the first cell blanks the whole
    // field first, while one typed after a move changes its own cell only. In the nine-digit case
    // the cursor stays on cell 8, so 9 replaces 8 and gives 12345679.
    const std::vector<EditCase> cases{
        {"enter keeps the offer", {}, false, false, "ABCDEFGH"},
        {"first key at the start replaces the offer", {"x", "y"}, false, false, "xy      "},
        {"upper-casing", {"x", "y"}, true, false, "XY      "},
        {"typing after a move keeps the rest", {keys::Right, "z"}, false, false, "AzCDEFGH"},
        {"home then typing replaces the offer", {keys::Right, keys::Home, "1"}, false, false, "1       "},
        {"the last cell is overwritten again", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, false, false, "12345679"},
        {"end then typing", {keys::End, "1", "2"}, false, false, "ABCDEFG2"},
        {"left stops at the start", {keys::Left, keys::Left, keys::Delete}, false, false, "BCDEFGH "},
        {"right stops at the end", {keys::End, keys::Right, keys::Delete}, false, false, "ABCDEFG "},
        {"delete closes the gap", {keys::Right, keys::Right, keys::Delete}, false, false, "ABDEFGH "},
        {"backspace at the start does nothing", {Bs}, false, false, "ABCDEFGH"},
        {"backspace removes the character before", {keys::Right, keys::Right, Bs, "z"}, false, false, "AzDEFGH "},
        {"digits only takes digits and the point", {"a", "1", ".", "-", "2"}, false, true, "1.2     "},
        {"other keys are ignored", {keys::Up, std::string(1, '\x01'), std::string(1, '\xFF')}, false, false, "ABCDEFGH"},
        {"esc keeps the working copy", {"q", Esc}, false, false, "q       "},
    };
    for (const EditCase& c : cases) {
        BareTerminal bare;
        MemoryConsole& console = bare.console;
        for (const std::string& key : c.keys) console.pushKey(key);
        const bool endsWithEsc = !c.keys.empty() && c.keys.back() == Esc;
        // Without a closing ENTER the script would run dry, and the editor would leave as if the
        // terminal had ended.
        if (!endsWithEsc) console.pushKey(std::string(1, keys::Enter));
        console.setCursor(5, 10);
        const Field field = bare.terminal.EditField("ABCDEFGH", c.upperCase, c.digitsOnly);
        EXPECT_EQ(field.text, c.result) << c.name;
        // Leaving with ESC still returns the edited text, so callers have to ask Left() to tell
        // the two exits apart.
        EXPECT_EQ(field.Left(), endsWithEsc) << c.name;
        // Screen columns count from 1 and string positions from 0, so column 10 is index 9.
        EXPECT_EQ(console.rowText(5).substr(9, 8), c.result) << c.name << ": the screen shows the field";
        EXPECT_EQ(console.attrAt(5, 10), bare.scheme.BarColors()) << c.name;
        EXPECT_EQ(console.attr(), bare.scheme.NormalColors()) << c.name;
        // Ignored keys must be consumed too, and nothing may end the edit early.
        EXPECT_EQ(console.pendingKeys(), 0u) << c.name;
    }
}

TEST(LineEditor, TheCursorFollowsTheEditPosition) {
    BareTerminal bare;
    MemoryConsole& console = bare.console;
    console.pushKey(keys::End);
    console.setCursor(3, 20);
    const Field field = bare.terminal.EditField("1234", false, false);  // the script ends: the editor gives up
    EXPECT_TRUE(console.cursorVisible());
    // Four cells from column 20 end at 23, and END goes onto the last character, not past it.
    EXPECT_EQ(console.cursor(), (CursorPos{3, 23}));
    EXPECT_TRUE(field.Left());
    EXPECT_TRUE(bare.terminal.Terminating());
    EXPECT_NE(bare.signal, 0) << "the wait records the signal where the run keeps it";
}

}  // namespace
}  // namespace telvaran
