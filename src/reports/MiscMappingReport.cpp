// Menu n: port mappings, unlock codes, user-mapped COP numbers, polarities, enables,
// the auxiliary decoders and the command log selection.
#include <array>
#include <string>
#include <string_view>

#include "reports/ByteText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr int kFirstPortAddress = 0x001E;  // ports 1-4: row 2, bytes 15-16 and row 3, bytes 1-2
constexpr int kUnlockCodeLength = 10;
struct UnlockCode {
    int address;
    std::string_view lineStart;
    std::string_view invalidLine;
};
constexpr std::array<UnlockCode, 2> kUnlockCodes{{
    {0x0819, "Unlock Code #1: ", "Unlock Code #1: invalid."},  // row 130, byte 10
    {0x0BE8, "Unlock Code #2: ", "Unlock Code #2: invalid."},  // row 191, byte 9
}};
// Ten consecutive bytes, one for each user-mapped COP number 0 to 9, so the last one lies at
// 0x07FF.
constexpr int kFirstUserCopAddress = 0x07F6;  // row 128, byte 7
constexpr int kUserCopCount = 10;
constexpr int kUserCopBase = 30;
// Bits 0 and 1 hold the COS polarity of links 1 and 2, bits 2 and 3 their PTT polarity, bit 4 the
// PL input polarity and bit 6 the multiplexed or latched choice. Bit 5 belongs to the patch
// utilities report.
constexpr int kPolarityAddress = 0x0373;      // row 56, byte 4
// This report takes bit 3 for the clock format and bit 4 for the active unlock code. Bits 0, 1 and
// 5 of the same byte are patch settings.
constexpr int kSelectionAddress = 0x0374;     // row 56, byte 5
constexpr int kCommandEnableAddress = 0x0376; // row 56, byte 7
constexpr int kLinkPolarityAddress = 0x0377;  // row 56, byte 8
constexpr int kFirstDecoderAddress = 0x17A0;  // row 379, byte 1
constexpr int kFirstCommandLogAddress = 0x17A4;  // row 379, byte 5
constexpr uint8_t kLogEnabled = 0x55;

// Port byte, low nibble.
constexpr std::array<std::string_view, 4> kPortAssignments{
    "LINK", "REMOTE BASE", "SPARE AUDIO 1", "CONTROL RECEIVER"};
// Port byte, high nibble; 1 is not a capability.
constexpr std::array<std::string_view, 4> kPortCapabilities{
    "NO COMMAND", "INVALID", "USER COMMANDS ONLY", "ALL COMMANDS OK"};

// Auxiliary touch-tone decoder byte 0-5.
constexpr std::array<std::string_view, 6> kDecoderAssignments{
    "PHONE", "REMOTE BASE 1", "REMOTE BASE 2", "REMOTE BASE 3", "REMOTE BASE 4/CONTROL RECEIVER", "INACTIVE"};

// Pairs a bit with its byte, because the settings of one group can be spread over two bytes.
struct PolarityBit {
    int address;
    int bit;
};
// Indexed by link number minus 1. Links 3 and 4 start again at bit 0 of the second byte, so the
// bit can't be computed from the link number alone.
constexpr std::array<PolarityBit, 4> kLinkCos{{
    {kPolarityAddress, 0}, {kPolarityAddress, 1}, {kLinkPolarityAddress, 0}, {kLinkPolarityAddress, 1}}};
constexpr std::array<PolarityBit, 2> kLinkPtt{{{kPolarityAddress, 2}, {kPolarityAddress, 3}}};
constexpr PolarityBit kPlInput{kPolarityAddress, 4};
constexpr PolarityBit kUserPlInput{kLinkPolarityAddress, 4};

// The value must not be negative, since only the upper end is tested. The callers pass nibbles, so
// 4 to 15 give "INVALID" with the four-entry port tables.
std::string_view TableText(int value, const auto& table) {
    return value < static_cast<int>(table.size()) ? table[value] : "INVALID";
}

bool ImageBit(const ConfigImage& image, int address, int bit) { return BitSet(image.ByteAt(address), bit); }

std::string Polarity(const ConfigImage& image, PolarityBit place) {
    return ImageBit(image, place.address, place.bit) ? "HIGH true" : "LOW true";
}

// The port and decoder lines use this text as it comes, while the COP, COS and PTT lines trim its
// right end before adding punctuation or more text.
std::string SignedNumber(int value) { return NumberText(static_cast<float>(value)); }

// Each digit takes a whole byte, and 0x0A to 0x0F are accepted as hexadecimal digits. One byte
// above 15 replaces the whole line: with 0x10 in the seventh byte, the six digits gathered so far
// are dropped.
std::string UnlockCodeLine(const ConfigImage& image, const UnlockCode& code) {
    std::string line(code.lineStart);
    for (int i = 0; i < kUnlockCodeLength; ++i) {
        const uint8_t value = image.ByteAt(code.address + i);
        if (value > 15) return std::string(code.invalidLine);
        line += HexDigit(value);
    }
    return line;
}

