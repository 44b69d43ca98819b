#pragma once
// Digit texts of bytes and nibbles, shared by the pager, remote base and mapping reports.
#include <cstdint>
#include <string>

namespace telvaran {

inline int LowNibble(uint8_t value) { return value & 0x0F; }
inline int HighNibble(uint8_t value) { return value >> 4; }
inline bool BitSet(uint8_t value, int bit) { return (value >> bit) & 1; }

// The upper-case hexadecimal digit of a value 0-15.
std::string HexDigit(int nibble);
// The number text of a whole number without its sign blank ("7", "-3").
std::string CountText(int value);

}  // namespace telvaran
