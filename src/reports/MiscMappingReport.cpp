// Menu n, "Miscellaneous Mapping/Selections": port mappings, unlock codes, user-mapped
// COP numbers, polarities, enables, the auxiliary decoders and the command log selection.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/MemoryPlaces.h"
#include "reports/ByteText.h"
#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

// Rows and bytes count from 1 with sixteen bytes to a row, so an address is 16 * (row - 1) + byte
// - 1: row 2, byte 15 gives 16 + 14 = 30 = 0x1E. The four port bytes run over the row's end, up to
// 0x21.
constexpr int FirstPortAddress = 0x001E;  // ports 1-4: row 2, bytes 15-16 and row 3, bytes 1-2
constexpr int UnlockCodeLength = 10;
// One code of UnlockCodeLength consecutive bytes, one digit to a byte. `lineStart` is the printed
// label and also the source of the field's key in MiscMappingFields.
struct UnlockCode {
    int address;
    std::string_view lineStart;
    std::string_view invalidLine;
};
constexpr std::array<UnlockCode, 2> UnlockCodes{{
    {0x0819, "Unlock Code #1: ", "Unlock Code #1: invalid."},  // row 130, byte 10
    {0x0BE8, "Unlock Code #2: ", "Unlock Code #2: invalid."},  // row 191, byte 9
}};
constexpr int FirstUserCopAddress = 0x07F6;  // row 128, byte 7
constexpr int UserCopCount = 10;
// Added to the stored byte, so byte 0 is function 30 and byte 255 is function 285.
constexpr int UserCopBase = 30;
// One byte shared by several settings: bits 0-1 are the COS of links 1 and 2, bits 2-3 the PTT of
// links 1 and 2, bit 4 the PL input, bit 6 the user functions' mode.
constexpr int PolarityAddress = 0x0373;      // row 56, byte 4
constexpr int CommandEnableAddress = 0x0376; // row 56, byte 7
constexpr int LinkPolarityAddress = 0x0377;  // row 56, byte 8
constexpr int FirstDecoderAddress = 0x17A0;  // row 379, byte 1
constexpr int FirstCommandLogAddress = 0x17A4;  // row 379, byte 5
// An entry counts as enabled only when its byte equals this value exactly; any other byte, nonzero
// ones included, leaves it out of the list.
constexpr uint8_t LogEnabled = 0x55;

// Port byte, low nibble.
constexpr std::array<std::string_view, 4> PortAssignments{
    "LINK", "REMOTE BASE", "SPARE AUDIO 1", "CONTROL RECEIVER"};
// Port byte, high nibble; 1 is not a capability.
constexpr std::array<std::string_view, 4> PortCapabilities{
    "NO COMMAND", "INVALID", "USER COMMANDS ONLY", "ALL COMMANDS OK"};

// Auxiliary touch-tone decoder byte 0-5.
constexpr std::array<std::string_view, 6> DecoderAssignments{
    "PHONE", "REMOTE BASE 1", "REMOTE BASE 2", "REMOTE BASE 3", "REMOTE BASE 4/CONTROL RECEIVER", "INACTIVE"};

struct PolarityBit {
    int address;
    int bit;
};
// Indexed by link number minus 1: links 1 and 2 lie in the first polarity byte, links 3 and 4 in
// the second.
constexpr std::array<PolarityBit, 4> LinkCos{{
    {PolarityAddress, 0}, {PolarityAddress, 1}, {LinkPolarityAddress, 0}, {LinkPolarityAddress, 1}}};
constexpr std::array<PolarityBit, 2> LinkPtt{{{PolarityAddress, 2}, {PolarityAddress, 3}}};
constexpr PolarityBit PlInput{PolarityAddress, 4};
constexpr PolarityBit UserPlInput{LinkPolarityAddress, 4};

// The value must not be negative, as only the upper end is checked. The callers pass a nibble, 0
// to 15, against four-entry tables: 3 finds the last word, 4 to 15 read "INVALID".
std::string_view TableText(int value, const auto& table) {
    return value < static_cast<int>(table.size()) ? table[value] : "INVALID";
}

bool ImageBit(const ConfigImage& image, MemoryAddress address, int bit) { return BitSet(image.ImageByte(address), bit); }

