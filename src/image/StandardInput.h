#pragma once
// "-" as a dump: standard input. What it holds is kept whole in an anonymous memory file,
// so that the readers, which open a path and may read it twice, read it as any file; a
// HEX dump and a cache are told apart by their content, since standard input has no name.
#include <string>
#include <string_view>

#include "image/DumpFiles.h"

namespace telvaran {

// What stands for standard input among the dumps, and its name in every message.
inline constexpr std::string_view StandardInputArgument = "-";
inline constexpr std::string_view StandardInputName = "standard input";
inline bool IsStandardInput(std::string_view typed) { return typed == StandardInputArgument; }

// A HEX dump is text and never holds a NUL byte; every value of a cache does (a byte's
// value as a single-precision number has its two low bytes zero).
FileKind KindOfContent(std::string_view content);

class StandardInputDump {
public:
    StandardInputDump() = default;
    ~StandardInputDump();
    StandardInputDump(const StandardInputDump&) = delete;
    StandardInputDump& operator=(const StandardInputDump&) = delete;

    // Reads descriptor fd to its end. Returns 0 or the errno; stop, asked when a read is
    // interrupted, ends the reading (returning EINTR).
    int Read(int fd, const StopFn& stop = {});
    // A path that opens what was read, and the kind its content makes it.
    const std::string& Path() const { return path_; }
    FileKind Kind() const { return kind_; }

private:
    int fd_ = -1;
    std::string path_;
    FileKind kind_ = FileKind::Unknown;
};

// Loads what was read as its kind says; the dump's name is "standard input" then. Empty
// content is refused as an empty file is.
LoadResult LoadStandardInput(const StandardInputDump& input, LoadedDump& dump, const ProgressFn& progress = {},
                             const StopFn& stop = {});

}  // namespace telvaran