// The function number as three digits, "030" to "285".
std::string UserCopNumber(uint8_t value) {
    // The sum is an int, so it doesn't wrap at 256: byte 255 gives 285. Byte 0 gives "30", which
    // is padded to "030", and byte 70 gives "100", which needs no padding.
    std::string text = CountText(value + kUserCopBase);
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

}  // namespace

// Reads each setting from the image just before its line is written, so the order of the blocks
// here is the order of the report. Nothing returns early, and EndReport closes what BeginReport
// opened.
void MiscMappingReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport("Miscellaneous Mapping/Selections", 1, 0, 2);
    const ConfigImage& image = report.image;

    // The same four port bytes are read in two passes, low nibble here and high nibble in the next
    // loop. A byte of 0x21 gives "REMOTE BASE" here and "USER COMMANDS ONLY" there.
    for (int port = 1; port <= 4; ++port) {
        const uint8_t value = image.ByteAt(kFirstPortAddress + port - 1);
        writer.EmitLine("Remote/Link #" + SignedNumber(port) + " assigned to " +
                            std::string(TableText(LowNibble(value), kPortAssignments)));
    }
    writer.EmitLine("");
    for (int port = 1; port <= 4; ++port) {
        const uint8_t value = image.ByteAt(kFirstPortAddress + port - 1);
        writer.EmitLine("Remote Base/Link #" + SignedNumber(port) + " command capability is " +
                            std::string(TableText(HighNibble(value), kPortCapabilities)));
    }
    writer.EmitLine("");

    for (const UnlockCode& code : kUnlockCodes) writer.EmitLine(UnlockCodeLine(image, code));
    // Both codes are listed whichever one is selected, and the active one may be a code just shown
    // as invalid.
    writer.EmitLine(ImageBit(image, kSelectionAddress, 4) ? "Unlock code #2 is currently active."
                                                          : "Unlock code #1 is currently active.");
    writer.EmitLine("");

    for (int cop = 0; cop < kUserCopCount; ++cop) {
        writer.EmitLine("User Mapped COP #" + TrimRight(SignedNumber(cop)) + ": " +
                            UserCopNumber(image.ByteAt(kFirstUserCopAddress + cop)));
    }
    writer.EmitLine("");

    for (int link = 1; link <= 4; ++link) {
        writer.EmitLine("Link #" + TrimRight(SignedNumber(link)) + " COS = " + Polarity(image, kLinkCos[link - 1]));
    }
    writer.EmitLine("");
    for (int link = 1; link <= 2; ++link) {
        writer.EmitLine("Link #" + TrimRight(SignedNumber(link)) + " PTT = " + Polarity(image, kLinkPtt[link - 1]));
    }
    writer.EmitLine("");
    writer.EmitLine("PL Input = " + Polarity(image, kPlInput));
    writer.EmitLine("User PL Input = " + Polarity(image, kUserPlInput));
    writer.EmitLine("");

    writer.EmitLine("Programming and COP Commands are:");
    writer.EmitLine(ImageBit(image, kCommandEnableAddress, 0) ? "   ENABLED over the air" : "   DISABLED over the air");
    writer.EmitLine(ImageBit(image, kCommandEnableAddress, 1) ? "   ENABLED from the telephone"
                                                              : "   DISABLED from the telephone");
    writer.EmitLine("");
    writer.EmitLine(ImageBit(image, kPolarityAddress, 6) ? "All User Functions are MULTIPLEXED."
                                                         : "All User Functions are LATCHED.");
    writer.EmitLine("");
    writer.EmitLine(ImageBit(image, kSelectionAddress, 3) ? "Repeater Clock is 12 hour Format."
                                                          : "Repeater Clock is 24 hour Format.");
    writer.EmitLine("");

    for (int decoder = 1; decoder <= 2; ++decoder) {
        const uint8_t value = image.ByteAt(kFirstDecoderAddress + decoder - 1);
        // The range test is made here and not through TableText because the fallback wording
        // differs: 5 is "INACTIVE", while 6 and above are "NOT SELECTED".
        const std::string_view assignment =
            value < kDecoderAssignments.size() ? kDecoderAssignments[value] : "NOT SELECTED";
        writer.EmitLine("Aux. Touch-Tone Decoder #" + SignedNumber(decoder) + " assigned to " + std::string(assignment));
    }
    writer.EmitLine("");

    writer.EmitLine("Command Log ENABLED for the following:");
    bool anyEnabled = false;
    // Entry i of the name table belongs to the byte at 0x17A4 + i, so the order of the table must
    // match the order of the bytes in the image.
    for (int entry = 0; entry < static_cast<int>(CommandNameTable.size()); ++entry) {
        // Only the exact value 0x55 counts as enabled; other nonzero bytes are skipped just like
        // zero.
        if (image.ByteAt(kFirstCommandLogAddress + entry) != kLogEnabled) continue;
        writer.EmitLine("  " + std::string(CommandNameTable[entry]));
        anyEnabled = true;
    }
    if (!anyEnabled) writer.EmitLine("  (no entries enabled)");
    writer.EndReport();
}

}  // namespace telvaran
