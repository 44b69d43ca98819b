#pragma once
// The file rules of a dump's name (the probes, how a typed name becomes a file, the kind
// of file it is) and the one load of a named dump, as the dialogue and the command line
// both make it.
#include <optional>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"
#include "image/LoadedDump.h"

namespace telvaran {

class ConfigImage;

// The file probes of the name rules; neither ever fails.
// The length in bytes of a readable plain file, or 0 (missing, a folder, unreadable).
long FileLength(const std::string& name);
// True when the name is a plain file that can be opened for reading.
bool CanOpenFile(const std::string& name);
// The file a typed name stands for. Every folder of the path and its last name are
// taken as they exist, else as the one entry of that folder that differs only in case
// (of several, the upper-case one); "\" separates folders too and a leading drive ("C:")
// is dropped. A name without "." takes its ".DAT" file, or its ".HEX" file when only that
// exists or when it was modified after the ".DAT" file. What cannot be found stays as
// typed from there on.
std::string ResolveFileName(const std::string& typed);
// The HEX dump a typed name stands for, for a conversion: a name without "." is its
// ".HEX" file, when there is one, whatever cache lies beside it; any other name is as
// ResolveFileName has it.
std::string ResolveHexDumpName(const std::string& typed);
// The cache of a dump: beside it, its name before the first "." and ".DAT", or the file of
// that name in another case that is already there.
std::string CacheFileFor(const std::string& dump);

enum class FileKind { HexDump, Cache, Unknown };
// By the text after the name's first ".", in any case: "HEX", or "DAT" and "PREV.DAT" (a
// cache's previous generation).
FileKind KindOfFile(const std::string& name);

// How a load ended. NotAFile, Empty, NotADump and a ReadError of a file that does not
// open are found before anything is read.
enum class LoadStatus {
    Loaded,
    NotAFile,       // missing, a folder, or no plain file
    Empty,          // length 0
    NotADump,       // the name ends in neither ".HEX" nor ".DAT"
    ChecksumError,  // a HEX record whose checksum does not match
    NoDataRecords,  // a HEX file without a single record
    TooShort,       // a cache shorter than a standard image
    DamagedCache,   // a cache whose rows do not all hold bytes
    ReadError,      // the file could not be read
    Interrupted,    // the stop said so
};

struct LoadResult {
    LoadStatus status = LoadStatus::ReadError;
    bool folder = false;   // NotAFile: the name is a folder
    // NotAFile, not found: the entries it stands for equally, differing only in case.
    std::vector<std::string> sameButCase;
    long failingLine = 0;  // ChecksumError: the 1-based line of the file
    std::string failingRecord;  //   and the record's characters
    int errorCode = 0;     // ReadError: the host error code
    int systemError = 0;   // NotAFile, ReadError: the errno behind it, when it is known
    CacheDamage damage;    // DamagedCache: the first value that is no byte,
    long cacheSize = 0;    //   the cache's length
    int cacheRows = 0;     //   and the rows that length calls for
    LoadFindings found;    // Loaded: what the load found (the LoadedDump holds it too)
};

// Why the named file (already resolved) cannot be read at all, or nothing when it can:
// NotAFile (missing, a folder, a device or named pipe) or ReadError (it does not open for
// reading), with the errno when the system gave one. The file is looked at and a plain
// file opened, nothing read.
std::optional<LoadResult> AccessFailure(const std::string& name);

// A named file (already resolved: see ResolveFileName) looked at once and, when it is a
// plain file, held open for reading: what a dialogue's checks need and what the load
// reads, so the load does not look the name up again.
class DumpFile {
public:
    // The kind by the name's extension.
    explicit DumpFile(const std::string& name) : DumpFile(name, KindOfFile(name)) {}
    // A kind known otherwise than by the name (standard input).
    DumpFile(const std::string& name, FileKind kind);
    ~DumpFile();
    DumpFile(DumpFile&& other) noexcept;
    DumpFile& operator=(DumpFile&&) = delete;
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    const std::string& Name() const { return name_; }
    FileKind Kind() const { return kind_; }
    // Why it cannot be read at all, as AccessFailure has it, or nothing when it is open.
    const std::optional<LoadResult>& Failure() const { return failure_; }
    bool Open() const { return !failure_; }
    // Its length in bytes when it is open, else 0.
    long Length() const { return length_; }
    int Descriptor() const { return descriptor_; }

private:
    std::string name_;
    FileKind kind_;
    std::optional<LoadResult> failure_;
    long length_ = 0;
    int descriptor_ = -1;
};

// Reads the open file by its kind into the dump, which changes only when the status is
// Loaded: its image, its name (the file's) and what the load found, no cache kept yet.
// The file is read where it was opened, whatever its name stands for by now.
LoadResult LoadDumpFile(const DumpFile& file, LoadedDump& dump, const ProgressFn& progress = {},
                        const StopFn& stop = {});

// The same for the named file (already resolved: see ResolveFileName), its kind by its
// name. Progress and stop are those of the HEX reader; a cache is read without a stop.
LoadResult LoadDumpFile(const std::string& name, LoadedDump& dump, const ProgressFn& progress = {},
                        const StopFn& stop = {});

}  // namespace telvaran
