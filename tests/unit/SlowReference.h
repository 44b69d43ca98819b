#pragma once
// The program's earlier, plainly written routines, kept as references for the fast ones
// that replaced them: the tests compare the two over many inputs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "image/ConfigImage.h"
#include "image/HexDump.h"

namespace telvaran::reference {

// The number text rounded from the value's exact decimal expansion (every double has a
// finite one, at most 767 significant digits), so a value exactly halfway rounds away
// from zero.
inline std::string FormatNumber(double value, int significant, char exponentLetter) {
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
    // The digits without the point after the first.
    std::string digits = std::string(text.substr(0, 1)) + std::string(text.substr(2, exponentAt - 2));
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

    int integerDigits = exponent >= 0 ? exponent + 1 : 0;
    int fractionDigits = exponent >= 0 ? std::max(0, digitCount - integerDigits) : -exponent - 1 + digitCount;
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
    std::snprintf(exponentText, sizeof exponentText, "%c%c%02d", exponentLetter, exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return sign + body + exponentText;
}

inline std::string NumberText(float value) { return FormatNumber(value, 7, 'E'); }
inline std::string NumberTextDouble(double value) { return FormatNumber(value, 16, 'D'); }

// The dump's lines taken one character at a time: CR LF, LF or CR end a line; only the
// first 44 characters are kept.
struct Line {
    std::string text;
    size_t length = 0;
};

inline std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    size_t position = 0;
    auto get = [&]() -> int { return position < bytes.size() ? static_cast<unsigned char>(bytes[position++]) : EOF; };
    bool skipLineFeed = false;
    for (;;) {
        Line line;
        int ch = get();
        if (skipLineFeed) {
            skipLineFeed = false;
            if (ch == '\n') ch = get();
        }
        if (ch == EOF) return lines;
        while (ch != EOF && ch != '\n' && ch != '\r') {
            if (line.length < 44) line.text.push_back(static_cast<char>(ch));
            ++line.length;
            ch = get();
        }
        skipLineFeed = ch == '\r';
        lines.push_back(line);
    }
}

inline int PairValue(std::string_view text, size_t position) {  // position 1-based
    std::string pair(text.substr(position - 1, 2));
    pair.insert(0, 2 - pair.size(), '0');
    auto digitValue = [](char digit) {
        int code = static_cast<unsigned char>(digit);
        return code < 58 ? code - 48 : code - 55;
    };
    return 16 * digitValue(pair[0]) + digitValue(pair[1]);
}

inline bool IsRecordLine(const Line& line) { return line.length == 43 && line.text[0] == ':'; }

inline std::string ExpectedChecksum(const Line& line) {
    int sum = 0;
    for (int i = 0; i < 20; ++i) sum += 256 - PairValue(line.text, 2 + 2 * i);
    static const char* digits = "0123456789ABCDEF";
    if (sum >= 0 && sum < 16) return std::string(1, digits[sum]);
    const unsigned low = static_cast<unsigned>(sum) & 0xFFu;
    return {digits[low >> 4], digits[low & 15]};
}

inline bool ChecksumMatches(const Line& line) { return line.text.compare(41, 2, ExpectedChecksum(line)) == 0; }

// The whole load of a dump held in memory, without progress or stop.
inline HexResult ReadHexDump(std::string_view bytes, ConfigImage& image) {
    HexResult result;
    const std::vector<Line> lines = SplitLines(bytes);
    result.totalLines = static_cast<int>(lines.size());
    ConfigImage loaded;
    int stored = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        if (!IsRecordLine(line)) continue;
        ++result.records;
        if (!ChecksumMatches(line)) {
            result.status = HexStatus::ChecksumError;
            result.failingLine = static_cast<int>(index + 1);
            return result;
        }
        if (result.records > ConfigImage::MaxRows) continue;
        stored = result.records;
        for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset) {
            const int value = PairValue(line.text, 10 + 2 * (offset - 1));
            loaded.SetImageByte(stored, offset, static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value));
        }
    }
    if (result.records == 0) {
        result.status = HexStatus::NoDataRecords;
        return result;
    }
    loaded.SetRowCount(stored > 385 ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
    image = loaded;
    result.status = HexStatus::Loaded;
    return result;
}

}  // namespace telvaran::reference
