// Menu o, "Remote Base/Link" ("... & TM-274 Data" on expanded images): the frequency
// memories of the two remote bases; on expanded images, after the type question, either
// the same BCD listing or the TM-274 memories.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "reports/ByteText.h"
#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr int RemoteBaseCount = 2;
constexpr int MemoryCount = 9;
constexpr int LowMemoryCount = 5;  // memories 1-5 lie apart from memories 6-9

enum RemoteBaseType { BcdSwitching = 1, Tm274Controlled = 2 };

// Where the 4-byte BCD records of each remote base start: memories 1-5, then 6-9.
struct BcdPlaces {
    ByteCursor lowMemories;
    ByteCursor highMemories;
};
constexpr std::array<BcdPlaces, RemoteBaseCount> BcdMemoryPlaces{{
    {{125, 12}, {221, 16}},
    {{126, 16}, {222, 16}},
}};

// Three band bits to the digits that precede the 1 MHz digit.
constexpr std::array<std::string_view, 8> BcdBands{"2", "5", "14", "22", "44", "90", "120", ""};

// TM-274 records: 3 bytes each, remote base 1 memories 1-9 then remote base 2.
constexpr ByteCursor FirstTm274Record{469, 1};
constexpr uint8_t Tm274NoEntry = 255;
// Band byte 0-9; three characters, right-aligned.
constexpr std::array<std::string_view, 10> Tm274Bands{
    "124", "  2", " 14", " 22", " 44", " 43", "  5", " 42", "128", "129"};

// What the TM-274 listing takes over from the BCD memory of the same number.
struct CarriedMemory {
    std::string digits;    // "6.520"; empty when the BCD record is invalid
    std::string modeMark;  // "+", "-" or "S"; empty when the BCD record is invalid
    int digitsAddress = 0; // the BCD record's first byte: the digits lie in it and the next
    int modeAddress = 0;   // the BCD byte that holds the mode bits
};
constexpr int CarriedDigitBytes = 2;
using CarriedValues = std::array<std::array<CarriedMemory, MemoryCount>, RemoteBaseCount>;

struct BcdMemory {
    int address = 0;  // of its first byte
    bool valid = false;
    CarriedMemory carried;
    std::string frequencyText;  // "146.520 MHz."
    bool plOff = false;
    int plCode = 0;
    std::string plText;
    std::string offsetText;
    std::string operationText;
    std::string stateText;
    bool on = false;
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
    memory.address = cursor.Address();
    memory.carried.digitsAddress = memory.address;
    memory.carried.modeAddress = memory.address + 1;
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
        memory.on = BitSet(second, 7);
        memory.stateText = memory.on ? "State is ON" : "State is OFF";
    }
    cursor.Advance();

    // The PL switch is also the top bit of the code number.
    const uint8_t third = cursor.Read(image);
    memory.plCode = (third >> 2) + 1;
    memory.plText = "PL code is #" + NumberText(static_cast<float>(memory.plCode));
    memory.plOff = BitSet(third, 7);
    cursor.Advance();

    const uint8_t fourth = cursor.Read(image);
    if (memory.valid) {
        const int band = (BitSet(fourth, 7) << 2) | (third & 0x03);
        memory.carried.digits = oneMhz + "." + hundredKhz + tenKhz + fiveKhz;
        memory.frequencyText = std::string(BcdBands[band]) + memory.carried.digits + " MHz.";
    }
    return memory;
}

// The memory's number as its line begins with it, before its ".".
NumberChars MemoryNumber(int memory) { return NumberTextChars(static_cast<float>(memory)); }

// The heading's words without the rules of "=" around them.
std::string_view HeadingWords(std::string_view heading) {
    const size_t first = heading.find_first_not_of("= ");
    if (first == std::string_view::npos) return {};
    return heading.substr(first, heading.find_last_not_of("= ") - first + 1);
}

// A memory that the page shows as " No entry": its frequency has no value.
void EmitNoEntry(ReportWriter& writer, int number, int address, int bytes) {
    writer.EmitPieces({MemoryNumber(number).View(), ". ",
                       Setting{.label = "Freq",
                               .text = "No entry",
                               .value = SettingValue::None(),
                               .unit = "MHz",
                               .address = address,
                               .bytes = bytes}});
}

// The frequency's value from its text without " MHz.": nothing where the band or the
// digits are missing.
SettingValue FrequencyValue(std::string_view number, bool known) {
    const std::optional<double> value = known ? NumberTextValue(number) : std::nullopt;
    return value ? SettingValue::Number(*value) : SettingValue::None();
}

