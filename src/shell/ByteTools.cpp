/*
 * Runs two question-and-answer screens on the console. Both clear it, ask for their numbers
 * through the line entry and end in a wait for a key, so the result stays readable. The first only
 * computes from what is typed; the second reads one byte of the caller's image and can write a new
 * value to the same row and offset. A wait given up at a question returns at once, with nothing
 * more shown or changed.
 */
#include "shell/ByteTools.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "shell/LineEntry.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// A number from first to last; others are refused with the error tone and asked again,
// since they name no byte of the image.
std::optional<long> InputInRange(Terminal& terminal, std::string_view prompt, long first, long last) {
    // ESC is ignored here, so an empty result means termination and must go out before the range
    // test reads it. With 1 to 16, an entry of 17 sounds the tone and prompts again.
    while (true) {
        std::optional<long> number = InputNumber(terminal, prompt, EscapeKey::Ignored, Clock::Shown);
        if (!number || (*number >= first && *number <= last)) return number;
        terminal.ErrorTone();
    }
}

bool IsHexPair(const std::string& text) {
    return text.size() == 2 && std::isxdigit(static_cast<unsigned char>(text[0])) &&
           std::isxdigit(static_cast<unsigned char>(text[1]));
}

}  // namespace

void BitCalculator(Terminal& terminal) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    console.write("\n\n");
    std::optional<long> number = InputNumber(terminal, "Please enter DECIMAL number (0-255) :", EscapeKey::Ignored, Clock::Shown);
    if (!number) return;
    console.write("\n");
    std::optional<long> bit = InputNumber(terminal, "Please enter BIT POS'N (0-7) :", EscapeKey::Ignored, Clock::Shown);
    if (!bit) return;

    BitsResult result = ByteBits(static_cast<int>(*number), static_cast<int>(*bit));
    console.write("\n");
    console.write("That bit is a " + result.bitChar + "\n");
    console.write("\n");
    console.write("Binary = " + result.bits + "\n");
    // The labels are both nine characters wide, so the first binary digit stands above the 7.
    console.write("BIT      76543210\n");
    terminal.WaitForKey();
}

void ByteViewer(Terminal& terminal, ConfigImage& image) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    std::optional<long> offset = InputInRange(terminal, "Please enter byte offset (1-16) ", 1, 16);
    if (!offset) return;
    // Rows past a standard image's end can be looked at too; only 1-512 exist.
    std::optional<long> row = InputInRange(
        terminal, image.Expanded() ? "Please enter row (1-512)" : "Please enter row (1-384)", 1,
        ConfigImage::MaxRows);
    if (!row) return;

    const int byteRow = static_cast<int>(*row), byteOffset = static_cast<int>(*offset);
    int value = image.ImageByte(byteRow, byteOffset);
    char decimalLine[40];
    std::snprintf(decimalLine, sizeof decimalLine, "That value is : %4d decimal\n", value);
    // Both values end in column 20: 255 prints as " 255" after 16 characters, FF after 18 blanks.
    char hexLine[40];
    std::snprintf(hexLine, sizeof hexLine, "%18s%-2X hex\n", "", value);
    console.write("\n");
    console.write(decimalLine);
    console.write(hexLine);
    console.write("\n");

    std::string answer = InputText(terminal, "Change it? (Y/N)", Clock::Shown);
    // Termination also gives an empty answer, which would otherwise pass for a no and lead to the
    // key wait.
    if (terminal.Terminating()) return;
    if (UpperCase(answer) == "Y") {
        std::string newValue = InputText(terminal, "New Value (hex):", Clock::Shown);
        if (terminal.Terminating()) return;
        // A single digit is padded, so "a" is stored as 0A. An empty or longer entry fails the
        // pair test and leaves the byte as it was.
        if (newValue.size() == 1) newValue = "0" + newValue;
        newValue = UpperCase(newValue);
        if (IsHexPair(newValue)) {
            image.SetImageByte(byteRow, byteOffset, static_cast<uint8_t>(HexPairValue(newValue)));
            console.write("Value Changed to " + newValue + "\n");
        }
    }

    terminal.PressAnyKey();
    terminal.WaitForKey();
}

}  // namespace telvaran