std::string_view Polarity(const ConfigImage& image, PolarityBit place) {
    return ImageBit(image, MemoryAddress{place.address}, place.bit) ? "HIGH true" : "LOW true";
}

// A setting shown as a word of a table, where the page's word for a value outside the
// table says that it is not programmed.
Setting WordSetting(std::string_view label, std::string_view text, std::string_view notProgrammed, int address) {
    // The comparison is by content, so `notProgrammed` must be spelled exactly as the word the
    // caller falls back to. It also catches a table entry with that spelling: capability 1 is
    // "INVALID" in PortCapabilities and gets no value, just like a nibble above 3.
    return {.label = label,
            .text = text,
            .value = text == notProgrammed ? SettingValue::None() : SettingValue::Text(text),
            .address = address};
}

// A bit has a word in either state, so unlike WordSetting there is no case without a value.
Setting PolaritySetting(std::string_view label, const ConfigImage& image, PolarityBit place) {
    const std::string_view text = Polarity(image, place);
    return TextSetting(label, text, place.address);
}

// The code's line: its hexadecimal digits, or "invalid." once a byte holds no digit.
void EmitUnlockCode(ReportWriter& writer, const ConfigImage& image, LineText& digits, const UnlockCode& code) {
    digits.Clear();
    bool valid = true;
    // Stops after the first byte above 15; the digits gathered up to then are dropped, since the
    // text becomes "invalid." as a whole.
    for (int i = 0; i < UnlockCodeLength && valid; ++i) {
        const uint8_t value = image.ImageByte(MemoryAddress{code.address + i});
        valid = value <= 15;
        // Runs for the failing byte too, before the loop tests `valid` again, so the mask is what
        // keeps the index within sixteen entries: byte 0x1F would otherwise index entry 31.
        digits.Add(HexDigitTable[value & 0x0F][0]);
    }
    const std::string_view text = valid ? digits.View() : "invalid.";
    // The setting is secret whether or not the code is valid, and its width is the larger of 10
    // digits and the 8 characters of "invalid.", so 10 in both cases.
    writer.EmitSetting({.label = code.lineStart,
                        .text = text,
                        .value = valid ? SettingValue::Text(text) : SettingValue::None(),
                        .address = code.address,
                        .bytes = UnlockCodeLength,
                        .secret = true,
                        .width = std::max(UnlockCodeLength, static_cast<int>(std::string_view("invalid.").size()))});
}

// The function number as three digits, "030" to "285".
std::string UserCopNumber(uint8_t value) {
    // The sum is an int and does not wrap at 256. Byte 5 gives 35, filled to "035"; byte 255 gives
    // "285", which needs no fill.
    std::string text = CountText(value + UserCopBase);
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

NumberChars Count(int value) { return NumberTextChars(static_cast<float>(value)); }

}  // namespace

