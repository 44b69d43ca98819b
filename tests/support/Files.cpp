/*
 * Reads, writes and finds files for tests, and changes process state for as long as a guard lives.
 * The guards share one pattern: the constructor notes what was in force before it makes its
 * change, and the destructor puts that back, so guards of one kind that overlap must end in
 * reverse order. The working folder, descriptor 0, the file-size limit and the SIGXFSZ handler
 * belong to the whole process, so other threads feel the change too.
 */
#include "support/Files.h"

#include <fcntl.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>

namespace telvaran::testing {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool FullDeviceIsThere() {
    struct stat info {};
    return ::stat("/dev/full", &info) == 0 && S_ISCHR(info.st_mode);
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    // The standard fixes the output of mt19937, so a seed gives the same bytes on every platform,
    // and a shorter size gives the start of a longer one.
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::vector<fs::path> TemporaryReports(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ignored;
    // With an error code, a folder that cannot be opened gives the end iterator, so the result is
    // empty and nothing is thrown; increment(ignored) stands in for ++, which could throw.
    for (auto entry = fs::recursive_directory_iterator(folder, ignored); entry != fs::recursive_directory_iterator();
         entry.increment(ignored))
        if (entry->path().filename().string().starts_with(".telvaran-report-")) found.push_back(entry->path());
    return found;
}

std::vector<FileBeingWritten> FilesBeingWritten(const fs::path& folder, const std::string& stem, pid_t process) {
    std::vector<FileBeingWritten> found;
    std::error_code ignored;
    for (auto entry = fs::recursive_directory_iterator(folder, ignored); entry != fs::recursive_directory_iterator();
         entry.increment(ignored))
        if (entry->path().filename().string().starts_with(stem)) found.push_back({entry->path(), entry->path()});
    // An unnamed file shows among the descriptors as "FOLDER/#INODE (deleted)".
    const std::string within = fs::weakly_canonical(folder, ignored).string() + "/";
    const std::string unnamed = " (deleted)";
    const fs::path descriptors = "/proc/" + std::to_string(process) + "/fd";
    for (auto entry = fs::directory_iterator(descriptors, ignored); entry != fs::directory_iterator();
         entry.increment(ignored)) {
        const std::string target = fs::read_symlink(entry->path(), ignored).string();
        // read_symlink clears the code when it succeeds, so only its own failure counts here, such
        // as a descriptor closed since the listing. The slash ending within keeps /tmp/ab from
        // passing as /tmp/a.
        if (ignored || !target.starts_with(within) || !target.ends_with(unnamed)) continue;
        // "/tmp/a/#42 (deleted)" becomes "/tmp/a/#42".
        const fs::path place = target.substr(0, target.size() - unnamed.size());
        if (place.filename().string().starts_with("#")) found.push_back({place, entry->path()});
    }
    return found;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "telvaran-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer.
    if (const char* made = ::mkdtemp(pattern.data()))
        path = made;
    else
        ADD_FAILURE() << "cannot make a scratch folder like " << pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
}

StandardInputFile::StandardInputFile(const fs::path& file) : saved(::dup(STDIN_FILENO)) {
    // dup2 does not pass close-on-exec to its copy, so child programs still inherit the file as
    // their standard input.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
}

StandardInputFile::~StandardInputFile() {
    if (saved < 0) return;
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
}

WorkingFolder::WorkingFolder(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }

WorkingFolder::~WorkingFolder() {
    std::error_code ignored;
    // The error code keeps the destructor from throwing when the previous folder is gone.
    fs::current_path(previous, ignored);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit small = previous_;
    // Only the soft limit moves; the hard limit stays, so the destructor may raise the soft one
    // again without privileges.
    small.rlim_cur = bytes;
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    applied = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    EXPECT_TRUE(applied) << "the file-size limit could not be set";
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
}

}  // namespace telvaran::testing
