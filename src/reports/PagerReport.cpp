// Menu m: the 54 pager memories, one block per programmed memory.
#include <array>
#include <string>
#include <string_view>

#include "reports/ByteText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int kMemoryCount = 54;
constexpr int kFirstRecordAddress = 0x0EFA;  // row 240, byte 11; 3 bytes per memory

enum class PagerBody { TwoTone, Address, Ctcss };

struct PagerFormat {
    std::string_view formatLine;  // the block's second line (format 8 appends its page type)
    PagerBody body;
    std::string_view addressStart;  // address formats: the text before the digits
    bool touchToneKeys;             // format 4 maps each digit to a keypad key
    std::string_view addressEnd;
};

// Format codes 0 to B; codes C to F are not programmed memories.
constexpr std::array<PagerFormat, 12> kPagerFormats{{
    {"   Format: 2 tone, 1 second/3 second", PagerBody::TwoTone, "", false, ""},
    {"   Format: Two-tone, 2.7 second/8 second", PagerBody::TwoTone, "", false, ""},
    {"   Format: Two-tone, .4 second/.8 second", PagerBody::TwoTone, "", false, ""},
    {"   Format: Two-tone, group call", PagerBody::TwoTone, "", false, ""},
    {"   Format: DTMF", PagerBody::Address, "   Touch Tone Address: ", true, ""},
    {"   Format: 5 tone sequential", PagerBody::Address, "   Signalling Address: 0", false, ""},
    {"   Format: 6 tone sequential", PagerBody::Address, "   Signalling Address: 0", false, "X"},
    {"   Format: CTCSS", PagerBody::Ctcss, "", false, ""},
    {"   Format: Hexadecimal Sequential Coding, ", PagerBody::Address, "   Signalling Address: A", false, ""},
    {"   HSC Board Mute", PagerBody::Address, "   Signalling Address: A", false, ""},
    {"   HSC Pager Mute", PagerBody::Address, "   Signalling Address: A", false, ""},
    {"   HSC Board Activate", PagerBody::Address, "   Signalling Address: A", false, ""},
}};
constexpr int kHexSequentialCode = 8;

// Header bits 5 and 4.
constexpr std::array<std::string_view, 4> kDestinations{
    "repeater", "link/remote base 1", "link/remote base 2", "link/remote base 3"};

// Format 8: header bits 7 and 6 (the high hexadecimal digit 0-3, 4-7, 8-B, C-F).
constexpr std::array<std::string_view, 4> kHexSequentialPageTypes{
    "tone only", "tone and voice", "tone and data", "tone, voice, and data"};

// Touch-tone address nibble 0-F to its keypad key.
constexpr std::array<std::string_view, 16> kTouchToneKeys{
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "#", "*", "C", "A", "B", "?"};

std::string AddressDigit(int nibble, bool touchToneKeys) {
    return touchToneKeys ? std::string(kTouchToneKeys[nibble]) : HexDigit(nibble);
}

// Emits the block of one programmed memory; the cursor stands on its header and is
// left on its last data byte.
void EmitMemory(const ConfigImage& image, ReportWriter& writer, int memory, uint8_t header, ByteCursor& cursor) {
    const int code = LowNibble(header);
    const PagerFormat& format = kPagerFormats[code];

    writer.EmitLine("Pager Location " + NumberText(static_cast<float>(memory)));
    std::string formatLine(format.formatLine);
    if (code == kHexSequentialCode) formatLine += kHexSequentialPageTypes[header >> 6];
    writer.EmitLine(formatLine + "   ");
    if (format.body == PagerBody::Ctcss) {
        writer.EmitLine(BitSet(header, 6) ? "   Page Type: voice over CTCSS" : "   Page Type: warble tone");
    }
    writer.EmitLine("   Destination: " + std::string(kDestinations[(header >> 4) & 0x03]));

    switch (format.body) {
    case PagerBody::TwoTone:
        for (std::string_view letter : {"A", "B"}) {
            cursor.Advance();
            const uint8_t data = cursor.Read(image);
            writer.EmitLine("   " + std::string(letter) + " tone = " + HexDigit(HighNibble(data)) + ", " +
                                std::string(letter) + " group = " + HexDigit(LowNibble(data)));
        }
        break;
    case PagerBody::Address: {
        // The low nibble holds the earlier digit.
        std::string line(format.addressStart);
        for (int i = 0; i < 2; ++i) {
            cursor.Advance();
            const uint8_t data = cursor.Read(image);
            line += AddressDigit(LowNibble(data), format.touchToneKeys);
            line += AddressDigit(HighNibble(data), format.touchToneKeys);
        }
        writer.EmitLine(line + std::string(format.addressEnd));
        break;
    }
    case PagerBody::Ctcss: {
        cursor.Advance();
        const uint8_t data = cursor.Read(image);
        writer.EmitLine("   CTCSS tone number: " + HexDigit(LowNibble(data)) + HexDigit(HighNibble(data)));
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
    writer.BeginReport("Pager Memories", writer.LineSpacing(), writer.LeftIndent(), writer.WrapIndent());
    writer.EmitLine("");
    writer.SetLayout(1, 0, 2);

    ByteCursor cursor = ByteCursor::AtAddress(kFirstRecordAddress);
    for (int memory = 0; memory < kMemoryCount; ++memory) {
        const uint8_t header = cursor.Read(report.image);
        if (LowNibble(header) < static_cast<int>(kPagerFormats.size())) {
            EmitMemory(report.image, writer, memory, header, cursor);
        } else {
            cursor.Advance(2);
        }
        cursor.Advance();
        if (writer.Stopped()) break;
    }
    writer.EndReport();
}

}  // namespace telvaran
