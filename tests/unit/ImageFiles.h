#pragma once
// Small builders for the image loader tests: HEX records, dumps, a scratch folder and a
// guard that restores the working folder.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace telvaran::testing {

// One 16-byte data record (type 00) with a correct upper-case checksum.
inline std::string HexRecord(int address, const std::vector<int>& data) {
    char text[16];
    int sum = 16 + (address >> 8) + (address & 0xFF);
    std::snprintf(text, sizeof text, ":10%04X00", address & 0xFFFF);
    std::string line = text;
    for (int i = 0; i < 16; ++i) {
        const int byte = i < static_cast<int>(data.size()) ? data[i] : 0;
        std::snprintf(text, sizeof text, "%02X", byte);
        line += text;
        sum += byte;
    }
    std::snprintf(text, sizeof text, "%02X", (256 - (sum & 0xFF)) & 0xFF);
    return line + text;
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

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder under the system's temporary folder, removed with its contents.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "telvaran-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    std::filesystem::path path;
};

// Enters a folder for the life of the guard and goes back to the one before.
struct WorkingFolder {
    explicit WorkingFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }
    std::filesystem::path previous;
};

}  // namespace telvaran::testing
