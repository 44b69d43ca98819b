#include "image/DumpFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "image/ConfigImage.h"
#include "image/ImageCache.h"
#include "platform/HostError.h"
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

bool SameIgnoringCase(std::string_view a, std::string_view b) {  // ASCII letters only
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperCase(x) == UpperCase(y); });
}

bool HasLowerCase(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string Joined(const std::string& folder, const std::string& entry) {
    if (folder.empty()) return entry;
    return folder.back() == '/' ? folder + entry : folder + "/" + entry;
}

// The entries of the folder ("" the current one) that differ from name only in case.
std::vector<std::string> EntriesLike(const std::string& folder, const std::string& name) {
    std::vector<std::string> matches;
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return matches;
    while (const dirent* entry = ::readdir(directory))
        if (SameIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
    ::closedir(directory);
    return matches;
}

// The field upper-cases what is typed, while a Linux folder may hold the dump and its
// folders in lower or mixed case. The entry of the folder ("" the current one) that a
// typed name stands for: the name itself when it exists, else the one entry that differs
// from it only in case; of several such, the upper-case one, and none without it.
std::optional<std::string> EntryFor(const std::string& folder, const std::string& name) {
    if (EntryExists(Joined(folder, name))) return name;
    const std::vector<std::string> matches = EntriesLike(folder, name);
    if (matches.size() == 1) return matches.front();
    for (const std::string& match : matches)
        if (!HasLowerCase(match)) return match;
    return std::nullopt;
}

// The screen asks for a DOS file name: "\" separates folders, and a drive ("C:") means
// nothing here.
std::string DosPath(std::string path) {
    const char drive = path.empty() ? '\0' : path[0];
    if (path.size() >= 2 && path[1] == ':' && ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')))
        path.erase(0, 2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Every folder of the path and its last name resolved by EntryFor; from the first that
// is not found on, the rest stays as typed.
std::string ResolvePath(const std::string& typed) {
    if (typed.empty() || EntryExists(typed)) return typed;
    const std::string path = DosPath(typed);
    std::string resolved = !path.empty() && path.front() == '/' ? "/" : "";
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        if (!component.empty()) {
            const std::optional<std::string> entry = EntryFor(resolved, component);
            if (!entry) return Joined(resolved, path.substr(start));
            resolved = Joined(resolved, *entry);
        }
        start = end + 1;
    }
    return resolved;
}

// The entries a name that was not found may stand for: at its first folder or name that
// does not exist, the entries differing from it only in case, when there are several
// (none of them upper case, or it would have been taken).
std::vector<std::string> CaseOnlyMatchesOf(const std::string& name) {
    const std::string path = DosPath(name);
    std::string folder = !path.empty() && path.front() == '/' ? "/" : "";
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        if (EntryExists(Joined(folder, component))) {
            folder = Joined(folder, component);
            continue;
        }
        std::vector<std::string> matches = EntriesLike(folder, component);
        if (matches.size() < 2) return {};
        for (std::string& match : matches) match = Joined(folder, match);
        std::sort(matches.begin(), matches.end());
        return matches;
    }
    return {};
}

// A name without "." stands for its ".DAT" and ".HEX" files too.
std::vector<std::string> CaseOnlyMatches(const std::string& name) {
    std::vector<std::string> matches = CaseOnlyMatchesOf(name);
    if (!matches.empty() || ExtensionDot(DosPath(name)) != std::string::npos) return matches;
    for (const char* extension : {".DAT", ".HEX"}) {
        const std::vector<std::string> more = CaseOnlyMatchesOf(name + extension);
        matches.insert(matches.end(), more.begin(), more.end());
    }
    return matches;
}

// Modification times to the nanosecond: a download a moment after the cache was written
// is still newer.
bool ModifiedAfter(const std::string& name, const std::string& other) {
    struct stat first {}, second {};
    if (::stat(name.c_str(), &first) != 0 || ::stat(other.c_str(), &second) != 0) return false;
    if (first.st_mtim.tv_sec != second.st_mtim.tv_sec) return first.st_mtim.tv_sec > second.st_mtim.tv_sec;
    return first.st_mtim.tv_nsec > second.st_mtim.tv_nsec;
}

}  // namespace

long FileLength(const std::string& name) { return PlainFileSize(name).value_or(0); }

bool CanOpenFile(const std::string& name) { return PlainFileSize(name).has_value(); }

std::string ResolveFileName(const std::string& typed) {
    if (ExtensionDot(DosPath(typed)) != std::string::npos) return ResolvePath(typed);
    const std::string cache = ResolvePath(typed + ".DAT");
    const std::string dump = ResolvePath(typed + ".HEX");
    const bool haveCache = FileLength(cache) >= 1;
    const bool haveDump = FileLength(dump) >= 1;
    // A dump downloaded after the cache was written holds the newer configuration.
    if (haveCache && haveDump) return ModifiedAfter(dump, cache) ? dump : cache;
    if (haveCache) return cache;
    if (haveDump) return dump;
    return ResolvePath(typed);
}

std::string ResolveHexDumpName(const std::string& typed) {
    if (ExtensionDot(DosPath(typed)) == std::string::npos) {
        const std::string dump = ResolvePath(typed + ".HEX");
        if (FileLength(dump) >= 1) return dump;
    }
    return ResolveFileName(typed);
}

std::string CacheFileFor(const std::string& dump) {
    const std::string cache = CacheNameFor(dump);
    const size_t slash = cache.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : cache.substr(0, slash + 1);
    const std::optional<std::string> entry = EntryFor(folder, cache.substr(folder.size()));
    return entry ? folder + *entry : cache;
}

FileKind KindOfFile(const std::string& name) {
    const auto dot = ExtensionDot(name);
    if (dot == std::string::npos) return FileKind::Unknown;
    const std::string extension = UpperCase(name.substr(dot + 1));
    if (extension == "HEX") return FileKind::HexDump;
    if (extension == "DAT" || extension == std::string(PreviousCacheMark) + ".DAT") return FileKind::Cache;
    return FileKind::Unknown;
}

namespace {

LoadResult LoadHexDump(int descriptor, ConfigImage& image, const ProgressFn& progress, const StopFn& stop) {
    const HexResult hex = ReadHexDumpFrom(descriptor, image, progress, stop);
    LoadResult result;
    switch (hex.status) {
        case HexStatus::Loaded:
            result.status = LoadStatus::Loaded;
            result.found = {true, hex.records, hex.endRecord, hex.orderBreak};
            break;
        case HexStatus::ChecksumError:
            result.status = LoadStatus::ChecksumError;
            result.failingLine = hex.failingLine;
            result.failingRecord = hex.failingRecord;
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

LoadResult LoadCache(int descriptor, ConfigImage& image, const ProgressFn& progress) {
    const CacheResult cache = ReadImageCacheFrom(descriptor, image, progress);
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

// AccessFailure, keeping what the look found and the file it opened (else -1).
std::optional<LoadResult> AccessFailure(const std::string& name, struct stat& info, int& opened) {
    opened = -1;
    LoadResult failure;
    failure.status = LoadStatus::NotAFile;
    // Looked at before it is opened, so that a named pipe cannot hold the load.
    if (::stat(name.c_str(), &info) != 0) {
        failure.systemError = errno;
        if (failure.systemError == ENOENT) failure.sameButCase = CaseOnlyMatches(name);
        return failure;
    }
    if (!S_ISREG(info.st_mode)) {
        failure.folder = S_ISDIR(info.st_mode);
        if (failure.folder) failure.systemError = EISDIR;
        return failure;
    }
    // Opened here, so that a file that may not be read is told by the system's own
    // reason; the load reads it from this descriptor.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        failure.status = LoadStatus::ReadError;
        failure.systemError = errno;
        failure.errorCode = HostErrorCode(failure.systemError);
        return failure;
    }
    opened = fd;
    return std::nullopt;
}

}  // namespace

DumpFile::DumpFile(const std::string& name, FileKind kind) : name_(name), kind_(kind) {
    struct stat info {};
    failure_ = AccessFailure(name_, info, descriptor_);
    if (!failure_) length_ = static_cast<long>(info.st_size);
}

DumpFile::~DumpFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

DumpFile::DumpFile(DumpFile&& other) noexcept
    : name_(std::move(other.name_)), kind_(other.kind_), failure_(std::move(other.failure_)),
      length_(other.length_), descriptor_(std::exchange(other.descriptor_, -1)) {}

std::optional<LoadResult> AccessFailure(const std::string& name) { return DumpFile(name).Failure(); }

LoadResult LoadDumpFile(const DumpFile& file, LoadedDump& dump, const ProgressFn& progress, const StopFn& stop) {
    if (file.Failure()) return *file.Failure();
    LoadResult result;
    if (file.Length() == 0) {
        result.status = LoadStatus::Empty;
        return result;
    }
    switch (file.Kind()) {
        case FileKind::HexDump: result = LoadHexDump(file.Descriptor(), dump.image, progress, stop); break;
        case FileKind::Cache: result = LoadCache(file.Descriptor(), dump.image, progress); break;
        case FileKind::Unknown: result.status = LoadStatus::NotADump; break;
    }
    if (result.status == LoadStatus::Loaded) {
        dump.name = file.Name();
        dump.found = result.found;
        dump.keptCache.reset();
    }
    return result;
}

LoadResult LoadDumpFile(const std::string& name, LoadedDump& dump, const ProgressFn& progress, const StopFn& stop) {
    return LoadDumpFile(DumpFile(name), dump, progress, stop);
}

std::string IncompleteText(const LoadFindings& found) {
    std::string text;
    if (found.records < ConfigImage::StandardRows)
        text = std::to_string(found.records) + (found.records == 1 ? " record of " : " records of ") +
               std::to_string(ConfigImage::StandardRows);
    if (!found.endRecord) text += text.empty() ? "no end record" : ", no end record";
    return text;
}

}  // namespace telvaran
