// Menu j, "Command Prefix/Attributes": the touch-tone prefix and the access attributes of
// each of the 30 command groups.
//
// The prefixes are stored in pairs, 15 blocks of 8 bytes from 0x0380: the low nibbles
// spell prefix 2p, the high nibbles prefix 2p + 1, and the 8th byte's nibbles also carry
// the two prefixes' attribute bits.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "output/ReportWriter.h"
#include "output/Settings.h"
#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr int FirstBlockAddress = 0x0380;
constexpr int BlockCount = 15;
constexpr int BlockBytes = 8;
constexpr int PrefixEnd = 0xF;

// Digit code -> shown key; 0xF ends the prefix.
constexpr std::array<std::string_view, 16> DigitCodes = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A",  // 0xA
    "*",  // 0xB
    "C",  // 0xC
    "A",  // 0xD
    "B",  // 0xE
    "",   // 0xF: end of the prefix
};

// Attribute nibble bits, most significant first; an attribute applies when its bit is 0.
constexpr std::array<std::string_view, 4> AttributeTexts = {"IUAC,", "GRP B,", "PL BFJ,", "NO PL CGI,"};

std::string_view NibbleBits(char hexDigit) {
    const auto digit = std::find(HexDigitTable.begin(), HexDigitTable.end(), std::string_view(&hexDigit, 1));
    if (digit == HexDigitTable.end()) return "1111";
    return NibbleBitsTable[digit - HexDigitTable.begin()];
}

std::string AttributeText(char hexDigit) {
    const std::string_view bits = NibbleBits(hexDigit);
    std::string text;
    for (size_t bit = 0; bit < AttributeTexts.size() && bit < bits.size(); ++bit)
        if (bits[bit] == '0') text += AttributeTexts[bit];
    if (!text.empty()) text.pop_back();  // the final comma
    return text;
}

struct Prefix {
    std::string digits;
    bool ended = false;
    std::string attributes;

    void Take(int code) {
        if (ended) return;
        if (code == PrefixEnd) {
            ended = true;
            return;
        }
        digits += DigitCodes[code];
    }
};

// The digits as the page shows them: an empty Hangup prefix is its "#".
std::string_view ShownDigits(std::string_view name, const Prefix& prefix) {
    const bool blank = prefix.digits.find_first_not_of(' ') == std::string::npos;
    if (blank && name.find("Hangup") != std::string_view::npos) return "#";
    return prefix.digits;
}

// The prefix's line with its two settings: the digits (nibbles of all 8 bytes of its
// block) and the attributes (one nibble of the block's last byte). Both stand under
// the group's name, so the attributes take a key of their own.
void EmitPrefix(ReportWriter& writer, LineText& line, std::string_view name, const Prefix& prefix, int blockAddress) {
    const std::string_view digits = ShownDigits(name, prefix);
    const std::string attributesLabel = std::string(SettingLabel(name)) + " attributes";
    // Name and dots in columns 1-28, the digits from column 30 in a 15-character field,
    // the attributes from column 45.
    writer.EmitPieces({line.Of(Padded{name, 28, '.'}, ' '),
                       Setting{.label = name,
                               .text = digits,
                               .value = digits.empty() ? SettingValue::None() : SettingValue::Text(digits),
                               .address = blockAddress,
                               .bytes = BlockBytes,
                               .secret = true,
                               .width = BlockBytes},
                       FillTo(digits.size(), 15),
                       Setting{.label = attributesLabel,
                               .text = prefix.attributes,
                               .value = SettingValue::Text(prefix.attributes),
                               .address = blockAddress + BlockBytes - 1,
                               .bytes = 1}});
}

}  // namespace

void CommandPrefixReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(CommandPrefixReport), 2, 0, 2);
    LineText line;
    for (int block = 0; block < BlockCount; ++block) {
        Prefix low, high;  // prefixes 2p and 2p + 1
        for (int index = 0; index < BlockBytes; ++index) {
            const int byte = report.image.ImageByte(MemoryAddress{FirstBlockAddress + BlockBytes * block + index});
            const char highDigit = HexDigitTable[byte >> 4][0];
            const char lowDigit = HexDigitTable[byte & 0xF][0];
            if (index == BlockBytes - 1) {
                low.attributes = AttributeText(lowDigit);
                high.attributes = AttributeText(highDigit);
            }
            high.Take(byte >> 4);
            low.Take(byte & 0xF);
        }
        const int blockAddress = FirstBlockAddress + BlockBytes * block;
        EmitPrefix(writer, line, CommandPrefixNames[2 * block], low, blockAddress);
        EmitPrefix(writer, line, CommandPrefixNames[2 * block + 1], high, blockAddress);
    }
    writer.EndReport();
}

void CommandPrefixFields(FieldDictionary& fields) {
    for (const std::string_view name : CommandPrefixNames) {
        const std::string label(SettingLabel(name));
        // An empty prefix has no value.
        fields.Add({.key = SettingKey(label), .label = label, .nullable = true, .secret = true});
        fields.Add({.key = SettingKey(label) + "_attributes", .label = label + " attributes"});
    }
}

}  // namespace telvaran
