#include "image/ImageCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "image/ConfigImage.h"
#include "platform/ChannelIo.h"
#include "platform/HostError.h"
#include "platform/ReplacedFile.h"

namespace telvaran {

namespace {

constexpr int ValueBytes = 4;
constexpr int RowFileBytes = ConfigImage::RowBytes * ValueBytes;
constexpr long StandardCacheBytes = ConfigImage::StandardRows * RowFileBytes;  // 24576
constexpr long ExpandedThreshold = 24600;  // a longer file holds an expanded image

static_assert(std::numeric_limits<float>::is_iec559, "the cache holds IEEE single-precision values");

// The program writes only whole numbers from 0 to 255; anything else (NaN, an
// infinity, a fraction, a negative or larger number) means the file is no cache of ours
// or was damaged. Negative zero is the number 0.
// (The whole-number test as a round trip through int, which is exact over 0-255: floor
// is a library call on most machines.)
bool IsByteValue(float value) {
    return value >= 0.0f && value <= 255.0f && static_cast<float>(static_cast<int>(value)) == value;
}

// Little-endian in the file whatever the machine: a little-endian machine copies the
// value as it is, which the compiler does not see in the loop by bytes.
void PutValue(uint8_t byte, unsigned char* out) {
    const auto bits = std::bit_cast<uint32_t>(static_cast<float>(byte));
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &bits, ValueBytes);
    } else {
        for (int i = 0; i < ValueBytes; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

float GetValue(const unsigned char* in) {
    uint32_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, in, ValueBytes);
    } else {
        for (int i = 0; i < ValueBytes; ++i) bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    return std::bit_cast<float>(bits);
}

// Reads the rows a cache's length calls for from an open file's start and judges every
// value; `bytes` holds them, row by row, when the cache is good.
CacheResult ReadOpenCacheRows(int fd, std::vector<uint8_t>& bytes) {
    CacheResult result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.errorCode = HostErrorCode(errno);
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.errorCode = HostErrorCode(EISDIR);
        return result;
    }
    result.size = static_cast<long>(info.st_size);
    if (info.st_size < StandardCacheBytes) {
        result.tooShort = true;
        return result;
    }
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        result.errorCode = HostErrorCode(errno);
        return result;
    }

    // The length decides standard or expanded; what lies past the rows is not read.
    const int rows = info.st_size > ExpandedThreshold ? ConfigImage::ExpandedRows : ConfigImage::StandardRows;
    result.rows = rows;
    std::vector<unsigned char> data(static_cast<size_t>(rows) * RowFileBytes, 0);
    size_t got = 0;
    const int readError = ReadAll(fd, data.data(), data.size(), got);
    if (readError != 0) {
        result.errorCode = HostErrorCode(readError);
        return result;
    }

    const long valuesRead = static_cast<long>(got / ValueBytes);
    const long values = static_cast<long>(rows) * ConfigImage::RowBytes;
    bytes.assign(static_cast<size_t>(values), 0);
    const auto damageAt = [&result](long index, bool missing, float value) {
        const int row = static_cast<int>(index / ConfigImage::RowBytes) + 1;
        const int offset = static_cast<int>(index % ConfigImage::RowBytes) + 1;
        result.damage = CacheDamage{row, offset, missing, value};
        return result;
    };
    const long present = std::min(valuesRead, values);
    for (long index = 0; index < present; ++index) {
        const float value = GetValue(data.data() + index * ValueBytes);
        if (!IsByteValue(value)) return damageAt(index, false, value);
        bytes[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    }
    if (present < values) return damageAt(present, true, 0.0f);
    result.ok = true;
    return result;
}

CacheResult ReadCacheRows(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        CacheResult result;
        result.errorCode = HostErrorCode(errno);
        return result;
    }
    CacheResult result = ReadOpenCacheRows(fd, bytes);
    ::close(fd);
    return result;
}

// The image from the rows read, when they are good.
CacheResult LoadCacheRows(CacheResult result, const std::vector<uint8_t>& bytes, ConfigImage& image,
                          const ProgressFn& progress) {
    if (!result.ok) return result;

    ConfigImage loaded;
    loaded.SetRowCount(result.rows);
    for (int row = 1; row <= result.rows; ++row) {
        if (progress) progress(result.rows, row);
        const uint8_t* values = bytes.data() + static_cast<size_t>(row - 1) * ConfigImage::RowBytes;
        for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset)
            loaded.SetImageByte(row, offset, values[offset - 1]);
    }
    image = loaded;
    return result;
}

}  // namespace

CacheResult ReadImageCache(const std::string& path, ConfigImage& image, const ProgressFn& progress) {
    std::vector<uint8_t> bytes;
    CacheResult result = ReadCacheRows(path, bytes);
    return LoadCacheRows(std::move(result), bytes, image, progress);
}

CacheResult ReadImageCacheFrom(int descriptor, ConfigImage& image, const ProgressFn& progress) {
    std::vector<uint8_t> bytes;
    CacheResult result = ReadOpenCacheRows(descriptor, bytes);
    return LoadCacheRows(std::move(result), bytes, image, progress);
}

