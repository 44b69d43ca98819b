// Menu m, "Pager Memories": the 54 pager memories, one block per programmed memory.
#include <array>
#include <string>
#include <string_view>

#include "reports/ByteText.h"
#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int MemoryCount = 54;
constexpr int FirstRecordAddress = 0x0EFA;  // row 240, byte 11; 3 bytes per memory

enum class PagerBody { TwoTone, Address, Ctcss };

struct PagerFormat {
    // The format as the block's second line names it (format 8 appends its page type);
    // the line is "   Format: " and the text where `labelled`, else "   " and the text.
    std::string_view text;
    bool labelled;
    PagerBody body;
    std::string_view addressLabel;  // address formats: the text before the digits...
    std::string_view addressStart;  // ...and the fixed digit that leads them
    bool touchToneKeys;             // format 4 maps each digit to a keypad key
    std::string_view addressEnd;
};

constexpr std::string_view TouchToneLabel = "   Touch Tone Address: ";
constexpr std::string_view SignallingLabel = "   Signalling Address: ";

// Format codes 0 to B; codes C to F are not programmed memories.
constexpr std::array<PagerFormat, 12> PagerFormats{{
    {"2 tone, 1 second/3 second", true, PagerBody::TwoTone, "", "", false, ""},
    {"Two-tone, 2.7 second/8 second", true, PagerBody::TwoTone, "", "", false, ""},
    {"Two-tone, .4 second/.8 second", true, PagerBody::TwoTone, "", "", false, ""},
    {"Two-tone, group call", true, PagerBody::TwoTone, "", "", false, ""},
    {"DTMF", true, PagerBody::Address, TouchToneLabel, "", true, ""},
    {"5 tone sequential", true, PagerBody::Address, SignallingLabel, "0", false, ""},
    {"6 tone sequential", true, PagerBody::Address, SignallingLabel, "0", false, "X"},
    {"CTCSS", true, PagerBody::Ctcss, "", "", false, ""},
    {"Hexadecimal Sequential Coding, ", true, PagerBody::Address, SignallingLabel, "A", false, ""},
    {"HSC Board Mute", false, PagerBody::Address, SignallingLabel, "A", false, ""},
    {"HSC Pager Mute", false, PagerBody::Address, SignallingLabel, "A", false, ""},
    {"HSC Board Activate", false, PagerBody::Address, SignallingLabel, "A", false, ""},
}};
constexpr int HexSequentialCode = 8;

// Header bits 5 and 4.
constexpr std::array<std::string_view, 4> Destinations{
    "repeater", "link/remote base 1", "link/remote base 2", "link/remote base 3"};

// Format 8: header bits 7 and 6 (the high hexadecimal digit 0-3, 4-7, 8-B, C-F).
constexpr std::array<std::string_view, 4> HexSequentialPageTypes{
    "tone only", "tone and voice", "tone and data", "tone, voice, and data"};

// Touch-tone address nibble 0-F to its keypad key.
constexpr std::array<std::string_view, 16> TouchToneKeys{
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "#", "*", "C", "A", "B", "?"};

std::string AddressDigit(int nibble, bool touchToneKeys) {
    return touchToneKeys ? std::string(TouchToneKeys[nibble]) : HexDigit(nibble);
}

// Data bytes 1 and 2 of a two-tone memory.
struct TwoToneLabels {
    std::string_view tone;
    std::string_view group;
};
constexpr std::array<TwoToneLabels, 2> TwoToneLabelPairs{{{"A tone", "A group"}, {"B tone", "B group"}}};

// A text setting of the memory's block; what dials the pager (its tones, groups and
// address) is secret.
// A secret's field is as wide as its text: each tone, group and address digit is one
// character, and a format's address always has the same number of them.
Setting PagerSetting(std::string_view label, std::string_view text, int address, int bytes = 1, bool secret = false) {
    return {.label = label,
            .text = text,
            .value = SettingValue::Text(text),
            .address = address,
            .bytes = bytes,
            .secret = secret,
            .width = secret ? static_cast<int>(text.size()) : 0};
}

// The memory's lines are built in `line`, a value put together from pieces in `value`.
struct PagerTexts {
    LineText line;
    LineText value;
};

