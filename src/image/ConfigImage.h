#pragma once
// The controller memory: up to 512 rows of 16 bytes. A byte is named by row (from 1)
// and byte offset (1-16), a RowOffset, or by its MemoryAddress, (row - 1) * 16 +
// (offset - 1); ConfigImage converts one into the other.
#include <array>
#include <cstdint>

namespace telvaran {

// A byte of the memory named by its address, 0 to 8191: the number the controller's own
// records, the forms and the byte viewer show (row 1, offset 1 is address 0).
struct MemoryAddress {
    int value = 0;
    constexpr MemoryAddress operator+(int count) const { return {value + count}; }
    constexpr bool operator==(const MemoryAddress&) const = default;
};

// A byte named as the reports' tables name it: its row (1-512) and offset (1-16).
struct RowOffset {
    int row = 0;
    int offset = 0;
    constexpr bool operator==(const RowOffset&) const = default;
};

class ConfigImage {
public:
    static constexpr int MaxRows = 512;
    static constexpr int RowBytes = 16;
    static constexpr int StandardRows = 384;
    static constexpr int ExpandedRows = 512;

    // The rows of the image a dump of this many records fills: 385 records still make a
    // standard image; only more than that make it expanded.
    static constexpr int RowsForRecords(long records) { return records > 385 ? ExpandedRows : StandardRows; }

    // The one conversion between the two names of a byte, each way. A row or offset
    // outside the memory has NoAddress; an address before the memory has row and offset 0,
    // one past its end a row past 512, and neither names a byte.
    static constexpr MemoryAddress NoAddress{-1};
    static constexpr MemoryAddress AddressOf(RowOffset place) {
        return InMemory(place) ? MemoryAddress{(place.row - 1) * RowBytes + (place.offset - 1)} : NoAddress;
    }
    static constexpr RowOffset RowOffsetOf(MemoryAddress address) {
        return address.value >= 0 ? RowOffset{address.value / RowBytes + 1, address.value % RowBytes + 1} : RowOffset{};
    }

    // The one way the image is read, and changed: a byte by its row and offset (or by its
    // address, through the conversion). A place outside the memory names no byte, which
    // reads as 0 and is never written.
    uint8_t ImageByte(RowOffset place) const { return InMemory(place) ? bytes_[AddressOf(place).value] : 0; }
    uint8_t ImageByte(int row, int offset) const { return ImageByte(RowOffset{row, offset}); }
    uint8_t ImageByte(MemoryAddress address) const { return ImageByte(RowOffsetOf(address)); }
    void SetImageByte(RowOffset place, uint8_t value) {
        if (InMemory(place)) bytes_[AddressOf(place).value] = value;
    }
    void SetImageByte(int row, int offset, uint8_t value) { SetImageByte(RowOffset{row, offset}, value); }
    void SetImageByte(MemoryAddress address, uint8_t value) { SetImageByte(RowOffsetOf(address), value); }

    int RowCount() const { return rowCount_; }
    bool Expanded() const { return rowCount_ == ExpandedRows; }
    void SetRowCount(int rows) { rowCount_ = rows == ExpandedRows ? ExpandedRows : StandardRows; }
    void Clear() { bytes_.fill(0); }

private:
    static constexpr bool InMemory(RowOffset place) {
        return place.row >= 1 && place.row <= MaxRows && place.offset >= 1 && place.offset <= RowBytes;
    }

    std::array<uint8_t, MaxRows * RowBytes> bytes_{};
    int rowCount_ = StandardRows;
};

// A place in the memory that a reading runs on from across row ends (after offset 16
// comes offset 1 of the next row): made from the row and offset a table gives, or from a
// memory address, and read through ImageByte.
class ByteCursor {
public:
    constexpr ByteCursor() = default;
    constexpr ByteCursor(int row, int offset) : address_(ConfigImage::AddressOf({row, offset})) {}
    constexpr explicit ByteCursor(MemoryAddress address) : address_(address) {}

    // The address as the forms show it.
    constexpr int Address() const { return address_.value; }
    constexpr RowOffset Place() const { return ConfigImage::RowOffsetOf(address_); }
    // The row and offset of the place; 0 (no row or offset) before the memory's start.
    constexpr int Row() const { return Place().row; }
    constexpr int Offset() const { return Place().offset; }
    constexpr void Advance(int count = 1) { address_.value += count; }
    uint8_t Read(const ConfigImage& image) const { return image.ImageByte(address_); }
    // The byte here, then the cursor moves on by one.
    uint8_t Take(const ConfigImage& image) {
        const uint8_t value = Read(image);
        Advance();
        return value;
    }

private:
    MemoryAddress address_;
};

}  // namespace telvaran
