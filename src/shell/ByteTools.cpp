/*
 * Two keyboard-driven tools share one course: clear the screen, prompt through the line-entry
 * routines, show a result and wait for a key. A prompt given up by termination ends either tool at
 * once. The calculator works on the typed numbers alone, while the viewer reads a byte of the
 * shared image in app and can overwrite it there.
 */
#include "shell/ByteTools.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "shell/App.h"
#include "shell/LineEntry.h"
#include "shell/Services.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// A number from first to last; others are refused with the error tone and asked again,
// since they name no byte of the image.
std::optional<long> InputInRange(App& app, std::string_view prompt, long first, long last) {
    while (true) {
        std::optional<long> number = InputNumber(app, prompt);
        // An empty result is passed on, so termination ends the loop. The range is tested after
        // rounding: for 1-16, a typed 16.4 arrives as 16 and is taken, while 16.5 arrives as 17
        // and is refused.
        if (!number || (*number >= first && *number <= last)) return number;
        ErrorTone(app);
    }
}

bool IsHexPair(const std::string& text) {
    // The casts matter because isxdigit is undefined for negative char values.
    return text.size() == 2 && std::isxdigit(static_cast<unsigned char>(text[0])) &&
           std::isxdigit(static_cast<unsigned char>(text[1]));
}

}  // namespace

void BitCalculator(App& app) {
    Console& console = app.console;
    console.setAttr(app.scheme.NormalColors());
    console.clear();
    console.write("\n\n");
    std::optional<long> number = InputNumber(app, "Please enter DECIMAL number (0-255) :");
    if (!number) return;
    console.write("\n");
    std::optional<long> bit = InputNumber(app, "Please enter BIT POS'N (0-7) :");
    if (!bit) return;

    BitsResult result = ByteBits(static_cast<int>(*number), static_cast<int>(*bit));
    console.write("\n");
    console.write("That bit is a " + result.bitChar + "\n");
    console.write("\n");
    console.write("Binary = " + result.bits + "\n");
    console.write("BIT      76543210\n");
    app.shell.ClockShown = false;
    WaitForKey(app);
}

void ByteViewer(App& app) {
    Console& console = app.console;
    ConfigImage& image = app.image;
    console.setAttr(app.scheme.NormalColors());
    console.clear();
    std::optional<long> offset = InputInRange(app, "Please enter byte offset (1-16) ", 1, 16);
    if (!offset) return;
    // Rows past a standard image's end can be looked at too; only 1-512 exist.
    std::optional<long> row = InputInRange(
        app, image.Expanded() ? "Please enter row (1-512)" : "Please enter row (1-384)", 1,
        ConfigImage::MaxRows);
    if (!row) return;

    int byteRow = static_cast<int>(*row);
    int byteOffset = static_cast<int>(*offset);
    int value = image.ImageByte(byteRow, byteOffset);
    char decimalLine[40];
    std::snprintf(decimalLine, sizeof decimalLine, "That value is : %4d decimal\n", value);
    char hexLine[40];
    // The empty string padded to 18 puts the hex digits under the last two columns of the
    // four-wide decimal field.
    std::snprintf(hexLine, sizeof hexLine, "%18s%-2X hex\n", "", value);
    console.write("\n");
    console.write(decimalLine);
    console.write(hexLine);
    console.write("\n");

    std::string answer = InputText(app, "Change it? (Y/N)");
    // A prompt that was given up returns an empty text, just as a bare ENTER does, so termination
    // has to be asked for separately.
    if (Terminating(app)) return;
    if (UpperCase(answer) == "Y") {
        std::string newValue = InputText(app, "New Value (hex):");
        if (Terminating(app)) return;
        // A single digit is completed to a pair: "a" becomes "0A". Anything that is still not two
        // hex digits leaves the byte as it was.
        if (newValue.size() == 1) newValue = "0" + newValue;
        newValue = UpperCase(newValue);
        if (IsHexPair(newValue)) {
            image.SetImageByte(byteRow, byteOffset, static_cast<uint8_t>(HexPairValue(newValue)));
            console.write("Value Changed to " + newValue + "\n");
        }
    }

    PressAnyKey(app);
    app.shell.ClockShown = false;
    WaitForKey(app);
}

}  // namespace telvaran
