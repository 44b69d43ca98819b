#pragma once
// Small decoders shared by the reports.
#include <cstdint>
#include <string>
#include <string_view>

namespace telvaran {

struct BitsResult {
    std::string bits;     // eight "0"/"1" characters, most significant first
    std::string bitChar;  // the character standing for the asked bit (may be empty)
};
BitsResult ByteBits(int value, int bit);
// ByteBits(value, bit).bitChar of a byte and a bit 0-7, without the strings.
constexpr char BitChar(uint8_t value, int bit) { return (value >> bit) & 1 ? '1' : '0'; }
uint16_t BinaryStringValue(std::string_view text);
int HexPairValue(std::string_view text);
// The digit rule of HexPairValue: "0"-"9" and "A"-"F" give their values, any other
// character code what the same arithmetic gives it.
constexpr int HexDigitValue(unsigned char code) { return code < 58 ? code - 48 : code - 55; }
// A 16-bit word as its four upper-case hexadecimal digits ("03A0"), as every screen, page
// and form shows a memory address; bits above the sixteenth are dropped. Held in the value
// itself: a text view or a string on demand, no allocation.
class HexWord {
public:
    constexpr explicit HexWord(int value) {
        for (int place = 3; place >= 0; --place, value >>= 4) digits_[place] = "0123456789ABCDEF"[value & 15];
    }
    constexpr std::string_view View() const { return {digits_, sizeof digits_}; }
    constexpr operator std::string_view() const { return View(); }
    std::string Text() const { return std::string(View()); }

private:
    char digits_[4]{};
};
double RoundToDigits(double value, int power);
std::string TrimRight(std::string_view text);
// The text without its leading and trailing blanks (inline: every exported setting
// trims two texts).
inline std::string_view TrimmedView(std::string_view text) {
    size_t first = 0, end = text.size();
    while (first < end && text[first] == ' ') ++first;
    while (end > first && text[end - 1] == ' ') --end;
    if (first == end) return {};
    return text.substr(first, end - first);
}
// The text with each control character made "?": a file name or a text read from a file
// goes to a terminal, a printer or a report file, which must not take it as a command.
std::string WithoutControlCharacters(std::string text);
// The text with a-z made A-Z (names and answers are compared in upper case).
// ASCII letters only, whatever the locale: the dump's names and the typed keys are ASCII.
char UpperCase(char ch);
std::string UpperCase(std::string text);
char LowerCase(char ch);
// Blank-fills on the right and cuts to the width (fixed-width text fields).
std::string FixedWidth(std::string_view text, size_t width);

// The text reports print for a computed number: a sign character (blank or "-"), then
// the value rounded to 7 significant digits (single precision) or 16 (double).
std::string NumberText(float value);
std::string NumberTextDouble(double value);

// The same text in a buffer of its own, for report lines put together in place (the
// longest text, a scaled double, has 23 characters).
struct NumberChars {
    char text[24];
    size_t size = 0;
    std::string_view View() const { return {text, size}; }
};
NumberChars NumberTextChars(float value);

}  // namespace telvaran
