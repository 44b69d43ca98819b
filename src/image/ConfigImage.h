#pragma once
// The controller memory: up to 512 rows of 16 bytes. A byte is named by row (from 1)
// and byte offset (1-16); its memory address is (row - 1) * 16 + (offset - 1).
#include <array>
#include <cstdint>

namespace telvaran {

class ConfigImage {
public:
    static constexpr int MaxRows = 512;
    static constexpr int RowBytes = 16;
    static constexpr int StandardRows = 384;
    static constexpr int ExpandedRows = 512;

    // The rows of the image a dump of this many records fills: 385 records still make a
    // standard image; only more than that make it expanded.
    static constexpr int RowsForRecords(long records) { return records > 385 ? ExpandedRows : StandardRows; }

    // The memory address of the byte a table names by row (1-512) and offset (1-16), or
    // NoAddress for a row or offset outside them.
    static constexpr int NoAddress = -1;
    static constexpr int AddressOf(int row, int offset) {
        return InMemory(row, offset) ? (row - 1) * RowBytes + (offset - 1) : NoAddress;
    }

    // The one way the image is read, and changed: a byte by its row and offset. A row or
    // offset outside the memory names no byte, which reads as 0 and is never written.
    uint8_t ImageByte(int row, int offset) const { return InMemory(row, offset) ? bytes_[AddressOf(row, offset)] : 0; }
    void SetImageByte(int row, int offset, uint8_t value) {
        if (InMemory(row, offset)) bytes_[AddressOf(row, offset)] = value;
    }

    int RowCount() const { return rowCount_; }
    bool Expanded() const { return rowCount_ == ExpandedRows; }
    void SetRowCount(int rows) { rowCount_ = rows == ExpandedRows ? ExpandedRows : StandardRows; }
    void Clear() { bytes_.fill(0); }

private:
    static constexpr bool InMemory(int row, int offset) {
        return row >= 1 && row <= MaxRows && offset >= 1 && offset <= RowBytes;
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
    constexpr ByteCursor(int row, int offset) : address_(ConfigImage::AddressOf(row, offset)) {}
    static constexpr ByteCursor AtAddress(int address) {
        ByteCursor cursor;
        cursor.address_ = address;
        return cursor;
    }

    constexpr int Address() const { return address_; }
    // The row and offset of the place; 0 (no row or offset) before the memory's start.
    constexpr int Row() const { return address_ >= 0 ? address_ / ConfigImage::RowBytes + 1 : 0; }
    constexpr int Offset() const { return address_ >= 0 ? address_ % ConfigImage::RowBytes + 1 : 0; }
    constexpr void Advance(int count = 1) { address_ += count; }
    uint8_t Read(const ConfigImage& image) const { return image.ImageByte(Row(), Offset()); }
    // The byte here, then the cursor moves on by one.
    uint8_t Take(const ConfigImage& image) {
        const uint8_t value = Read(image);
        Advance();
        return value;
    }

private:
    int address_ = 0;
};

}  // namespace telvaran