// Emits the block of one programmed memory, its settings under its heading; the cursor
// stands on its header and is left on its last data byte.
void EmitMemory(const ConfigImage& image, ReportWriter& writer, PagerTexts& texts, int memory, uint8_t header,
                ByteCursor& cursor) {
    const int code = LowNibble(header);
    const PagerFormat& format = PagerFormats[code];
    const int headerAddress = cursor.Address();

    LineText& line = texts.line;
    const std::string_view heading = line.Of("Pager Location ", NumberTextChars(static_cast<float>(memory)));
    writer.SetSection(heading, memory);
    writer.EmitLine(heading);
    const std::string_view formatText =
        code == HexSequentialCode ? texts.value.Of(format.text, HexSequentialPageTypes[header >> 6]) : format.text;
    writer.EmitPieces({format.labelled ? "   Format: " : "   ", PagerSetting("Format", formatText, headerAddress), "   "});
    if (format.body == PagerBody::Ctcss) {
        writer.EmitSetting(PagerSetting("   Page Type: ", BitSet(header, 6) ? "voice over CTCSS" : "warble tone",
                                        headerAddress));
    }
    writer.EmitSetting(PagerSetting("   Destination: ", Destinations[(header >> 4) & 0x03], headerAddress));

    switch (format.body) {
    case PagerBody::TwoTone:
        for (const TwoToneLabels& labels : TwoToneLabelPairs) {
            cursor.Advance();
            const uint8_t data = cursor.Read(image);
            const std::string tone = HexDigit(HighNibble(data));
            const std::string group = HexDigit(LowNibble(data));
            writer.EmitPieces({"   ", labels.tone, " = ", PagerSetting(labels.tone, tone, cursor.Address(), 1, true), ", ",
                               labels.group, " = ", PagerSetting(labels.group, group, cursor.Address(), 1, true)});
        }
        break;
    case PagerBody::Address: {
        // The low nibble holds the earlier digit.
        LineText& digits = texts.value;
        digits.Of(format.addressStart);
        const int firstDataAddress = headerAddress + 1;
        for (int i = 0; i < 2; ++i) {
            cursor.Advance();
            const uint8_t data = cursor.Read(image);
            digits.Add(AddressDigit(LowNibble(data), format.touchToneKeys),
                       AddressDigit(HighNibble(data), format.touchToneKeys));
        }
        writer.EmitSetting(PagerSetting(format.addressLabel, digits.Add(format.addressEnd), firstDataAddress, 2, true));
        break;
    }
    case PagerBody::Ctcss: {
        cursor.Advance();
        const uint8_t data = cursor.Read(image);
        const std::string_view toneNumber = texts.value.Of(HexDigit(LowNibble(data)), HexDigit(HighNibble(data)));
        writer.EmitSetting(PagerSetting("   CTCSS tone number: ", toneNumber, cursor.Address(), 1, true));
        cursor.Advance();  // the second data byte is not used
        break;
    }
    }
    writer.EmitLine("");
}

}  // namespace

void PagerReport(ReportContext& report) {
    // This report emits its first, empty line before its spacing and indents are set,
    // so that line still takes the settings left from before.
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(PagerReport), writer.LineSpacing(), writer.LeftIndent(), writer.WrapIndent());
    writer.EmitLine("");
    writer.SetLayout(1, 0, 2);

    PagerTexts texts;
    ByteCursor cursor(MemoryAddress{FirstRecordAddress});
    for (int memory = 0; memory < MemoryCount; ++memory) {
        const uint8_t header = cursor.Read(report.image);
        if (LowNibble(header) < static_cast<int>(PagerFormats.size())) {
            EmitMemory(report.image, writer, texts, memory, header, cursor);
        } else {
            cursor.Advance(2);
        }
        cursor.Advance();
        if (writer.Stopped()) break;
    }
    writer.EndReport();
}

void PagerFields(FieldDictionary& fields) {
    FieldDeclaration format{.key = "format", .label = "Format"};
    for (size_t code = 0; code < PagerFormats.size(); ++code) {
        if (code != HexSequentialCode) format.words.emplace_back(PagerFormats[code].text);
        else
            for (const std::string_view type : HexSequentialPageTypes)
                format.words.push_back(std::string(PagerFormats[code].text) + std::string(type));
    }
    fields.Add(std::move(format));
    fields.Add({.key = "page_type", .label = "Page Type", .words = {"warble tone", "voice over CTCSS"}});
    fields.Add({.key = "destination", .label = "Destination", .words = {Destinations.begin(), Destinations.end()}});
    for (const TwoToneLabels& labels : TwoToneLabelPairs) {
        fields.Add({.key = SettingKey(labels.tone), .label = std::string(labels.tone), .secret = true});
        fields.Add({.key = SettingKey(labels.group), .label = std::string(labels.group), .secret = true});
    }
    for (const std::string_view label : {TouchToneLabel, SignallingLabel}) {
        const std::string text(SettingLabel(label));
        fields.Add({.key = SettingKey(text), .label = text, .secret = true});
    }
    fields.Add({.key = "ctcss_tone_number", .label = "CTCSS tone number", .secret = true});
}

}  // namespace telvaran
