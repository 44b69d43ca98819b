#pragma once
// Dump and cache files for the loader tests: HEX records with their checksum, numbered
// dumps, and caches of one value.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "image/ImageCache.h"
#include "support/ImageBytes.h"

namespace telvaran::testing {

// The checksum of a record as its two upper-case digits: the two's complement of the
// low byte of the sum of its values (count, address high and low, type, data).
inline std::string ChecksumText(const std::vector<int>& values) {
    int sum = 0;
    for (int value : values) sum += value;
    char text[3];
    std::snprintf(text, sizeof text, "%02X", (256 - (sum & 0xFF)) & 0xFF);
    return text;
}

// One 16-byte data record (type 00) with a correct upper-case checksum.
inline std::string HexRecord(int address, const std::vector<int>& data) {
    char text[16];
    std::snprintf(text, sizeof text, ":10%04X00", address & 0xFFFF);
    std::string line = text;
    std::vector<int> values{16, (address >> 8) & 0xFF, address & 0xFF, 0};
    for (int i = 0; i < 16; ++i) {
        const int byte = i < static_cast<int>(data.size()) ? data[i] : 0;
        std::snprintf(text, sizeof text, "%02X", byte);
        line += text;
        values.push_back(byte);
    }
    return line + ChecksumText(values);
}

// Record n (from 1) of a test dump: every byte holds n's low byte, the first two the row.
inline std::string NumberedRecord(int n) {
    std::vector<int> data(16, n & 0xFF);
    data[0] = (n >> 8) & 0xFF;
    data[1] = n & 0xFF;
    return HexRecord(((n - 1) * 16) & 0xFFFF, data);
}

// A dump of `records` numbered records and the end-of-file record, lines ended by `end`.
inline std::string NumberedDump(int records, const std::string& end = "\r\n") {
    std::string dump;
    for (int n = 1; n <= records; ++n) dump += NumberedRecord(n) + end;
    return dump + ":00000001FF" + end;
}

// Writes a cache of `rows` rows whose every byte holds value; returns the write's code.
inline int WriteFilledCache(const std::string& path, int rows, uint8_t value) {
    ConfigImage image;
    image.SetRowCount(rows);
    FillImage(image, value);
    return WriteImageCache(path, image);
}

}  // namespace telvaran::testing