// Each value is a setting; where the page puts the entry's number into the label
// ("Remote/Link # 1 assigned to "), the label is built once per line in `label`.
void MiscMappingReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(MiscMappingReport), 1, 0, 2);
    const ConfigImage& image = report.image;
    // Both buffers are reused from line to line, so each setting is emitted before the next one
    // rebuilds its text.
    LineText label, digits;

    // The four port bytes are read in two passes: the low nibble here, the high nibble after the
    // blank line. Byte 0x31 shows as "REMOTE BASE" in the first pass and "ALL COMMANDS OK" in the
    // second.
    for (int port = 1; port <= 4; ++port) {
        const int address = FirstPortAddress + port - 1;
        const uint8_t portByte = image.ImageByte(MemoryAddress{address});
        writer.EmitSetting(WordSetting(label.Of("Remote/Link #", Count(port), " assigned to "),
                                       TableText(LowNibble(portByte), PortAssignments), "INVALID", address));
    }
    writer.EmitLine("");
    for (int port = 1; port <= 4; ++port) {
        const int address = FirstPortAddress + port - 1;
        const uint8_t portByte = image.ImageByte(MemoryAddress{address});
        writer.EmitSetting(WordSetting(label.Of("Remote Base/Link #", Count(port), " command capability is "),
                                       TableText(HighNibble(portByte), PortCapabilities), "INVALID", address));
    }
    writer.EmitLine("");

    for (const UnlockCode& code : UnlockCodes) EmitUnlockCode(writer, image, digits, code);
    const bool secondActive = ImageBit(image, memoryplace::Selections, 4);
    // The key is given outright and must stay the same as the one MiscMappingFields declares for
    // this setting.
    writer.EmitPieces({"Unlock code #",
                       Setting{.label = "Unlock code #",
                               .text = secondActive ? "2" : "1",
                               .value = SettingValue::Number(secondActive ? 2 : 1),
                               .address = memoryplace::Selections.value,
                               .key = "active_unlock_code"},
                       " is currently active."});
    writer.EmitLine("");

    // These entries are numbered from 0 to 9, not from 1 as the ports, links and decoders are.
    for (int cop = 0; cop < UserCopCount; ++cop) {
        const int address = FirstUserCopAddress + cop;
        const uint8_t value = image.ImageByte(MemoryAddress{address});
        const std::string number = UserCopNumber(value);
        // The text keeps its leading zero while the value is the plain number: byte 0 shows "030"
        // and has the value 30.
        writer.EmitSetting({.label = label.Of("User Mapped COP #", Count(cop), ": "),
                            .text = number,
                            .value = SettingValue::Number(value + UserCopBase),
                            .address = address});
    }
    writer.EmitLine("");

    for (int link = 1; link <= 4; ++link)
        writer.EmitSetting(PolaritySetting(label.Of("Link #", Count(link), " COS = "), image, LinkCos[link - 1]));
    writer.EmitLine("");
    for (int link = 1; link <= 2; ++link)
        writer.EmitSetting(PolaritySetting(label.Of("Link #", Count(link), " PTT = "), image, LinkPtt[link - 1]));
    writer.EmitLine("");
    writer.EmitSetting(PolaritySetting("PL Input = ", image, PlInput));
    writer.EmitSetting(PolaritySetting("User PL Input = ", image, UserPlInput));
    writer.EmitLine("");

    // The two lines below the heading read "ENABLED over the air": the word is the value,
    // the rest of the line its label, under the heading's subject.
    writer.EmitLine("Programming and COP Commands are:");
    // "over the air" says little as a label by itself, so the heading's subject is set as the
    // section for these two settings and cleared again after the loop.
    writer.SetSection("Programming and COP Commands");
    // Both bits come from the byte at CommandEnableAddress. `way` is used twice, as the setting's
    // label and as the text printed after the word.
    for (const auto& [bit, way] : {std::pair{0, "over the air"}, std::pair{1, "from the telephone"}}) {
        const bool enabled = ImageBit(image, MemoryAddress{CommandEnableAddress}, bit);
        writer.EmitPieces({"   ",
                           Setting{.label = way,
                                   .text = enabled ? "ENABLED" : "DISABLED",
                                   .value = SettingValue::Flag(enabled),
                                   .address = CommandEnableAddress},
                           " ", way});
    }
    writer.SetSection({});
    writer.EmitLine("");

    const bool multiplexed = ImageBit(image, MemoryAddress{PolarityAddress}, 6);
    const std::string_view functions = multiplexed ? "MULTIPLEXED" : "LATCHED";
    writer.EmitPieces({"All User Functions are ",
                       TextSetting("All User Functions", functions, PolarityAddress),
                       "."});
    writer.EmitLine("");
    // The same Selections byte also holds the active unlock code, in bit 4.
    const bool twelveHour = ImageBit(image, memoryplace::Selections, 3);
    const std::string_view clockFormat = twelveHour ? "12 hour" : "24 hour";
    writer.EmitPieces({"Repeater Clock is ",
                       TextSetting("Repeater Clock", clockFormat, memoryplace::Selections.value),
                       " Format."});
    writer.EmitLine("");

    for (int decoder = 1; decoder <= 2; ++decoder) {
        const int address = FirstDecoderAddress + decoder - 1;
        const uint8_t value = image.ImageByte(MemoryAddress{address});
        // TableText is not used because the fallback word differs. Byte 5 is "INACTIVE", a real
        // value; bytes from 6 up read "NOT SELECTED" and have no value.
        const std::string_view assignment =
            value < DecoderAssignments.size() ? DecoderAssignments[value] : "NOT SELECTED";
        writer.EmitSetting(WordSetting(label.Of("Aux. Touch-Tone Decoder #", Count(decoder), " assigned to "),
                                       assignment, "NOT SELECTED", address));
    }
    writer.EmitLine("");

    // One setting per enabled entry, the entry's number its index, as the access codes'.
    writer.EmitLine("Command Log ENABLED for the following:");
    bool anyEnabled = false;
    // One byte per name, in the order of CommandNameTable, so the table's order and length decide
    // which bytes are read.
    for (int entry = 0; entry < static_cast<int>(CommandNameTable.size()); ++entry) {
        const int address = FirstCommandLogAddress + entry;
        if (image.ImageByte(MemoryAddress{address}) != LogEnabled) continue;
        // The index is the entry's place in the table, not a count of the lines shown: with only
        // entries 0 and 3 enabled, the indexes are 0 and 3.
        writer.SetSection({}, entry);
        writer.EmitPieces({"  ", TextSetting("Command Log", CommandNameTable[entry], address)});
        anyEnabled = true;
    }
    if (!anyEnabled) writer.EmitLine("  (no entries enabled)");
    writer.EndReport();
}

