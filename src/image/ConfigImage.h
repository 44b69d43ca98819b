#pragma once
// The controller memory: up to 512 rows of 16 bytes. A byte is named by row (from 1)
// and byte offset (1-16); its memory address is (row - 1) * 16 + (offset - 1).
#include <array>
#include <cstdint>
#include <string>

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
    // NoAddress for a row or offset outside them, whose byte reads as 0 and is never written.
    static constexpr int NoAddress = -1;
    static constexpr int AddressOf(int row, int offset) {
        return row >= 1 && row <= MaxRows && offset >= 1 && offset <= RowBytes ? (row - 1) * RowBytes + (offset - 1)
                                                                               : NoAddress;
    }

    // By memory address 0x0000-0x1FFF; a byte outside the memory reads as 0 and is never written.
    uint8_t ByteAt(int address) const { return InMemory(address) ? bytes_[address] : 0; }
    void SetByteAt(int address, uint8_t value) {
        if (InMemory(address)) bytes_[address] = value;
    }

    int RowCount() const { return rowCount_; }
    bool Expanded() const { return rowCount_ == ExpandedRows; }
    void SetRowCount(int rows) { rowCount_ = rows == ExpandedRows ? ExpandedRows : StandardRows; }
    const std::string& InputFileName() const { return inputFileName_; }
    void SetInputFileName(std::string name) { inputFileName_ = std::move(name); }
    void Clear() { bytes_.fill(0); }

private:
    static constexpr bool InMemory(int address) { return address >= 0 && address < MaxRows * RowBytes; }

    std::array<uint8_t, MaxRows * RowBytes> bytes_{};
    int rowCount_ = StandardRows;
    std::string inputFileName_;
};

// A reading position, a memory address, that runs on across row ends: after offset 16
// comes offset 1 of the next row. Made from the row and offset a table gives, or from an
// address.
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
    constexpr void Advance(int count = 1) { address_ += count; }
    uint8_t Read(const ConfigImage& image) const { return image.ByteAt(address_); }
    // The byte here, then the cursor moves on by one.
    uint8_t Take(const ConfigImage& image) { return image.ByteAt(address_++); }

private:
    int address_ = 0;
};

}  // namespace telvaran
