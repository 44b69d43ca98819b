#pragma once
// Files for tests: whole files read and written, scratch folders, and the temporaries a
// report file leaves while it is unfinished.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace telvaran::testing {

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// The file holds exactly text afterwards.
void WriteText(const std::filesystem::path& path, const std::string& text);
// Bytes without a pattern, the same for the same seed.
std::string RandomBytes(size_t size, unsigned seed);
// The hidden files of reports being written (".telvaran-report-*") anywhere under a folder.
std::vector<std::filesystem::path> TemporaryReports(const std::filesystem::path& folder);

// A file that is being written before it takes its place: a hidden temporary, or an
// unnamed one (O_TMPFILE) that only the writer's descriptor reaches.
struct FileBeingWritten {
    std::filesystem::path place;     // its name, or for an unnamed one its folder and "#inode"
    std::filesystem::path readable;  // a path it can be read through
};
// The files being written anywhere under folder: the hidden ones whose names start with
// stem (".telvaran-cache-"), and the unnamed ones the process holds open there.
std::vector<FileBeingWritten> FilesBeingWritten(const std::filesystem::path& folder, const std::string& stem,
                                                pid_t process = ::getpid());

// Whether /dev/full is the full device: a test run as root elsewhere can replace it by a
// plain file that takes every write, and then a test of a full output tests nothing.
bool FullDeviceIsThere();

// A fresh folder under the system's temporary folder, removed with its contents (made
// accessible first, for a test that took its permissions away).
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    // A name in the folder as a path string.
    std::string File(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

// Standard input (descriptor 0) reads the file for the life of the guard, as after
// "< FILE" in a shell, and then what it read before.
struct StandardInputFile {
    explicit StandardInputFile(const std::filesystem::path& file);
    ~StandardInputFile();
    StandardInputFile(const StandardInputFile&) = delete;
    StandardInputFile& operator=(const StandardInputFile&) = delete;

    int saved = -1;
};

// Enters a folder for the life of the guard and goes back to the one before.
struct WorkingFolder {
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    std::filesystem::path previous;
};

// Sets a file-size limit (a full disk for every user) for its lifetime; a write past it
// fails with "File too large" instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool applied = false;  // the limit is in force

private:
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace telvaran::testing
