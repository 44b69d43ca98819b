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

// A dump with the bytes from a memory address on changed, each record it touches given
// its new checksum: a download as the controller would send it after a setting changed.
inline std::string DumpWithBytes(const std::string& dump, int address, const std::vector<int>& bytes) {
    std::string changed;
    int recordAddress = 0;  // records fill memory in file order
    for (size_t start = 0; start < dump.size();) {
        size_t end = dump.find('\n', start);
        end = end == std::string::npos ? dump.size() : end + 1;
        std::string line = dump.substr(start, end - start);
        start = end;
        const size_t length = line.find_first_of("\r\n");
        if (line.rfind(":10", 0) == 0 && (length == std::string::npos ? line.size() : length) == 43) {
            std::vector<int> data;
            for (int i = 0; i < 16; ++i) data.push_back(std::stoi(line.substr(9 + 2 * i, 2), nullptr, 16));
            for (size_t i = 0; i < bytes.size(); ++i) {
                const int at = address + static_cast<int>(i) - recordAddress;
                if (at >= 0 && at < 16) data[static_cast<size_t>(at)] = bytes[i];
            }
            line = HexRecord(std::stoi(line.substr(3, 4), nullptr, 16), data) + line.substr(43);
            recordAddress += 16;
        }
        changed += line;
    }
    return changed;
}

// Writes a cache of `rows` rows whose every byte holds value; returns the write's code.
inline int WriteFilledCache(const std::string& path, int rows, uint8_t value) {
    ConfigImage image;
    image.SetRowCount(rows);
    FillImage(image, value);
    return WriteImageCache(path, image);
}

}  // namespace telvaran::testing
