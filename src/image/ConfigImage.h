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

    // Bytes outside rows 1-512 / offsets 1-16 read as 0 and are never written.
    uint8_t ImageByte(int row, int offset) const;
    void SetImageByte(int row, int offset, uint8_t value);
    uint8_t ByteAt(int address) const;  // by memory address 0x0000-0x1FFF

    int RowCount() const { return rowCount_; }
    bool Expanded() const { return rowCount_ == ExpandedRows; }
    void SetRowCount(int rows) { rowCount_ = rows == ExpandedRows ? ExpandedRows : StandardRows; }
    const std::string& InputFileName() const { return inputFileName_; }
    void SetInputFileName(std::string name) { inputFileName_ = std::move(name); }
    void Clear() { bytes_.fill(0); }

private:
    std::array<uint8_t, MaxRows * RowBytes> bytes_{};
    int rowCount_ = StandardRows;
    std::string inputFileName_;
};

// A reading position that runs on across row ends: after offset 16 comes offset 1 of
// the next row.
struct ByteCursor {
    int row = 1;
    int offset = 1;

    static ByteCursor AtAddress(int address) { return {address / 16 + 1, address % 16 + 1}; }
    int Address() const { return (row - 1) * 16 + (offset - 1); }
    void Advance(int count = 1) {
        for (int i = 0; i < count; ++i) {
            if (++offset > 16) {
                offset = 1;
                ++row;
            }
        }
    }
    uint8_t Read(const ConfigImage& image) const { return image.ImageByte(row, offset); }
    // The byte here, then the cursor moves on by one.
    uint8_t Take(const ConfigImage& image) {
        uint8_t value = Read(image);
        Advance();
        return value;
    }
};

}  // namespace telvaran
