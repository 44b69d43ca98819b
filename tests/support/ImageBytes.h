#pragma once
// Image bytes set by memory address, running on across row ends as the reports read them.
#include <cstdint>
#include <initializer_list>

#include "image/ConfigImage.h"

namespace telvaran::testing {

// The bytes from a memory address on.
template <typename Bytes>
void SetBytes(ConfigImage& image, int address, const Bytes& bytes) {
    for (ByteCursor place = ByteCursor(MemoryAddress{address}); const auto value : bytes) {
        image.SetImageByte(place.Row(), place.Offset(), static_cast<uint8_t>(value));
        place.Advance();
    }
}
inline void SetBytes(ConfigImage& image, int address, std::initializer_list<int> bytes) {
    SetBytes<std::initializer_list<int>>(image, address, bytes);
}

// A 16-bit value, low byte first.
inline void SetWord(ConfigImage& image, int address, int value) { SetBytes(image, address, {value & 0xFF, (value >> 8) & 0xFF}); }

// count bytes from a memory address on, all holding value.
inline void FillBytes(ConfigImage& image, int address, int count, uint8_t value) {
    for (int i = 0; i < count; ++i) SetBytes(image, address + i, {value});
}

// Every byte of all 512 rows holding value; 0xFF is memory never programmed.
inline void FillImage(ConfigImage& image, uint8_t value) {
    FillBytes(image, 0, ConfigImage::MaxRows * ConfigImage::RowBytes, value);
}

}  // namespace telvaran::testing
