#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

constexpr int EndOfNumber = 0xF;
constexpr int FirstCode = 0xA;

// The number's text: its digits and code texts up to the end code. Each byte gives its
// low nibble first, then its high nibble.
void NumberTextOfCodes(const ConfigImage& image, const NumberGroup& group, int address, std::string& text) {
    const auto& codeTexts = group.kind == NumberKind::Autodial ? AutodialCodeTexts : AntidialCodeTexts;
    text.clear();
    for (int p = 0; p < group.codesExamined && p < 2 * group.bytesPerField; ++p) {
        const int byte = image.ByteAt(address + p / 2);
        const int code = p % 2 == 0 ? byte & 0x0F : byte >> 4;
        if (code == EndOfNumber) break;
        if (code < FirstCode) text += static_cast<char>('0' + code);
        else text += codeTexts[code - FirstCode];
    }
}

bool DigitsAlone(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Telephone grouping by the number of digits: each '#' takes the next digit.
constexpr std::string_view GroupingFor(size_t digits) {
    switch (digits) {
    case 7: return "###-####";
    case 8: return "#-###-####";
    case 10: return "(###) ###-####";
    case 11: return "#-###-###-####";
    default: return {};
    }
}

void AppendGrouped(std::string& line, std::string_view digits) {
    const std::string_view grouping = GroupingFor(digits.size());
    if (grouping.empty() || !DigitsAlone(digits)) {
        line += digits;
        return;
    }
    size_t next = 0;
    for (const char c : grouping) line += c == '#' ? digits[next++] : c;
}

// Everything up to the first code (and its blank) stays as it is; the digits after it
// are grouped, but only when no further code follows among them.
void AppendAutodialNumber(std::string& line, std::string_view text) {
    const size_t codeEnd = text.find('>');
    if (codeEnd == std::string_view::npos) return AppendGrouped(line, text);
    const size_t restStart = std::min(codeEnd + 2, text.size());
    line += text.substr(0, restStart);
    AppendGrouped(line, text.substr(restStart));
}

}  // namespace

void AutodialReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport("Autodial/Antidial Numbers", 1, 0, 21);

    std::string text, line;  // reused for every number
    for (const NumberGroup& group : NumberGroups) {
        if (group.blankLineBefore) writer.EmitLine("");
        for (int number = group.firstNumber; number <= group.lastNumber; ++number) {
            const int address = group.firstAddress + group.bytesPerField * (number - group.firstNumber);
            NumberTextOfCodes(report.image, group, address, text);
            line.assign(group.label);
            line += NumberTextChars(static_cast<float>(number)).View();
            line += group.separator;
            if (group.kind == NumberKind::Autodial) AppendAutodialNumber(line, text);
            else line += text;
            writer.EmitLine(line);
            // A stop at a page wait ends the report at once, without its last page end.
            if (writer.Stopped()) return;
        }
    }
    writer.EndReport();
}

}  // namespace telvaran