// Declares the fields that MiscMappingReport emits. Labels are built from the same pieces as the
// report's lines and keys are derived from them, so a label changed in one function must be
// changed in the other. `nullable` marks the settings that the report can emit without a value.
void MiscMappingFields(FieldDictionary& fields) {
    LineText label;
    const auto words = [](const auto& texts) { return std::vector<std::string>(texts.begin(), texts.end()); };
    // A label with the entry's number in it, as its line has it.
    const auto numbered = [&label](std::string_view start, int number, std::string_view end) {
        // Returns a string of its own because the next call rebuilds `label`.
        return std::string(SettingLabel(label.Of(start, Count(number), end)));
    };
    const auto add = [&fields](std::string text, FieldDeclaration field) {
        // The key is taken before `text` is moved into the label; in the other order it would be
        // derived from a moved-from string.
        field.key = SettingKey(text);
        field.label = std::move(text);
        fields.Add(std::move(field));
    };
    for (int port = 1; port <= 4; ++port)
        add(numbered("Remote/Link #", port, " assigned to "), {.nullable = true, .words = words(PortAssignments)});
    for (int port = 1; port <= 4; ++port) {
        FieldDeclaration capability{.nullable = true, .words = words(PortCapabilities)};
        // The report gives no value for this word, and `nullable` covers that case, so it must not
        // be listed among the possible values.
        std::erase(capability.words, "INVALID");
        add(numbered("Remote Base/Link #", port, " command capability is "), std::move(capability));
    }
    for (const UnlockCode& code : UnlockCodes)
        add(std::string(SettingLabel(code.lineStart)), {.nullable = true, .secret = true});
    // Added directly, since `add` would replace the key with one derived from the label.
    fields.Add({.key = "active_unlock_code", .label = "Unlock code #", .type = SettingType::Number});
    for (int cop = 0; cop < UserCopCount; ++cop)
        add(numbered("User Mapped COP #", cop, ": "), {.type = SettingType::Number});
    const std::vector<std::string> polarities = {"HIGH true", "LOW true"};
    for (int link = 1; link <= 4; ++link) add(numbered("Link #", link, " COS = "), {.words = polarities});
    for (int link = 1; link <= 2; ++link) add(numbered("Link #", link, " PTT = "), {.words = polarities});
    add("PL Input", {.words = polarities});
    add("User PL Input", {.words = polarities});
    add("over the air", {.type = SettingType::Flag});
    add("from the telephone", {.type = SettingType::Flag});
    add("All User Functions", {.words = {"MULTIPLEXED", "LATCHED"}});
    add("Repeater Clock", {.words = {"12 hour", "24 hour"}});
    // The words include "INACTIVE" but not "NOT SELECTED", which is no table entry and stands for
    // a missing value.
    for (int decoder = 1; decoder <= 2; ++decoder)
        add(numbered("Aux. Touch-Tone Decoder #", decoder, " assigned to "),
            {.nullable = true, .words = words(DecoderAssignments)});
    // One field serves all the log's entries, which share the label and differ by index; its words
    // are all the names in the table.
    add("Command Log", {.words = words(CommandNameTable)});
}

}  // namespace telvaran
