// The ".DAT" cache reader over arbitrary file contents. The file's size alone decides
// refusal (shorter than a standard image) and the row count; whole numbers from 0 to
// 255 come back as those bytes; rows the file does not reach hold 0; a refused file
// leaves the image as it was. Whatever was read is written back and read again: the
// file holds exactly the canonical values, the second read gives the same image, and
// the write leaves no temporary file behind.
#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "image/ConfigImage.h"
#include "image/ImageCache.h"

using namespace telvaran;
using telvaran::fuzz::Check;
namespace fs = std::filesystem;

namespace {

constexpr size_t ValueBytes = 4;
constexpr size_t StandardBytes = 384 * 16 * ValueBytes;  // 24576
constexpr size_t ExpandedThreshold = 24600;

float ValueAt(const uint8_t* data, size_t index) {
    uint32_t bits = 0;
    for (size_t i = 0; i < ValueBytes; ++i) bits |= static_cast<uint32_t>(data[index * ValueBytes + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// A folder of its own for the written caches: in memory where the host offers one.
const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        std::error_code error;
        fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path made = base / ("telvaran-fuzz-cache-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup;
    return folder;
}

bool SameImage(const ConfigImage& a, const ConfigImage& b) {
    if (a.RowCount() != b.RowCount()) return false;
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset)
            if (a.ImageByte(row, offset) != b.ImageByte(row, offset)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    ConfigImage image;
    image.SetImageByte(1, 1, 0x5A);
    image.SetInputFileName("KEPT.DAT");
    const CacheResult result = ReadImageCache(file.Fill(data, size), image);

    if (size < StandardBytes) {
        Check(!result.ok && result.tooShort, "a cache shorter than a standard image is refused");
        Check(image.ImageByte(1, 1) == 0x5A && image.InputFileName() == "KEPT.DAT", "a refused cache leaves the image");
        return 0;
    }
    Check(result.ok, "a cache of standard size or more reads");
    const int rows = size > ExpandedThreshold ? 512 : 384;
    Check(image.RowCount() == rows, "the size decides standard or expanded");
    Check(image.InputFileName() == "KEPT.DAT", "the reader leaves the name to the dialogue");
    const size_t values = size / ValueBytes;
    for (int row = 1; row <= ConfigImage::MaxRows; ++row) {
        for (int offset = 1; offset <= 16; ++offset) {
            const size_t index = static_cast<size_t>(row - 1) * 16 + static_cast<size_t>(offset - 1);
            const uint8_t byte = image.ImageByte(row, offset);
            if (row > rows || index >= values) {
                Check(byte == 0, "rows outside the image or past the file's end hold 0");
                continue;
            }
            const float value = ValueAt(data, index);
            if (value >= 0.0f && value <= 255.0f && value == static_cast<float>(static_cast<int>(value)))
                Check(byte == static_cast<uint8_t>(value), "a whole number 0-255 reads as that byte");
        }
    }

    const fs::path cache = WorkFolder() / "FUZZ.DAT";
    Check(WriteImageCache(cache.string(), image) == 0, "the cache writes");
    std::ifstream in(cache, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Check(written.size() == static_cast<size_t>(rows) * 16 * ValueBytes, "the written cache holds RowCount x 16 values");
    for (size_t index = 0; index < written.size() / ValueBytes; ++index) {
        const uint8_t byte = image.ImageByte(static_cast<int>(index / 16) + 1, static_cast<int>(index % 16) + 1);
        Check(ValueAt(written.data(), index) == static_cast<float>(byte), "each written value is its byte");
    }
    ConfigImage again;
    Check(ReadImageCache(cache.string(), again).ok, "a written cache reads");
    Check(SameImage(image, again), "a written cache reads back as the same image");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(WorkFolder())) ++entries;
    Check(entries == 1, "the write leaves no temporary file behind");
    return 0;
}
