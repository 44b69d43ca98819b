// The ".DAT" cache reader over arbitrary file contents. A file shorter than a standard
// image is refused as too short; otherwise its size decides the row count, and the cache
// loads only when every value of those rows is there and is a whole number from 0 to
// 255: then each value comes back as its byte. Else the first missing or bad value is
// named, by row and offset, and the image stays as it was. The check without loading
// gives the same verdict. A loaded image is written back and read again: the file holds
// exactly the canonical values, the second read gives the same image, and the write
// leaves no temporary file behind.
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
    static const fuzz::RunFolder folder("cache");
    return folder.path;
}

bool SameImage(const ConfigImage& a, const ConfigImage& b) {
    if (a.RowCount() != b.RowCount()) return false;
    for (int address = 0; address < ConfigImage::MaxRows * ConfigImage::RowBytes; ++address)
        if (a.ImageByte(MemoryAddress{address}) != b.ImageByte(MemoryAddress{address})) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    ConfigImage image;
    image.SetImageByte(1, 1, 0x5A);
    const CacheResult result = ReadImageCache(file.Fill(data, size), image);

    const CacheResult check = CheckImageCache(file.Fill(data, size));
    Check(check.ok == result.ok && check.tooShort == result.tooShort && check.rows == result.rows &&
              check.damage.has_value() == result.damage.has_value() &&
              (!check.damage || (check.damage->row == result.damage->row && check.damage->offset == result.damage->offset)),
          "the check without loading gives the reader's verdict");
    Check(result.size == static_cast<long>(size), "the verdict carries the file's length");

    if (size < StandardBytes) {
        Check(!result.ok && result.tooShort && !result.damage, "a cache shorter than a standard image is refused");
        Check(image.ImageByte(1, 1) == 0x5A, "a refused cache leaves the image");
        return 0;
    }
    const int rows = size > ExpandedThreshold ? 512 : 384;
    Check(!result.tooShort && result.rows == rows, "the size decides standard or expanded");
    // The first value of the rows that is missing or not a whole number 0-255.
    const size_t values = size / ValueBytes;
    size_t firstBad = static_cast<size_t>(rows) * 16;
    for (size_t index = 0; index < static_cast<size_t>(rows) * 16; ++index) {
        if (index >= values) {
            firstBad = index;
            break;
        }
        const float value = ValueAt(data, index);
        if (!(value >= 0.0f && value <= 255.0f && value == static_cast<float>(static_cast<int>(value)))) {
            firstBad = index;
            break;
        }
    }
    if (firstBad < static_cast<size_t>(rows) * 16) {
        Check(!result.ok && result.damage.has_value(), "a cache with a value that is no byte is refused");
        Check(result.damage->row == static_cast<int>(firstBad / 16) + 1 &&
                  result.damage->offset == static_cast<int>(firstBad % 16) + 1,
              "the refusal names the first bad value");
        Check(result.damage->missing == (firstBad >= values), "a value past the file's end is named missing");
        Check(image.ImageByte(1, 1) == 0x5A, "a refused cache leaves the image");
        return 0;
    }
    Check(result.ok && !result.damage, "a cache whose rows all hold bytes reads");
    Check(image.RowCount() == rows, "the image has the rows of the size");
    for (int row = 1; row <= ConfigImage::MaxRows; ++row) {
        for (int offset = 1; offset <= 16; ++offset) {
            const size_t index = static_cast<size_t>(row - 1) * 16 + static_cast<size_t>(offset - 1);
            const uint8_t byte = image.ImageByte(row, offset);
            if (row > rows) {
                Check(byte == 0, "rows outside the image hold 0");
                continue;
            }
            Check(byte == static_cast<uint8_t>(ValueAt(data, index)), "a whole number 0-255 reads as that byte");
        }
    }

    const fs::path cache = WorkFolder() / "FUZZ.DAT";
    Check(WriteImageCache(cache.string(), image) == 0, "the cache writes");
    std::ifstream in(cache, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Check(written.size() == static_cast<size_t>(rows) * 16 * ValueBytes, "the written cache holds RowCount x 16 values");
    for (size_t index = 0; index < written.size() / ValueBytes; ++index) {
        const uint8_t byte = image.ImageByte(MemoryAddress{static_cast<int>(index)});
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
