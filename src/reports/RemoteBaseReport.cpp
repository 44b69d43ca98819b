// Menu o: the frequency memories of the two remote bases; on expanded images, after the
// type question, either the same BCD listing or the TM-274 memories.
#include <array>
#include <string>
#include <string_view>

#include "reports/ByteText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr int kRemoteBaseCount = 2;
constexpr int kMemoryCount = 9;
constexpr int kLowMemoryCount = 5;  // memories 1-5 lie apart from memories 6-9

enum RemoteBaseType { BcdSwitching = 1, Tm274Controlled = 2 };

// Where the 4-byte BCD records of each remote base start: memories 1-5, then 6-9.
struct BcdPlaces {
    ByteCursor lowMemories;
    ByteCursor highMemories;
};
constexpr std::array<BcdPlaces, kRemoteBaseCount> kBcdPlaces{{
    {{125, 12}, {221, 16}},
    {{126, 16}, {222, 16}},
}};

// Three band bits to the digits that precede the 1 MHz digit.
constexpr std::array<std::string_view, 8> kBcdBands{"2", "5", "14", "22", "44", "90", "120", ""};

// TM-274 records: 3 bytes each, remote base 1 memories 1-9 then remote base 2.
constexpr ByteCursor kFirstTm274Record{469, 1};
constexpr uint8_t kTm274NoEntry = 255;
// Band byte 0-9; three characters, right-aligned.
constexpr std::array<std::string_view, 10> kTm274Bands{
    "124", "  2", " 14", " 22", " 44", " 43", "  5", " 42", "128", "129"};

// What the TM-274 listing takes over from the BCD memory of the same number.
struct CarriedMemory {
    std::string digits;    // "6.520"; empty when the BCD record is invalid
    std::string modeMark;  // "+", "-" or "S"; empty when the BCD record is invalid
};
using CarriedValues = std::array<std::array<CarriedMemory, kMemoryCount>, kRemoteBaseCount>;

struct BcdMemory {
    bool valid = false;
    CarriedMemory carried;
    std::string frequencyText;  // "146.520 MHz."
    bool plOff = false;
    std::string plText;
    std::string offsetText;
    std::string operationText;
    std::string stateText;
    bool duplex = false;
};

bool BcdDigit(int nibble, std::string& digit) {
    if (nibble > 9) return false;
    digit = HexDigit(nibble);
    return true;
}

// Decodes the 4-byte record at the cursor and leaves the cursor on its last byte.
BcdMemory DecodeBcdMemory(const ConfigImage& image, ByteCursor& cursor) {
    BcdMemory memory;
    std::string tenKhz, hundredKhz, oneMhz, fiveKhz;

    const uint8_t first = cursor.Read(image);
    memory.valid = BcdDigit(LowNibble(first), tenKhz) && BcdDigit(HighNibble(first), hundredKhz);
    cursor.Advance();

    const uint8_t second = cursor.Read(image);
    if (memory.valid) memory.valid = BcdDigit(LowNibble(second), oneMhz);
    if (memory.valid) {
        memory.offsetText = BitSet(second, 4) ? "PLUS Offset" : "MINUS Offset";
        memory.carried.modeMark = BitSet(second, 4) ? "+" : "-";
        memory.duplex = !BitSet(second, 5);
        memory.operationText = memory.duplex ? "DUPLEX Operation" : "SIMPLEX Operation";
        if (!memory.duplex) memory.carried.modeMark = "S";
        fiveKhz = BitSet(second, 6) ? "5" : "0";
        memory.stateText = BitSet(second, 7) ? "State is ON" : "State is OFF";
    }
    cursor.Advance();

    // The PL switch is also the top bit of the code number.
    const uint8_t third = cursor.Read(image);
    memory.plText = "PL code is #" + NumberText(static_cast<float>((third >> 2) + 1));
    memory.plOff = BitSet(third, 7);
    cursor.Advance();

    const uint8_t fourth = cursor.Read(image);
    if (memory.valid) {
        const int band = (BitSet(fourth, 7) << 2) | (third & 0x03);
        memory.carried.digits = oneMhz + "." + hundredKhz + tenKhz + fiveKhz;
        memory.frequencyText = std::string(kBcdBands[band]) + memory.carried.digits + " MHz.";
    }
    return memory;
}

std::string MemoryNumber(int memory) { return NumberText(static_cast<float>(memory)) + "."; }

void EmitBcdMemory(ReportWriter& writer, int number, const BcdMemory& memory) {
    if (!memory.valid) {
        writer.EmitLine(MemoryNumber(number) + " No entry");
        writer.EmitLine("");
        return;
    }
    writer.EmitLine(MemoryNumber(number) + " Freq: " + memory.frequencyText + "  CTCSS: " +
                        (memory.plOff ? std::string("off") : memory.plText));
    std::string mode = "    Mode: " + memory.operationText;
    if (memory.duplex) mode += "  (" + memory.offsetText + ")";
    writer.EmitLine(mode + "  " + memory.stateText);
}

