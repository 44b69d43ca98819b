// Menu g, "Patch Utilities": which ports the patches are assigned to, the remote patch
// channels and the patch modes.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/MemoryPlaces.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// Codes 0 to 4; any higher code is "INVALID".
using CodeTexts = std::array<const char*, 5>;
constexpr CodeTexts PatchPortTexts{"LOCAL 1", "LOCAL 2", "REMOTE 1", "REMOTE 2", "REMOTE 3"};
// The up and down channel texts differ at code 0 alone; codes 1 to 4 read the same.
constexpr CodeTexts UpChannelTexts{"CONTROL RX", "LINK 1 MEMORY", "LINK 2 MEMORY", "LINK 3", "LINK 4"};
constexpr CodeTexts DownChannelTexts{"REPEATER TRANSMIT", "LINK 1 MEMORY", "LINK 2 MEMORY", "LINK 3", "LINK 4"};

// One printed line whose value is a whole byte used as an index into `texts`. `row` and `offset`
// count from 1, with 16 bytes to a row: row 2, offset 10 is address (2 - 1) * 16 + (10 - 1) = 25,
// or 0x0019.
struct CodeSetting {
    const char* lineText;
    int row;
    int offset;
    const CodeTexts* texts;
};

// The order here is that of the lines on the page.
constexpr std::array<CodeSetting, 5> CodeSettings{{
    {"Primary patch assigned to ", 2, 10, &PatchPortTexts},
    {"Secondary patch assigned to ", 2, 11, &PatchPortTexts},
    {"Tertiary patch assigned to ", 2, 12, &PatchPortTexts},
    {"Remote patch up channel is ", 2, 13, &UpChannelTexts},
    {"Remote patch down channel is ", 2, 14, &DownChannelTexts},
}};

constexpr std::array<const char*, 4> DialingTypeTexts{"DTMF", "DIAL PULSE 10/sec", "DIAL PULSE 20/sec",
                                                      "SLOW DTMF"};

// Bit value 0, then 1.
using BitTexts = std::array<const char*, 2>;
constexpr BitTexts PatchModeTexts{"DEDICATED", "SHARED"};
constexpr BitTexts OffHookTexts{"FCC REGISTERED (TP-1)", "NON-REGISTERED (TP-2,3)"};

constexpr int PatchModesRow = 56;
constexpr int OffHookByteOffset = 4;  // 0x0373: off-hook logic type in bit 5
// The two bit numbers are equal but apply to different bytes: this one to the byte that also holds
// the dialing type, OffHookBit to the one at row 56.
constexpr int PatchModeBit = 5;
constexpr int OffHookBit = 5;

// A code without a text has no value: the page says "INVALID".
Setting CodeValue(std::string_view label, int address, const CodeTexts& texts, int code) {
    Setting setting{.label = label, .text = "INVALID", .address = address};
    // A byte of 4 takes the last text; 5 to 255 keep "INVALID" and leave `value` unset, which is
    // why these fields are declared nullable.
    if (code < static_cast<int>(texts.size())) {
        setting.text = texts[code];
        setting.value = SettingValue::Text(setting.text);
    }
    return setting;
}


const char* BitText(const BitTexts& texts, int value, int bit) {
    return ByteBits(value, bit).bitChar == "1" ? texts[1] : texts[0];
}

// Bit 0 is the high bit of the dialing type and bit 1 its low bit.
int DialingType(int value) {
    // The bits are joined as text, bit 0 first, then read as binary: bit 0 set and bit 1 clear
    // give "10", so 2, "DIAL PULSE 20/sec".
    return BinaryStringValue(ByteBits(value, 0).bitChar + ByteBits(value, 1).bitChar);
}

}  // namespace

void PatchUtilitiesReport(ReportContext& report) {
    const ConfigImage& image = report.image;
    ReportWriter& writer = report.writer;
    // Line spacing 2, left indent 15, wrap indent 17.
    writer.BeginReport(CatalogTitle(PatchUtilitiesReport), 2, 15, 17);

    for (const CodeSetting& setting : CodeSettings) {
        const ByteCursor place{setting.row, setting.offset};
        writer.EmitSetting(CodeValue(setting.lineText, place.Address(), *setting.texts, place.Read(image)));
    }

    const ByteCursor dialingPlace(memoryplace::Selections);
    const ByteCursor offHookPlace{PatchModesRow, OffHookByteOffset};
    // One read serves both the dialing type and the patch mode, so those two settings report the
    // same address.
    const int dialingByte = dialingPlace.Read(image);
    const int offHookByte = offHookPlace.Read(image);
    writer.EmitSetting(
        TextSetting("Dialing type is ", DialingTypeTexts[DialingType(dialingByte) & 3], dialingPlace.Address()));
    writer.EmitSetting(TextSetting("Patch dedicated/shared mode is ", BitText(PatchModeTexts, dialingByte, PatchModeBit),
                                   dialingPlace.Address()));
    writer.EmitSetting(TextSetting("Patch off-hook logic type is ", BitText(OffHookTexts, offHookByte, OffHookBit),
                                   offHookPlace.Address()));
    writer.EndReport();
}

void PatchUtilitiesFields(FieldDictionary& fields) {
    // Generic because the text tables differ in size: five, four or two entries.
    const auto words = [](const auto& texts) { return std::vector<std::string>(texts.begin(), texts.end()); };
    for (const CodeSetting& setting : CodeSettings) {
        const std::string label(SettingLabel(setting.lineText));
        fields.Add({.key = SettingKey(label), .label = label, .nullable = true, .words = words(*setting.texts)});
    }
    // Not nullable: two bits select among four texts and one bit between two, so every byte yields
    // a text. The labels repeat the report's wording, so a change there is needed here as well.
    for (const auto& [label, texts] : {std::pair{"Dialing type is", words(DialingTypeTexts)},
                                       std::pair{"Patch dedicated/shared mode is", words(PatchModeTexts)},
                                       std::pair{"Patch off-hook logic type is", words(OffHookTexts)}})
        fields.Add({.key = SettingKey(label), .label = label, .words = texts});
}

}  // namespace telvaran