CacheResult CheckImageCache(const std::string& path) {
    std::vector<uint8_t> bytes;
    return ReadCacheRows(path, bytes);
}

std::string CacheDamageText(const CacheDamage& damage, long fileSize, int rows) {
    std::string text = "row " + std::to_string(damage.row) + ", offset " + std::to_string(damage.offset);
    if (damage.missing) {
        return text + " is missing (the file has " + std::to_string(fileSize) + " of " +
               std::to_string(CacheFileBytes(rows)) + " bytes)";
    }
    char value[32];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(damage.value));
    return text + " holds " + value + ", not a whole number 0-255";
}

int WriteImageCache(const std::string& path, const ConfigImage& image, const ProgressFn& progress,
                    const StopFn& stopRequested, int* systemError) {
    auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    auto failed = [systemError](int error) {
        if (systemError) *systemError = error;
        return HostErrorCode(error);
    };
    // A failed or interrupted write leaves the old cache as it was.
    ReplacedFile cache;
    if (const int error = cache.Open(path, ".telvaran-cache-"); error != 0) return failed(error);

    const int rows = image.RowCount();
    std::vector<unsigned char> data(static_cast<size_t>(rows) * RowFileBytes);
    for (int row = 1; row <= rows; ++row) {
        if (stopped()) return CacheWriteStopped;
        if (progress) progress(rows, row);
        unsigned char* values = data.data() + static_cast<size_t>(row - 1) * RowFileBytes;
        for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset) {
            PutValue(image.ImageByte(row, offset), values + (offset - 1) * ValueBytes);
        }
    }
    if (stopped()) return CacheWriteStopped;
    // The shared write gives up (ECANCELED) at a termination signal, which is a stop here.
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (const int error = WriteAll(cache.Descriptor(), text); error != 0) {
        return error == ECANCELED ? CacheWriteStopped : failed(error);
    }
    if (const int error = cache.Sync(); error != 0) return failed(error);
    // The sync may take a while on a slow disk; a stop during it still keeps the old cache.
    if (stopped()) return CacheWriteStopped;
    if (const int error = cache.Commit(); error != 0) return failed(error);
    return 0;
}

std::string PreviousCacheName(const std::string& cache) {
    const size_t dot = ExtensionDot(cache);
    if (dot == std::string::npos) return cache + "." + std::string(PreviousCacheMark);
    const std::string extension = cache.substr(dot + 1);
    const bool lowerCase = !extension.empty() && std::all_of(extension.begin(), extension.end(), [](char ch) {
        return !std::isupper(static_cast<unsigned char>(ch));
    });
    std::string mark(PreviousCacheMark);
    if (lowerCase) std::transform(mark.begin(), mark.end(), mark.begin(), [](char ch) { return static_cast<char>(std::tolower(ch)); });
    return cache.substr(0, dot + 1) + mark + "." + extension;
}

namespace {

bool SameImage(const ConfigImage& one, const ConfigImage& other) {
    if (one.RowCount() != other.RowCount()) return false;
    for (int address = 0; address < one.RowCount() * ConfigImage::RowBytes; ++address)
        if (one.ImageByte(MemoryAddress{address}) != other.ImageByte(MemoryAddress{address})) return false;
    return true;
}

}  // namespace

int KeepPreviousCache(const std::string& path, const ConfigImage& next, std::optional<ConfigImage>& previous,
                      int* systemError) {
    previous.reset();
    auto failed = [systemError](int error) {
        if (systemError) *systemError = error;
        return HostErrorCode(error);
    };
    ConfigImage old;
    if (!ReadImageCache(path, old).ok || SameImage(old, next)) return 0;
    // The cache's bytes as they are, the few past its rows too: the generation kept whole.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    struct stat info {};
    std::vector<unsigned char> bytes;
    int readError = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (readError == 0) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        readError = ReadAll(fd, bytes.data(), bytes.size(), got);
        bytes.resize(got);
    }
    ::close(fd);
    if (readError != 0) return failed(readError);

    ReplacedFile kept;
    if (const int error = kept.Open(PreviousCacheName(path), ".telvaran-cache-"); error != 0) return failed(error);
    // It is the old cache under another name: its mode, not that of a generation before.
    if (::fchmod(kept.Descriptor(), info.st_mode & 07777) != 0) return failed(errno);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const int error = WriteAll(kept.Descriptor(), text); error != 0) return failed(error);
    if (const int error = kept.Commit(); error != 0) return failed(error);
    previous = std::move(old);
    return 0;
}

size_t ExtensionDot(const std::string& name) {
    const size_t slash = name.rfind('/');
    return name.find('.', slash == std::string::npos ? 0 : slash + 1);
}

std::string CacheNameFor(const std::string& name) { return name.substr(0, ExtensionDot(name)) + ".DAT"; }

std::string HexDumpNameFor(const std::string& name) { return name.substr(0, ExtensionDot(name)) + ".HEX"; }

}  // namespace telvaran
