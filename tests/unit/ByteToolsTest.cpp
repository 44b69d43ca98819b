/*
 * Drives the interactive byte tools and the line entry beneath them with scripted keys on an
 * in-memory console, then compares the resulting screen rows, image bytes and terminal state. A
 * test queues its keys before it calls the tool, since the call runs through the whole dialogue
 * and returns only when the keys are used up or the tool ends. Numbers typed at a prompt pass
 * through the same line entry that has tests of its own here, so its rounding and refusals also
 * shape what the tools accept. Tests that end normally supply one extra key for the closing wait,
 * while those named for keys running out stop short and expect the terminal to be terminating.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/MemoryConsole.h"
#include "shell/ByteTools.h"
#include "shell/LineEntry.h"
#include "shell/Terminal.h"
#include "support/PageText.h"
#include "support/ReportRun.h"

namespace telvaran {
namespace {

using testing::ScreenRun;
using testing::TrimmedRows;

// A console whose clock moves on while the last scripted key is awaited: a wait that
// shows the clock draws the new time on row 25 then.
class MovingClockConsole : public MemoryConsole {
public:
    // Plays one timeout before the last key: the first timed wait with a single key left moves the
    // clock and returns nothing, without consuming that key. The next call goes to the base
    // console and can deliver it. Without moved_, each timed wait would time out again and the
    // last key would never arrive that way.
    std::optional<std::string> readKey(int timeoutMs) override {
        if (timeoutMs > 0 && pendingKeys() == 1 && !moved_) {
            moved_ = true;
            setTime(MovedTime);
            return std::nullopt;
        }
        return MemoryConsole::readKey(timeoutMs);
    }
    static constexpr const char* MovedTime = "10:00:01";

private:
    bool moved_ = false;
};

// The terminal on that console.
using MovingClockRun = testing::ScreenRunOn<MovingClockConsole>;

template <typename Run>
std::string Row(const Run& h, int row) {
    return TrimmedRows(h.console, row, row).front();
}

template <typename Run>
bool ScreenHas(const Run& h, const std::string& text) {
    return h.console.screenText().find(text) != std::string::npos;
}

// The tools end with a key wait; the extra key shows they did not stop on their own.
template <typename Run>
void Finish(Run& h) {
    // Zero pending keys proves that the closing wait took the extra key; a tool that returned
    // early would leave it in the queue.
    EXPECT_EQ(h.console.pendingKeys(), 0u);
    EXPECT_FALSE(h.terminal.Terminating());
}

TEST(BitCalculator, ShowsTheBitAndTheBinaryFormUnderTheBitRuler) {
    MovingClockRun h;  // the tool's last wait sees the clock move
    // 165 is 128 + 32 + 4 + 1, hence 10100101. Bit 0 is the rightmost digit, the one above the
    // ruler's 0, so it is a 1.
    h.console.pushKeys("165\r0\rx");
    BitCalculator(h.terminal);
    EXPECT_EQ(TrimmedRows(h.console, 1, 10), (std::vector<std::string>{
                  "",
                  "",
                  "Please enter DECIMAL number (0-255) :? 165",
                  "",
                  "Please enter BIT POS'N (0-7) :? 0",
                  "",
                  "That bit is a 1",
                  "",
                  "Binary = 10100101",
                  "BIT      76543210",
              }));
    EXPECT_FALSE(ScreenHas(h, MovingClockConsole::MovedTime)) << "the clock was drawn over the tool";
    Finish(h);
}

TEST(BitCalculator, TakesOutOfRangeEntriesAsTheDecoderDoes) {
    struct Case {
        const char* keys;
        const char* bitLine;
        const char* binaryLine;
    };
    // An entry above 255 is not refused: 300 is hexadecimal 12C, its first and last digits make
    // 1C, and that is 00011100, whose bit 2 is 1.
    const Case cases[] = {
        {"165\r6\rx", "That bit is a 0", "Binary = 10100101"},
        {"300\r2\rx", "That bit is a 1", "Binary = 00011100"},   // 12C: first and last digit
        {"64\r8\rx", "That bit is a 1", "Binary = 01000000"},    // character 2
        {"255\r15\rx", "That bit is a", "Binary = 11111111"},    // outside: no character
        {"164.6\r0.4\rx", "That bit is a 1", "Binary = 10100101"},  // rounded to 165 and 0
    };
    for (const Case& c : cases) {
        ScreenRun h;
        h.console.pushKeys(c.keys);
        BitCalculator(h.terminal);
        EXPECT_EQ(Row(h, 7), c.bitLine) << c.keys;
        EXPECT_EQ(Row(h, 9), c.binaryLine) << c.keys;
        Finish(h);
    }
}

TEST(BitCalculator, GivesUpWhenTheKeysRunOut) {
    ScreenRun h;
    // No ENTER follows the digits, so the first number is never completed and the prompt for the
    // bit must not appear.
    h.console.pushKeys("16");
    BitCalculator(h.terminal);
    EXPECT_TRUE(h.terminal.Terminating());
    EXPECT_FALSE(ScreenHas(h, "BIT POS'N"));
}

TEST(LineEntry, EchoesTypedKeysAndBackspaceErases) {
    ScreenRun h;
    // The line grows to "1x", backspace leaves "1", and 6 makes "16". Character 127 erases like
    // backspace, leaving "1"; the Left key adds nothing, and 5 gives "15".
    h.console.pushKeys("1x\b6");
    h.console.pushKey(std::string(1, 127));
    h.console.pushKey(keys::Left);  // extended keys are not part of a line
    h.console.pushKeys("5\r");
    EXPECT_EQ(InputText(h.terminal, "Offset"), "15");
    EXPECT_EQ(Row(h, 1), "Offset? 15");
    EXPECT_EQ(h.console.cursor(), (CursorPos{2, 1}));
}

TEST(LineEntry, BackspaceOnAnEmptyLineLeavesThePrompt) {
    ScreenRun h;
    // Both backspaces arrive with nothing typed; if they erased anyway, they would eat into the
    // prompt text that the row check compares.
    h.console.pushKeys("\b\bA\r");
    EXPECT_EQ(InputText(h.terminal, "Change it? (Y/N)"), "A");
    EXPECT_EQ(Row(h, 1), "Change it? (Y/N)? A");
}

TEST(LineEntry, ANonNumberIsRefusedWithRedoFromStart) {
    ScreenRun h;
    // An empty line is refused like "1a", not read as 0, and so is the hexadecimal form 0x10. Each
    // refusal takes two rows, the entry and the message, so the accepted fourth entry stands on
    // row 7.
    h.console.pushKeys("1a\r\r0x10\r-2.5\r");
    EXPECT_EQ(InputNumber(h.terminal, "N"), -3);  // rounded to the nearest, halves away from 0
    EXPECT_EQ(TrimmedRows(h.console, 1, 7), (std::vector<std::string>{
                  "N? 1a",
                  "Redo from start",
                  "N?",
                  "Redo from start",
                  "N? 0x10",
                  "Redo from start",
                  "N? -2.5",
              }));
}

TEST(LineEntry, AcceptsDecimalNumberForms) {
    struct Case {
        const char* typed;
        long value;
    };
    // Blanks around the number and a leading plus are accepted, and D works as an exponent letter
    // like E: 2.5d1 is 25. Rounding takes .6 up to 1 and -0.4 to 0.
    const Case cases[] = {{" 12 \r", 12}, {"+7\r", 7}, {".6\r", 1}, {"1E2\r", 100},
                          {"2.5d1\r", 25}, {"-0.4\r", 0}};
    for (const Case& c : cases) {
        ScreenRun h;
        h.console.pushKeys(c.typed);
        EXPECT_EQ(InputNumber(h.terminal, "N"), c.value) << c.typed;
    }
}

TEST(LineEntry, GivesUpWhenTheKeysRunOut) {
    ScreenRun h;
    h.console.pushKeys("12");
    EXPECT_EQ(InputNumber(h.terminal, "N"), std::nullopt);
    EXPECT_TRUE(h.terminal.Terminating());
    // Text entry has no separate result for exhausted keys: it returns an empty string, so
    // Terminating() is what tells this from an empty answer.
    EXPECT_EQ(InputText(h.terminal, "T"), "");
}

TEST(ByteViewer, ShowsTheByteInDecimalAndHexUnderIt) {
    MovingClockRun h;  // the tool's last wait sees the clock move
    // The image takes row first and offset second, but the tool asks for the offset first, so row
    // 3, offset 5 is typed as 5 and then 3.
    h.image.SetImageByte(3, 5, 10);
    h.console.pushKeys("5\r3\rN\rx");
    ByteViewer(h.terminal, h.image);
    EXPECT_EQ(TrimmedRows(h.console, 1, 8), (std::vector<std::string>{
                  "Please enter byte offset (1-16) ? 5",
                  "Please enter row (1-384)? 3",
                  "",
                  "That value is :   10 decimal",
                  std::string(18, ' ') + "A  hex",
                  "",
                  "Change it? (Y/N)? N",
                  "",
              }));
    EXPECT_NE(Row(h, 25).find("PRESS ANY KEY TO CONTINUE"), std::string::npos);
    EXPECT_EQ(h.image.ImageByte(3, 5), 10);
    EXPECT_FALSE(ScreenHas(h, MovingClockConsole::MovedTime)) << "the clock was drawn over the tool";
    Finish(h);
}

TEST(ByteViewer, TwoHexDigitsStandUnderTheDecimalFieldsLastPlaces) {
    ScreenRun h;
    h.image.SetImageByte(1, 16, 255);
    h.console.pushKeys("16\r1\rn\rx");
    ByteViewer(h.terminal, h.image);
    // The decimal field ends in column 20: 255 fills columns 18 to 20 and FF stands in 19 and 20.
    // A single hex digit also starts in column 19.
    EXPECT_EQ(Row(h, 4), "That value is :  255 decimal");
    EXPECT_EQ(Row(h, 5), std::string(18, ' ') + "FF hex");
}

TEST(ByteViewer, AsksForTheRowInTheRangeOfTheImage) {
    ScreenRun h;
    h.image.SetRowCount(ConfigImage::ExpandedRows);
    h.console.pushKeys("1\r512\rN\rx");
    ByteViewer(h.terminal, h.image);
    EXPECT_EQ(Row(h, 2), "Please enter row (1-512)? 512");
}

TEST(ByteViewer, ChangesTheByteOnlyForTwoHexDigits) {
    struct Case {
        const char* answers;  // "Change it?" answer and new value, each ended by ENTER
        int byte;             // the byte afterwards (it held 10)
        const char* changedLine;
    };
    // One hex digit is enough, and 7 is shown padded as 07. A wrong digit, a third digit, an empty
    // line or a blank leaves the 10 in place. Only a lone Y in either case leads to the new value;
    // YES counts as a refusal.
    const Case cases[] = {
        {"Y\r7\r", 0x07, "Value Changed to 07"},
        {"y\rff\r", 255, "Value Changed to FF"},
        {"Y\rA0\r", 160, "Value Changed to A0"},
        {"Y\rG1\r", 10, nullptr},
        {"Y\r123\r", 10, nullptr},
        {"Y\r\r", 10, nullptr},
        {"Y\r \r", 10, nullptr},
        {"YES\r", 10, nullptr},
        {"\r", 10, nullptr},
    };
    for (const Case& c : cases) {
        ScreenRun h;
        h.image.SetImageByte(200, 9, 10);
        h.console.pushKeys("9\r200\r");
        h.console.pushKeys(c.answers);
        h.console.pushKeys("x");
        ByteViewer(h.terminal, h.image);
        EXPECT_EQ(h.image.ImageByte(200, 9), c.byte) << c.answers;
        EXPECT_EQ(ScreenHas(h, "Value Changed to "), c.changedLine != nullptr) << c.answers;
        if (c.changedLine) {
            EXPECT_EQ(Row(h, 9), c.changedLine) << c.answers;
        }
        Finish(h);
    }
}

TEST(ByteViewer, RowsPastAStandardImageCanBeChanged) {
    ScreenRun h;
    h.console.pushKeys("1\r400\rY\r5A\rx");
    ByteViewer(h.terminal, h.image);
    EXPECT_EQ(h.image.ImageByte(400, 1), 0x5A);
    // Rows hold 16 bytes and both row and offset count from 1, so row 400, offset 1 is address 399
    // * 16 = 6384.
    EXPECT_EQ(h.image.ImageByte(MemoryAddress{(400 - 1) * 16}), 0x5A);
}

TEST(ByteViewer, AsksAgainForAnOffsetOrRowThatNamesNoByte) {
    ScreenRun h;
    // Offsets 0 and 17 and rows 0 and 513 are refused, each with one tone, which makes the four
    // counted below. Only the refused question is repeated: the accepted offset 2 is kept while
    // the row is asked again.
    h.console.pushKeys("0\r17\r2\r0\r513\r4\rN\rx");
    ByteViewer(h.terminal, h.image);
    EXPECT_EQ(TrimmedRows(h.console, 1, 6), (std::vector<std::string>{
                  "Please enter byte offset (1-16) ? 0",
                  "Please enter byte offset (1-16) ? 17",
                  "Please enter byte offset (1-16) ? 2",
                  "Please enter row (1-384)? 0",
                  "Please enter row (1-384)? 513",
                  "Please enter row (1-384)? 4",
              }));
    EXPECT_EQ(h.console.tones(), 4);
    Finish(h);
}

TEST(ByteViewer, GivesUpWhenTheKeysRunOut) {
    ScreenRun h;
    // The keys end after the Y, before a new value is typed, so the byte must keep its 0.
    h.console.pushKeys("1\r1\rY\r");
    ByteViewer(h.terminal, h.image);
    EXPECT_TRUE(h.terminal.Terminating());
    EXPECT_EQ(h.image.ImageByte(1, 1), 0);
}

}  // namespace
}  // namespace telvaran
