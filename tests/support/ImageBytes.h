#pragma once
// Image bytes set by memory address, running on across row ends as the reports read them.
#include <cstdint>
#include <initializer_list>

#include "image/ConfigImage.h"

namespace telvaran::testing {

// The bytes from a memory address on.
template <typename Bytes>
void SetBytes(ConfigImage& image, int address, const Bytes& bytes) {
    ByteCursor at = ByteCursor::AtAddress(address);
    for (const auto value : bytes) {
        image.SetImageByte(at.row, at.offset, static_cast<uint8_t>(value));
        at.Advance();
    }
}
inline void SetBytes(ConfigImage& image, int address, std::initializer_list<int> bytes) {
    SetBytes<std::initializer_list<int>>(image, address, bytes);
}

// A 16-bit value, low byte first.
inline void SetWord(ConfigImage& image, int address, int value) { SetBytes(image, address, {value & 0xFF, (value >> 8) & 0xFF}); }

// count bytes from a memory address on, all holding value.
inline void FillBytes(ConfigImage& image, int address, int count, uint8_t value) {
    ByteCursor at = ByteCursor::AtAddress(address);
    for (int i = 0; i < count; ++i, at.Advance()) image.SetImageByte(at.row, at.offset, value);
}

// Every byte of all 512 rows holding value; 0xFF is memory never programmed.
inline void FillImage(ConfigImage& image, uint8_t value) {
    FillBytes(image, 0, ConfigImage::MaxRows * ConfigImage::RowBytes, value);
}

}  // namespace telvaran::testing