// The 14-character CTCSS field of a TM-274 memory.
std::string Tm274ToneText(uint8_t toneByte) {
    if (toneByte == 0) return "off,          ";
    const ToneCode* tone = ToneCodeForByte(toneByte);
    if (!tone) return "invalid,      ";
    const std::string number = NumberText(static_cast<float>(tone->index));
    return std::string(ToneFrequencyField(*tone).substr(0, 5)) + " hz [" + number.substr(number.size() - 2) + "],";
}

std::string Tm274BandText(uint8_t band) { return band < kTm274Bands.size() ? std::string(kTm274Bands[band]) : "-"; }

std::string Tm274PowerText(uint8_t power) {
    if (power == 255) return "LOW";
    if (power == 0) return "HIGH";
    return "invalid";
}

std::string Tm274ModeText(const std::string& modeMark) {
    if (modeMark == "+") return "DUPLEX  (PLUS Offset)";
    if (modeMark == "-") return "DUPLEX  (MINUS Offset)";
    if (modeMark == "S") return "SIMPLEX";
    return "";
}

// Decodes the BCD memories of both remote bases into the carried values, listing them
// for type 1. False when an abort ended the report.
bool BcdPass(const ConfigImage& image, ReportWriter& writer, int type, CarriedValues& carried) {
    const bool listing = type == BcdSwitching;
    for (int base = 1; base <= kRemoteBaseCount; ++base) {
        if (writer.Stopped()) return false;
        ByteCursor cursor = kBcdPlaces[base - 1].lowMemories;
        if (listing) {
            writer.EmitLine("======= Remote Base" + NumberText(static_cast<float>(base)) + " Memories =======");
            writer.EmitLine("");
        }
        for (int number = 1; number <= kMemoryCount; ++number) {
            if (writer.Stopped()) return false;
            const BcdMemory memory = DecodeBcdMemory(image, cursor);
            carried[base - 1][number - 1] = memory.carried;
            if (listing) EmitBcdMemory(writer, number, memory);
            cursor.Advance();
            if (number == kLowMemoryCount) cursor = kBcdPlaces[base - 1].highMemories;
        }
        if (listing) {
            writer.EmitLine("");
            writer.EmitLine("");
        }
    }
    return true;
}

// False when an abort ended the report.
bool Tm274Pass(const ConfigImage& image, ReportWriter& writer, const CarriedValues& carried) {
    ByteCursor cursor = kFirstTm274Record;
    for (int base = 1; base <= kRemoteBaseCount; ++base) {
        if (writer.Stopped()) return false;
        writer.EmitLine("");
        writer.EmitLine(" ===== TM-274 Remote Base #" + NumberText(static_cast<float>(base)) + " Memories =====");
        for (int number = 1; number <= kMemoryCount; ++number) {
            if (writer.Stopped()) return false;
            const uint8_t band = cursor.Take(image);
            if (band == kTm274NoEntry) {
                writer.EmitLine(MemoryNumber(number) + " No entry");
                writer.EmitLine("");
                cursor.Advance(2);
                continue;
            }
            const CarriedMemory& partner = carried[base - 1][number - 1];
            std::string line = MemoryNumber(number) + " Freq: " + Tm274BandText(band) + partner.digits + " MHz.  ";
            line += "CTCSS: " + Tm274ToneText(cursor.Take(image));
            line += " Power level: " + Tm274PowerText(cursor.Take(image));
            writer.EmitLine(line);
            writer.EmitLine("    Mode: " + Tm274ModeText(partner.modeMark));
        }
        writer.EmitLine("");
        writer.EmitLine("");
    }
    return true;
}

}  // namespace

void RemoteBaseReport(ReportContext& report) {
    const ConfigImage& image = report.image;
    ReportWriter& writer = report.writer;
    const bool expanded = image.Expanded();
    writer.BeginReport(expanded ? "Remote Base/Link & TM-274 Data" : "Remote Base/Link", 1, 7, 2);

    RemoteBaseAnswer answer{BcdSwitching, false};
    if (expanded) answer = report.questions.RemoteBaseType();
    if (answer.type == 0) return;
    // ESC leaves the question with the answer standing; the report then stops.
    if (answer.escaped) writer.Stop();
    if (answer.type == Tm274Controlled) report.questions.ShowWorking();

    // An abort found at any of the passes' tests ends the report at once, without the
    // final page end.
    CarriedValues carried;
    if (!BcdPass(image, writer, answer.type, carried)) return;
    if (writer.Stopped()) return;
    if (answer.type == Tm274Controlled && !Tm274Pass(image, writer, carried)) return;
    writer.EndReport();
}

}  // namespace telvaran
