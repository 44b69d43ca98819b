#pragma once
// The ".DAT" cache: RowCount x 16 values, each a little-endian IEEE single-precision
// number holding the byte. Replaced whole or not at all (platform/ReplacedFile).
#include <optional>
#include <string>
#include <string_view>

#include "image/ConfigImage.h"
#include "image/HexDump.h"

namespace telvaran {

class ConfigImage;

// The first value of a cache's rows that is no byte: missing (the file ends before it)
// or not a whole number from 0 to 255.
struct CacheDamage {
    int row = 0;
    int offset = 0;
    bool missing = false;
    float value = 0;  // what it holds, when it is there
};

struct CacheResult {
    bool ok = false;
    int errorCode = 0;      // host error code when the file could not be read
    bool tooShort = false;  // shorter than a standard image
    std::optional<CacheDamage> damage;  // long enough, but its rows do not all hold bytes
    long size = 0;  // the file's length in bytes
    int rows = 0;   // the rows its length calls for (384 or 512), once it is long enough
};

// The length of a cache of that many rows: 16 values of 4 bytes to a row.
constexpr long CacheFileBytes(int rows) { return rows * 16L * 4; }

// The image changes only when the cache is good: every value of its rows a byte.
CacheResult ReadImageCache(const std::string& path, ConfigImage& image, const ProgressFn& progress = {});
// The same from a file already open for reading, from its start; the descriptor stays
// open and the caller's.
CacheResult ReadImageCacheFrom(int descriptor, ConfigImage& image, const ProgressFn& progress = {});
// The same verdict without loading anything.
CacheResult CheckImageCache(const std::string& path);
// The damage in words, for instance "row 1, offset 1 holds 1.5, not a whole number 0-255".
std::string CacheDamageText(const CacheDamage& damage, long fileSize, int rows);
// What a user can do about a damaged cache; said after the damage.
inline constexpr std::string_view CacheRebuildAdvice = "Load the .HEX dump to rebuild it.";
// Returns 0, or the host error code (and in systemError, when given, the errno behind
// it); the old cache stays intact on failure.
int WriteImageCache(const std::string& path, const ConfigImage& image, const ProgressFn& progress = {},
                    const StopFn& stopRequested = {}, int* systemError = nullptr);
// What WriteImageCache returns when stopRequested (asked before each row and before the new
// file replaces the old) said so: the write is abandoned as on a failure.
inline constexpr int CacheWriteStopped = -1;
// The previous generation of a cache, kept when a load replaces it with a different
// image: "E2PROM.DAT" -> "E2PROM.PREV.DAT" (".prev" for a lower-case extension). Every
// mode reads it as a cache, and a name without "." never finds it.
std::string PreviousCacheName(const std::string& cache);
inline constexpr std::string_view PreviousCacheMark = "PREV";
// Before a new image replaces the cache at path: when the cache there is good and holds
// another image, its bytes are kept as PreviousCacheName(path), through the file writer
// the cache itself has, with the cache's mode; previous then holds its image. A missing
// or damaged cache, or one of the same image, keeps nothing. Returns 0, or the host
// error code (and in systemError, when given, the errno) of a failed copy.
int KeepPreviousCache(const std::string& path, const ConfigImage& next, std::optional<ConfigImage>& previous,
                      int* systemError = nullptr);

// The part of the name before its first "." followed by ".DAT" (the folder part of the
// name is kept, and a "." in it does not count).
std::string CacheNameFor(const std::string& name);
// The HEX dump a cache is made from, by the same rule: the part of the name before its
// first "." followed by ".HEX" (found in any case where names are compared so).
std::string HexDumpNameFor(const std::string& name);
// Where the extension of a name begins: its first "." after the last "/", or npos.
size_t ExtensionDot(const std::string& name);

}  // namespace telvaran
