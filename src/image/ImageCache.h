#pragma once
// The ".DAT" cache: RowCount x 16 values, each a little-endian IEEE single-precision
// number holding the byte. Written to a temporary file and renamed into place.
#include <string>

#include "image/HexDump.h"

namespace telvaran {

class ConfigImage;

struct CacheResult {
    bool ok = false;
    int errorCode = 0;      // host error code when the file could not be read
    bool tooShort = false;  // shorter than a standard image
};

CacheResult ReadImageCache(const std::string& path, ConfigImage& image, const ProgressFn& progress = {});
// Returns 0, or the host error code; the old cache stays intact on failure.
int WriteImageCache(const std::string& path, const ConfigImage& image, const ProgressFn& progress = {},
                    const StopFn& stopRequested = {});
// What WriteImageCache returns when stopRequested (asked before each row and before the new
// file replaces the old) said so: the write is abandoned as on a failure.
inline constexpr int CacheWriteStopped = -1;
// The part of the name before its first "." followed by ".DAT" (the folder part of the
// name is kept, and a "." in it does not count).
std::string CacheNameFor(const std::string& name);
// Where the extension of a name begins: its first "." after the last "/", or npos.
size_t ExtensionDot(const std::string& name);

}  // namespace telvaran