// A mode's setting and, in duplex, its offset's, both of the mode byte.
Setting ModeSetting(std::string_view text, SettingValue value, int address) {
    return {.label = "Mode", .text = text, .value = value, .address = address};
}
Setting OffsetSetting(std::string_view text, int address) {
    return {.label = "Offset", .text = text, .value = SettingValue::Text(text.substr(0, text.find(' '))), .address = address};
}

void EmitBcdMemory(ReportWriter& writer, int number, const BcdMemory& memory) {
    if (!memory.valid) {
        EmitNoEntry(writer, number, memory.address, 4);
        writer.EmitLine("");
        return;
    }
    const std::string_view frequency = memory.frequencyText;
    writer.EmitPieces({MemoryNumber(number).View(), ". Freq: ",
                       Setting{.label = "Freq",
                               .text = frequency,
                               .value = FrequencyValue(frequency.substr(0, frequency.size() - 5), true),
                               .unit = "MHz",
                               .address = memory.address,
                               .bytes = 4},
                       "  CTCSS: ",
                       // A PL code's number, not a tone's frequency as a TM-274's CTCSS.
                       Setting{.label = "CTCSS PL code",
                               .text = memory.plOff ? "off" : std::string_view(memory.plText),
                               .value = memory.plOff ? SettingValue::None() : SettingValue::Number(memory.plCode),
                               .address = memory.address + 2}});
    const int modeAddress = memory.carried.modeAddress;
    const Setting mode =
        ModeSetting(memory.operationText, SettingValue::Text(memory.duplex ? "DUPLEX" : "SIMPLEX"), modeAddress);
    const Setting state{.label = "State",
                        .text = memory.on ? "ON" : "OFF",
                        .value = SettingValue::Flag(memory.on),
                        .address = modeAddress};
    if (memory.duplex)
        writer.EmitPieces({"    Mode: ", mode, "  (", OffsetSetting(memory.offsetText, modeAddress), ")", "  State is ",
                           state});
    else
        writer.EmitPieces({"    Mode: ", mode, "  State is ", state});
}

// The 14-character CTCSS field of a TM-274 memory.
std::string Tm274ToneText(uint8_t toneByte) {
    if (toneByte == 0) return "off,          ";
    const ToneCode* tone = ToneCodeForByte(toneByte);
    if (!tone) return "invalid,      ";
    const std::string number = NumberText(static_cast<float>(tone->index));
    return std::string(ToneFrequencyField(*tone).substr(0, 5)) + " hz [" + number.substr(number.size() - 2) + "],";
}

std::string Tm274BandText(uint8_t band) { return band < Tm274Bands.size() ? std::string(Tm274Bands[band]) : "-"; }

std::string Tm274PowerText(uint8_t power) {
    if (power == 255) return "LOW";
    if (power == 0) return "HIGH";
    return "invalid";
}

// The settings of a TM-274 memory's two lines: its own band, tone and power bytes, and
// the digits and mode its BCD partner carries (the frequency is read from the band byte
// and the partner's digits).
void EmitTm274Memory(ReportWriter& writer, LineText& text, int number, int address, std::string_view frequency,
                     bool frequencyKnown, uint8_t toneByte, std::string_view tone, std::string_view power,
                     const CarriedMemory& partner) {
    // The tone field ends in its comma and blanks; "off" and "invalid" stand alone.
    const std::string_view toneText = tone.substr(0, tone.find(','));
    // Off and invalid have no value; the text tells which.
    SettingValue toneValue = SettingValue::None();
    if (const ToneCode* code = toneByte == 0 ? nullptr : ToneCodeForByte(toneByte))
        toneValue = FrequencyValue(ToneFrequencyField(*code).substr(0, 5), true);
    writer.EmitPieces({MemoryNumber(number).View(), ". Freq: ",
                       Setting{.label = "Freq",
                               .text = text.Of(frequency, " MHz."),
                               .value = FrequencyValue(frequency, frequencyKnown),
                               .unit = "MHz",
                               .address = address,
                               .alsoAt = {partner.digitsAddress, CarriedDigitBytes}},
                       "  CTCSS: ",
                       Setting{.label = "CTCSS", .text = toneText, .value = toneValue, .unit = "Hz", .address = address + 1},
                       tone.substr(toneText.size()), " Power level: ",
                       Setting{.label = "Power level",
                               .text = power,
                               .value = power == "invalid" ? SettingValue::None() : SettingValue::Text(power),
                               .address = address + 2}});
    const int modeAddress = partner.modeAddress;
    if (partner.modeMark.empty()) {
        writer.EmitPieces({"    Mode: ", ModeSetting({}, SettingValue::None(), modeAddress)});
    } else if (partner.modeMark == "S") {
        writer.EmitPieces({"    Mode: ", ModeSetting("SIMPLEX", SettingValue::Text("SIMPLEX"), modeAddress)});
    } else {
        writer.EmitPieces({"    Mode: ", ModeSetting("DUPLEX", SettingValue::Text("DUPLEX"), modeAddress), "  (",
                           OffsetSetting(partner.modeMark == "+" ? "PLUS Offset" : "MINUS Offset", modeAddress),
                           ")"});
    }
}

