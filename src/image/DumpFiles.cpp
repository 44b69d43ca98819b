#include "image/DumpFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "image/ConfigImage.h"
#include "image/ImageCache.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// A plain file that can be opened for reading, or nothing. O_NONBLOCK keeps a named pipe
// given as the name from hanging the dialogue.
std::optional<long> PlainFileSize(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!plain) return std::nullopt;
    return static_cast<long>(info.st_size);
}

// The field upper-cases what is typed, while a Linux folder may hold the dump in lower or
// mixed case: when the name does not exist as typed, a file of its folder whose name
// differs only in case is taken.
std::string MatchCase(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) return name;
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    const std::string wanted = UpperCase(name.substr(slash == std::string::npos ? 0 : slash + 1));
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return name;
    std::string found = name;
    while (const dirent* entry = ::readdir(directory)) {
        if (UpperCase(entry->d_name) == wanted) {
            found = (slash == std::string::npos ? "" : folder) + entry->d_name;
            break;
        }
    }
    ::closedir(directory);
    return found;
}

}  // namespace

long FileLength(const std::string& name) { return PlainFileSize(name).value_or(0); }

bool CanOpenFile(const std::string& name) { return PlainFileSize(name).has_value(); }

std::string ResolveFileName(const std::string& typed) {
    if (ExtensionDot(typed) != std::string::npos) return MatchCase(typed);
    for (const char* extension : {".DAT", ".HEX"}) {
        const std::string candidate = MatchCase(typed + extension);
        if (FileLength(candidate) >= 1) return candidate;
    }
    return typed;
}

FileKind KindOfFile(const std::string& name) {
    const auto dot = ExtensionDot(name);
    if (dot == std::string::npos) return FileKind::Unknown;
    const std::string extension = UpperCase(name.substr(dot + 1));
    if (extension == "HEX") return FileKind::HexDump;
    if (extension == "DAT") return FileKind::Cache;
    return FileKind::Unknown;
}

namespace {

LoadResult LoadHexDump(const std::string& name, ConfigImage& image, const ProgressFn& progress, const StopFn& stop) {
    const HexResult hex = ReadHexDump(name, image, progress, stop);
    LoadResult result;
    switch (hex.status) {
        case HexStatus::Loaded: result.status = LoadStatus::Loaded; break;
        case HexStatus::ChecksumError:
            result.status = LoadStatus::ChecksumError;
            result.failingLine = hex.failingLine;
            break;
        case HexStatus::NoDataRecords: result.status = LoadStatus::NoDataRecords; break;
        case HexStatus::Interrupted: result.status = LoadStatus::Interrupted; break;
        case HexStatus::ReadError:
            result.status = LoadStatus::ReadError;
            result.errorCode = hex.errorCode;
            break;
    }
    return result;
}

LoadResult LoadCache(const std::string& name, ConfigImage& image, const ProgressFn& progress) {
    const CacheResult cache = ReadImageCache(name, image, progress);
    LoadResult result;
    if (cache.ok) {
        result.status = LoadStatus::Loaded;
    } else if (cache.tooShort) {
        result.status = LoadStatus::TooShort;
    } else if (cache.damage) {
        result.status = LoadStatus::DamagedCache;
        result.damage = *cache.damage;
        result.cacheSize = cache.size;
        result.cacheRows = cache.rows;
    } else {
        result.status = LoadStatus::ReadError;
        result.errorCode = cache.errorCode;
    }
    return result;
}

}  // namespace

LoadResult LoadDumpFile(const std::string& name, ConfigImage& image, const ProgressFn& progress, const StopFn& stop) {
    LoadResult result;
    // Looked at without opening it, so that a named pipe cannot hold the load.
    struct stat info {};
    if (name.empty() || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.status = LoadStatus::NotAFile;
        result.folder = !name.empty() && S_ISDIR(info.st_mode);
        return result;
    }
    if (info.st_size == 0) {
        result.status = LoadStatus::Empty;
        return result;
    }
    switch (KindOfFile(name)) {
        case FileKind::HexDump: result = LoadHexDump(name, image, progress, stop); break;
        case FileKind::Cache: result = LoadCache(name, image, progress); break;
        case FileKind::Unknown: result.status = LoadStatus::NotADump; break;
    }
    if (result.status == LoadStatus::Loaded) image.SetInputFileName(name);
    return result;
}

}  // namespace telvaran
