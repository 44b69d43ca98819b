#include "tables/Decoders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tables/Tables.h"

namespace telvaran {

namespace {

// Index of the hexadecimal digit in the digit table; a character that is not there keeps
// the index found before (the lookup is a plain scan).
size_t HexDigitIndex(char digit, size_t previous) {
    for (size_t index = 0; index < HexDigitTable.size(); ++index)
        if (HexDigitTable[index].size() == 1 && HexDigitTable[index][0] == digit) return index;
    return previous;
}

}  // namespace

BitsResult ByteBits(int value, int bit) {
    // Upper-case hexadecimal without leading zeros, at least two digits. Negative values
    // are written as their 32-bit pattern; only the first and last digit are used, so a
    // value above 255 shows through those two.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(value));
    std::string_view hexText(hex);

    size_t firstIndex = HexDigitIndex(hexText.front(), 0);
    size_t lastIndex = HexDigitIndex(hexText.back(), firstIndex);
    BitsResult result;
    result.bits = std::string(NibbleBitsTable[firstIndex]) + std::string(NibbleBitsTable[lastIndex]);

    // Bit 7 is character 1 and bit 0 character 8; other bit numbers land where the same
    // rule puts them, and nowhere when that lies outside the text.
    long long place = std::llabs(static_cast<long long>(bit) - 7) + 1;
    if (place >= 1 && place <= static_cast<long long>(result.bits.size()))
        result.bitChar = result.bits.substr(static_cast<size_t>(place - 1), 1);
    return result;
}

uint16_t BinaryStringValue(std::string_view text) {
    std::string padded = std::string(16, '0') + std::string(text);
    std::string_view last16 = std::string_view(padded).substr(padded.size() - 16);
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
    auto digitValue = [](char digit) {
        int code = static_cast<unsigned char>(digit);
        return code < 58 ? code - 48 : code - 55;
    };
    return 16 * digitValue(pair[0]) + digitValue(pair[1]);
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

char UpperCase(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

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

// The number text for `significant` digits with `exponentLetter` in the scaled form.
// The value is rounded from its exact decimal expansion (every double has a finite one,
// at most 767 significant digits), so a value exactly halfway rounds away from zero.
std::string FormatNumber(double value, int significant, char exponentLetter) {
    if (std::isnan(value)) return " NaN";
    std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
    if (std::isinf(value)) return sign + "Inf";
    if (value == 0) return " 0";

    // "d.ddd...e+XX": all digits of the exact expansion (trailing zeros included).
    static constexpr int ExpansionDigits = 780;
    char expansion[ExpansionDigits + 16];
    std::snprintf(expansion, sizeof expansion, "%.*e", ExpansionDigits, std::fabs(value));
    std::string_view text(expansion);
    size_t exponentAt = text.find('e');
    std::string digits;
    digits.reserve(exponentAt);
    for (char c : text.substr(0, exponentAt))
        if (c != '.') digits += c;
    int exponent = std::atoi(expansion + exponentAt + 1);

    // Round to the significant digits: a next digit of 5 or more means at least halfway.
    std::string kept = digits.substr(0, significant);
    if (digits[significant] >= '5') {
        int place = significant - 1;
        while (place >= 0 && kept[place] == '9') kept[place--] = '0';
        if (place >= 0) {
            ++kept[place];
        } else {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++exponent;
        }
    }
    kept.erase(kept.find_last_not_of('0') + 1);
    int digitCount = static_cast<int>(kept.size());

    // Fixed form when at most `significant` digits stand before the point and at most
    // `significant` after it (the zeros between the point and the first digit count).
    int integerDigits = exponent >= 0 ? exponent + 1 : 0;
    int fractionDigits = exponent >= 0 ? std::max(0, digitCount - integerDigits)
                                       : -exponent - 1 + digitCount;
    if (integerDigits <= significant && fractionDigits <= significant) {
        std::string body;
        if (exponent >= 0) {
            body = kept.substr(0, std::min(digitCount, integerDigits));
            body.append(static_cast<size_t>(std::max(0, integerDigits - digitCount)), '0');
            if (fractionDigits > 0) body += "." + kept.substr(integerDigits);
        } else {
            body = "." + std::string(static_cast<size_t>(-exponent - 1), '0') + kept;
        }
        return sign + body;
    }

    std::string body = kept.substr(0, 1);
    if (digitCount > 1) body += "." + kept.substr(1);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "%c%c%02d", exponentLetter,
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + body + exponentText;
}

}  // namespace

std::string NumberText(float value) { return FormatNumber(value, 7, 'E'); }
std::string NumberTextDouble(double value) { return FormatNumber(value, 16, 'D'); }

}  // namespace telvaran
