#pragma once
// The fixed reference tables of the controller's memory layout, as constant data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace telvaran {

// HexDigitTable (row 1) and NibbleBitsTable (row 2): entry i holds value i - 1.
extern const std::array<std::string_view, 16> HexDigitTable;
extern const std::array<std::string_view, 16> NibbleBitsTable;

// Index 0-31.
extern const std::array<std::string_view, 32> CommandNameTable;

// A message name is held blank-filled in a field of this width (FixedWidth gives it).
inline constexpr size_t MessageNameWidth = 25;

struct MessageEntry {
    std::string_view name;  // as listed, without the blank fill
    int maximumLength;
    int row;
    int byteOffset;
};
// Index 0-245.
extern const std::array<MessageEntry, 246> MessageCatalog;

// Index 1-34 in the controller's numbering: MeterFaceTypes[i - 1].
extern const std::array<std::string_view, 34> MeterFaceTypes;

// Index 0-29.
extern const std::array<std::string_view, 30> CommandPrefixNames;

struct ToneCode {
    std::string_view code;           // two upper-case hexadecimal characters
    int index;                       // the entry's own index, 1-38
    std::string_view frequencyText;  // as listed; ToneFrequencyField() gives the 6-character field
};
// Index 1-38 in the controller's numbering: ToneCodeTable[i - 1].
extern const std::array<ToneCode, 38> ToneCodeTable;
// The frequency text as held in its 6-character field (blank-filled, cut to 6).
std::string_view ToneFrequencyField(const ToneCode& tone);
// The entry whose code is the byte's upper-case hexadecimal text; the codes are compared
// as text, and a byte below 0x10 has a one-digit text, so it matches none. Nothing when
// no entry has the code.
const ToneCode* ToneCodeForByte(uint8_t byte);

}  // namespace telvaran
