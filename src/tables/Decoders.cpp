#include "tables/Decoders.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tables/Tables.h"

namespace telvaran {

BitsResult ByteBits(int value, int bit) {
    // The first and last digit of the value in upper-case hexadecimal, at least two
    // digits (negative values as their 32-bit pattern): a value above 255 shows through
    // those two.
    const auto pattern = static_cast<uint32_t>(value);
    uint32_t first = 0;
    if (pattern >= 16) {
        first = pattern;
        while (first >= 16) first >>= 4;
    }
    char bits[8];
    std::copy_n(NibbleBitsTable[first].data(), 4, bits);
    std::copy_n(NibbleBitsTable[pattern & 15].data(), 4, bits + 4);
    BitsResult result{std::string(bits, sizeof bits), {}};

    // Bit 7 is character 1 and bit 0 character 8; other bit numbers land where the same
    // rule puts them, and nowhere when that lies outside the text.
    long long place = std::llabs(static_cast<long long>(bit) - 7) + 1;
    if (place >= 1 && place <= static_cast<long long>(sizeof bits)) result.bitChar = std::string(1, bits[place - 1]);
    return result;
}

uint16_t BinaryStringValue(std::string_view text) {
    // The last 16 characters; a shorter text reads as if "0"-filled on the left, which
    // only puts zeros in front.
    const std::string_view last16 = text.substr(text.size() > 16 ? text.size() - 16 : 0);
    uint16_t result = 0;
    for (char digit : last16) {
        result = static_cast<uint16_t>(result << 1);
        if (digit == '1') result |= 1;
    }
    return result;
}

int HexPairValue(std::string_view text) {
    // No check on purpose: callers pass two upper-case hexadecimal digits; anything else
    // gives what the digit rule gives. A shorter text reads as if "0"-filled on the left.
    std::string pair(text.substr(0, 2));
    pair.insert(0, 2 - pair.size(), '0');
    return 16 * HexDigitValue(static_cast<unsigned char>(pair[0])) + HexDigitValue(static_cast<unsigned char>(pair[1]));
}

double RoundToDigits(double value, int power) {
    // Halves go up (towards plus infinity). For negative powers the scale is applied as a
    // whole-number factor, so the result is the double nearest the decimal result
    // (dividing by 0.01, which is not exact in binary, can miss it by one unit).
    if (power < 0) {
        double factor = std::pow(10.0, -power);
        return std::floor(value * factor + 0.5) / factor;
    }
    double scale = std::pow(10.0, power);
    return std::floor(value / scale + 0.5) * scale;
}

std::string TrimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string WithoutControlCharacters(std::string text) {
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
    return text;
}

char UpperCase(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }
char LowerCase(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string UpperCase(std::string text) {
    for (char& ch : text) ch = UpperCase(ch);
    return text;
}

std::string FixedWidth(std::string_view text, size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

namespace {

// A positive finite double as odd * 2^twos.
struct OddTimesPowerOfTwo {
    uint64_t odd;
    int twos;
};

OddTimesPowerOfTwo Decompose(double magnitude) {
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const int field = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int twos = -1074;  // subnormal
    if (field != 0) {
        mantissa |= uint64_t{1} << 52;
        twos = field - 1075;
    }
    const int zeros = std::countr_zero(mantissa);
    return {mantissa >> zeros, twos + zeros};
}

// Whether factor * 5^count equals target, without overflow.
bool TimesPowerOfFiveIs(uint64_t factor, int count, uint64_t target) {
    for (int i = 0; i < count; ++i) {
        if (factor > target / 5) return false;
        factor *= 5;
    }
    return factor == target;
}

// Whether the magnitude lies exactly halfway between digits * 10^power and the next
// step up, that is equals (2 * digits + 1) * 5^power * 2^(power - 1): both sides are
// then the same odd number times the same power of two.
bool IsHalfwayAbove(double magnitude, uint64_t digits, int power) {
    const OddTimesPowerOfTwo value = Decompose(magnitude);
    if (value.twos != power - 1) return false;
    const uint64_t odd = 2 * digits + 1;
    return power >= 0 ? TimesPowerOfFiveIs(odd, power, value.odd) : TimesPowerOfFiveIs(value.odd, -power, odd);
}

// The magnitude rounded to `significant` digits, halves away from zero: its digits
// (trailing zeros dropped) and the decimal exponent of the first one.
struct RoundedDigits {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// Exact for the precisions used (up to 10^22).
constexpr double PowerOfTen(int count) {
    double power = 1;
    for (int i = 0; i < count; ++i) power *= 10;
    return power;
}

// Not for whole numbers below 10^significant: FormatNumber writes those itself.
RoundedDigits RoundMagnitude(double magnitude, int significant) {
    RoundedDigits rounded;
    char* const digits = rounded.digits;
    // "d.ddd...e+XX", exact and correctly rounded; only an exact tie may have gone
    // down (to the even digit), and that is put right here.
    char text[48];
    char* const end =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, significant - 1).ptr;
    char* const letter = std::find(text, end, 'e');
    digits[0] = text[0];
    std::copy(text + 2, letter, digits + 1);
    rounded.count = significant;
    std::from_chars(letter + (letter[1] == '+' ? 2 : 1), end, rounded.exponent);
    uint64_t value = 0;
    for (int i = 0; i < significant; ++i) value = value * 10 + static_cast<uint64_t>(digits[i] - '0');
    if (IsHalfwayAbove(magnitude, value, rounded.exponent - (significant - 1))) {
        int place = significant - 1;
        while (place >= 0 && digits[place] == '9') digits[place--] = '0';
        if (place >= 0) {
            ++digits[place];
        } else {
            digits[0] = '1';
            ++rounded.exponent;
        }
    }
    while (rounded.count > 1 && digits[rounded.count - 1] == '0') --rounded.count;
    return rounded;
}

NumberChars Copied(std::string_view text) {
    NumberChars chars;
    chars.size = static_cast<size_t>(std::copy(text.begin(), text.end(), chars.text) - chars.text);
    return chars;
}

// The number text for `significant` digits with `exponentLetter` in the scaled form; a
// value exactly halfway rounds away from zero.
NumberChars FormatNumber(double value, int significant, char exponentLetter) {
    if (std::isnan(value)) return Copied(" NaN");
    const bool negative = std::signbit(value) && value != 0;
    if (std::isinf(value)) return Copied(negative ? "-Inf" : " Inf");
    if (value == 0) return Copied(" 0");

    NumberChars chars;
    char* const text = chars.text;
    const double magnitude = std::fabs(value);
    if (magnitude < PowerOfTen(significant) && magnitude == std::floor(magnitude)) {
        // A whole number that fits the digits: the sign and its digits, no rounding.
        text[0] = negative ? '-' : ' ';
        const char* const end = std::to_chars(text + 1, text + sizeof chars.text, static_cast<uint64_t>(magnitude)).ptr;
        chars.size = static_cast<size_t>(end - text);
        return chars;
    }

    const RoundedDigits rounded = RoundMagnitude(magnitude, significant);
    const char* digits = rounded.digits;
    const int digitCount = rounded.count;
    const int exponent = rounded.exponent;

    char* out = text;
    *out++ = negative ? '-' : ' ';
    // Fixed form when at most `significant` digits stand before the point and at most
    // `significant` after it (the zeros between the point and the first digit count).
    const int integerDigits = exponent >= 0 ? exponent + 1 : 0;
    const int fractionDigits = exponent >= 0 ? std::max(0, digitCount - integerDigits) : -exponent - 1 + digitCount;
    if (integerDigits <= significant && fractionDigits <= significant) {
        if (exponent >= 0) {
            const int shown = std::min(digitCount, integerDigits);
            out = std::copy(digits, digits + shown, out);
            out = std::fill_n(out, integerDigits - shown, '0');
            if (fractionDigits > 0) {
                *out++ = '.';
                out = std::copy(digits + integerDigits, digits + digitCount, out);
            }
        } else {
            *out++ = '.';
            out = std::fill_n(out, -exponent - 1, '0');
            out = std::copy(digits, digits + digitCount, out);
        }
    } else {
        *out++ = digits[0];
        if (digitCount > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + digitCount, out);
        }
        *out++ = exponentLetter;
        *out++ = exponent < 0 ? '-' : '+';
        const int power = std::abs(exponent);
        if (power < 10) *out++ = '0';
        out = std::to_chars(out, text + sizeof chars.text, power).ptr;
    }
    chars.size = static_cast<size_t>(out - text);
    return chars;
}

}  // namespace

NumberChars NumberTextChars(float value) { return FormatNumber(value, 7, 'E'); }
std::string NumberText(float value) { return std::string(NumberTextChars(value).View()); }
std::string NumberTextDouble(double value) { return std::string(FormatNumber(value, 16, 'D').View()); }

}  // namespace telvaran