// Decodes the BCD memories of both remote bases into the carried values, listing them
// for type 1. False when an abort ended the report.
bool BcdPass(const ConfigImage& image, ReportWriter& writer, int type, CarriedValues& carried) {
    const bool listing = type == BcdSwitching;
    LineText headingText;
    for (int base = 1; base <= RemoteBaseCount; ++base) {
        if (writer.Stopped()) return false;
        ByteCursor cursor = BcdMemoryPlaces[base - 1].lowMemories;
        const std::string_view heading =
            headingText.Of("======= Remote Base", NumberTextChars(static_cast<float>(base)), " Memories =======");
        if (listing) {
            writer.EmitLine(heading);
            writer.EmitLine("");
        }
        for (int number = 1; number <= MemoryCount; ++number) {
            if (writer.Stopped()) return false;
            const BcdMemory memory = DecodeBcdMemory(image, cursor);
            carried[base - 1][number - 1] = memory.carried;
            if (listing) {
                writer.SetSection(HeadingWords(heading), number);
                EmitBcdMemory(writer, number, memory);
            }
            cursor.Advance();
            if (number == LowMemoryCount) cursor = BcdMemoryPlaces[base - 1].highMemories;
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
    ByteCursor cursor = FirstTm274Record;
    LineText headingText, frequencyText, settingText;
    for (int base = 1; base <= RemoteBaseCount; ++base) {
        if (writer.Stopped()) return false;
        writer.EmitLine("");
        const std::string_view heading = headingText.Of(" ===== TM-274 Remote Base #",
                                                        NumberTextChars(static_cast<float>(base)), " Memories =====");
        writer.EmitLine(heading);
        for (int number = 1; number <= MemoryCount; ++number) {
            if (writer.Stopped()) return false;
            writer.SetSection(HeadingWords(heading), number);
            const int address = cursor.Address();
            const uint8_t band = cursor.Take(image);
            if (band == Tm274NoEntry) {
                EmitNoEntry(writer, number, address, 1);
                writer.EmitLine("");
                cursor.Advance(2);
                continue;
            }
            const CarriedMemory& partner = carried[base - 1][number - 1];
            const std::string_view frequency = frequencyText.Of(Tm274BandText(band), partner.digits);
            const uint8_t toneByte = cursor.Take(image);
            const std::string tone = Tm274ToneText(toneByte);
            const std::string power = Tm274PowerText(cursor.Take(image));
            EmitTm274Memory(writer, settingText, number, address, frequency,
                            band < Tm274Bands.size() && !partner.digits.empty(), toneByte, tone, power, partner);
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
    writer.BeginReport(CatalogTitle(RemoteBaseReport, expanded), 1, 7, 2);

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

void RemoteBaseFields(FieldDictionary& fields) {
    fields.Add({.key = "freq", .label = "Freq", .type = SettingType::Number, .nullable = true, .unit = "MHz"});
    fields.Add({.key = "ctcss_pl_code", .label = "CTCSS PL code", .type = SettingType::Number, .nullable = true});
    fields.Add({.key = "ctcss", .label = "CTCSS", .type = SettingType::Number, .nullable = true, .unit = "Hz"});
    fields.Add({.key = "power_level", .label = "Power level", .nullable = true, .words = {"LOW", "HIGH"}});
    fields.Add({.key = "mode", .label = "Mode", .nullable = true, .words = {"DUPLEX", "SIMPLEX"}});
    fields.Add({.key = "offset", .label = "Offset", .words = {"PLUS", "MINUS"}});
    fields.Add({.key = "state", .label = "State", .type = SettingType::Flag});
}

}  // namespace telvaran
