#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "reports/ByteText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

enum class NumberKind { Autodial, Antidial };

// Texts of the digit codes 0xA to 0xE; 0x0 to 0x9 are the digits and 0xF ends a number.
// "<???> " is written as a raw string so that the compiler does not read a trigraph.
constexpr std::array<const char*, 5> AutodialCodeTexts{R"(<???> )", "<pause> ", "<macro C> ", "<macro A> ",
                                                       "<macro B> "};
constexpr std::array<const char*, 5> AntidialCodeTexts{"<wildcard> ", "<global> ", R"(<???> )", R"(<???> )",
                                                       R"(<???> )"};

struct NumberGroup {
    int firstNumber;   // the number (location) of the group's first field
    int lastNumber;
    int firstAddress;  // of the first field; the k-th field starts bytesPerField * k later
    int bytesPerField;
    int codesExamined;
    const char* label;
    const char* separator;
    NumberKind kind;
    bool blankLineBefore;  // an empty line separates the sections of the report
};

// Report order. In memory: emergency 0-9, user 10-99 and antidial 0-4 are one run from
// 0x0400 to 0x05FD; user 100-249 fill 0x1020 to 0x15FB; antidial 5-9 fill 0x169C to 0x16B9.
constexpr std::array<NumberGroup, 7> NumberGroups{{
    {0, 9, 0x0400, 6, 11, "Emergency Autodial # ", "...... ", NumberKind::Autodial, false},
    {10, 39, 0x043C, 6, 11, "User Autodial Loc. # ", "..... ", NumberKind::Autodial, true},
    {40, 99, 0x04F0, 4, 8, "User Autodial Loc. # ", "..... ", NumberKind::Autodial, false},
    {100, 199, 0x1020, 6, 11, "User Autodial Loc. # ", "..... ", NumberKind::Autodial, false},
    {200, 249, 0x1278, 18, 35, "User Autodial Loc. # ", ".... ", NumberKind::Autodial, true},
    {0, 4, 0x05E0, 6, 11, "Antidial # ", "....... ", NumberKind::Antidial, true},
    {5, 9, 0x169C, 6, 11, "Antidial # ", "....... ", NumberKind::Antidial, false},
}};

constexpr char EndOfNumber = 'F';

// Each byte gives its low nibble first, then its high nibble.
std::string DigitString(const ConfigImage& image, int firstAddress, int bytes) {
    std::string digits;
    ByteCursor cursor = ByteCursor::AtAddress(firstAddress);
    for (int i = 0; i < bytes; ++i) {
        const int value = cursor.Take(image);
        digits += HexDigit(value & 0x0F);
        digits += HexDigit(value >> 4);
    }
    return digits;
}

std::string NumberTextOfCodes(const std::string& digits, int codesExamined, NumberKind kind) {
    const auto& codeTexts = kind == NumberKind::Autodial ? AutodialCodeTexts : AntidialCodeTexts;
    std::string text;
    for (int p = 0; p < codesExamined && p < static_cast<int>(digits.size()); ++p) {
        const char code = digits[p];
        if (code == EndOfNumber) break;
        if (code <= '9') text += code;
        else text += codeTexts[code - 'A'];
    }
    return text;
}

bool DigitsAlone(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Telephone grouping by the number of digits.
std::string GroupedDigits(const std::string& digits) {
    if (!DigitsAlone(digits)) return digits;
    switch (digits.size()) {
    case 7:
        return digits.substr(0, 3) + "-" + digits.substr(3, 4);
    case 8:
        return digits.substr(0, 1) + "-" + digits.substr(1, 3) + "-" + digits.substr(4, 4);
    case 10:
        return "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6, 4);
    case 11:
        return digits.substr(0, 1) + "-" + digits.substr(1, 3) + "-" + digits.substr(4, 3) + "-" +
               digits.substr(7, 4);
    default:
        return digits;
    }
}

// Everything up to the first code (and its blank) stays as it is; the digits after it
// are grouped, but only when no further code follows among them.
std::string FormatAutodialNumber(const std::string& text) {
    const size_t codeEnd = text.find('>');
    if (codeEnd == std::string::npos) return GroupedDigits(text);
    const size_t restStart = std::min(codeEnd + 2, text.size());
    return text.substr(0, restStart) + GroupedDigits(text.substr(restStart));
}

}  // namespace

void AutodialReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport("Autodial/Antidial Numbers", 1, 0, 21);

    for (const NumberGroup& group : NumberGroups) {
        if (group.blankLineBefore) writer.EmitLine("");
        for (int number = group.firstNumber; number <= group.lastNumber; ++number) {
            const int address = group.firstAddress + group.bytesPerField * (number - group.firstNumber);
            std::string text = NumberTextOfCodes(DigitString(report.image, address, group.bytesPerField),
                                                 group.codesExamined, group.kind);
            if (group.kind == NumberKind::Autodial) text = FormatAutodialNumber(text);
            writer.EmitLine(group.label + NumberText(static_cast<float>(number)) + group.separator + text);
            // A stop at a page wait ends the report at once, without its last page end.
            if (writer.Stopped()) return;
        }
    }
    writer.EndReport();
}

}  // namespace telvaran
