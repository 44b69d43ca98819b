// Menu d, "Autodial/Antidial Numbers": the emergency and user autodial numbers and the
// antidial numbers, each as the controller dials it.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

enum class NumberKind { Autodial, Antidial };

// Texts of the digit codes 0xA to 0xE; 0x0 to 0x9 are the digits and 0xF ends a number.
// "<???> " is written as a raw string so that the compiler does not read a trigraph.
constexpr std::array<std::string_view, 5> AutodialCodeTexts{R"(<???> )", "<pause> ", "<macro C> ",
                                                            "<macro A> ", "<macro B> "};
constexpr std::array<std::string_view, 5> AntidialCodeTexts{"<wildcard> ", "<global> ", R"(<???> )",
                                                            R"(<???> )", R"(<???> )"};

struct NumberGroup {
    int firstNumber;   // the number (location) of the group's first field
    int lastNumber;
    int firstAddress;  // of the first field; the k-th field starts bytesPerField * k later
    int bytesPerField;
    int codesExamined;
    std::string_view label;
    std::string_view separator;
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

// The number's text, its digits and code texts up to the end code. Each byte gives its
// low nibble first, then its high nibble.
std::string_view NumberTextOfCodes(const ConfigImage& image, const NumberGroup& group, int address, LineText& text) {
    const auto& codeTexts = group.kind == NumberKind::Autodial ? AutodialCodeTexts : AntidialCodeTexts;
    text.Clear();
    for (int p = 0; p < group.codesExamined && p < 2 * group.bytesPerField; ++p) {
        const int byte = image.ImageByte(MemoryAddress{address + p / 2});
        const int code = p % 2 == 0 ? byte & 0x0F : byte >> 4;
        if (code == EndOfNumber) break;
        if (code < FirstCode) text.Add(static_cast<char>('0' + code));
        else text.Add(codeTexts[code - FirstCode]);
    }
    return text.View();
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

void AddGrouped(LineText& line, std::string_view digits) {
    const std::string_view grouping = GroupingFor(digits.size());
    if (grouping.empty() || !DigitsAlone(digits)) {
        line.Add(digits);
        return;
    }
    size_t next = 0;
    for (const char c : grouping) line.Add(c == '#' ? digits[next++] : c);
}

// Everything up to the first code (and its blank) stays as it is; the digits after it
// are grouped, but only when no further code follows among them.
void AddAutodialNumber(LineText& line, std::string_view text) {
    const size_t codeEnd = text.find('>');
    if (codeEnd == std::string_view::npos) {
        AddGrouped(line, text);
        return;
    }
    const size_t restStart = std::min(codeEnd + 2, text.size());
    line.Add(text.substr(0, restStart));
    AddGrouped(line, text.substr(restStart));
}

// The widest number a field holds as the page shows it: every code it examines a
// digit, grouped where that many digits are. A number that spells codes ("<pause>")
// runs longer on the page, but is withheld by no more stars than a number of digits.
int WidestNumber(const NumberGroup& group) {
    size_t widest = 0;
    for (int digits = 1; digits <= group.codesExamined && digits <= 2 * group.bytesPerField; ++digits)
        widest = std::max(widest, std::max(static_cast<size_t>(digits), GroupingFor(static_cast<size_t>(digits)).size()));
    return static_cast<int>(widest);
}

}  // namespace

void AutodialReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(AutodialReport), 1, 0, 21);

    LineText codes, label, shown;
    for (const NumberGroup& group : NumberGroups) {
        if (group.blankLineBefore) writer.EmitLine("");
        for (int number = group.firstNumber; number <= group.lastNumber; ++number) {
            const int address = group.firstAddress + group.bytesPerField * (number - group.firstNumber);
            const std::string_view text = NumberTextOfCodes(report.image, group, address, codes);
            shown.Clear();
            if (group.kind == NumberKind::Autodial) AddAutodialNumber(shown, text);
            else shown.Add(text);
            // The value is the number as stored; the page's text groups its digits.
            writer.SetSection({}, number);
            writer.EmitSetting({.label = label.Of(group.label, NumberTextChars(static_cast<float>(number)), group.separator),
                                .text = shown.View(),
                                .value = SettingValue::Text(TrimmedView(text)),
                                .address = address,
                                .bytes = group.bytesPerField,
                                .secret = true,
                                .width = WidestNumber(group)});
            // A stop at a page wait ends the report at once, without its last page end.
            if (writer.Stopped()) return;
        }
    }
    writer.EndReport();
}

void AutodialFields(FieldDictionary& fields) {
    LineText label;
    for (const NumberGroup& group : NumberGroups) {
        for (int number = group.firstNumber; number <= group.lastNumber; ++number) {
            const std::string text(
                SettingLabel(label.Of(group.label, NumberTextChars(static_cast<float>(number)), group.separator)));
            fields.Add({.key = SettingKey(text), .label = text, .secret = true});
        }
    }
}

}  // namespace telvaran
