#pragma once
// Small helpers shared by the fuzz harnesses.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace telvaran::fuzz {

// A property did not hold: say which, then stop so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}
inline void Check(bool holds, const char* what) {
    if (!holds) Fail(what);
}
inline void Check(bool holds, const std::string& what) {
    if (!holds) Fail(what.c_str());
}

// A file that lives in memory but has a path, so the loaders read it exactly as they
// read a file on disk, without touching the disk for every input.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("telvaran-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) Fail("memfd_create");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& Fill(const uint8_t* data, size_t size) {
        if (::ftruncate(fd_, 0) != 0) Fail("ftruncate");
        size_t done = 0;
        while (done < size) {
            const ssize_t put = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (put <= 0) Fail("pwrite");
            done += static_cast<size_t>(put);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// Lines as the dump's reader must see them: CR LF, LF or CR end a line.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

// Lines of a page of report text split at each LF; the piece after the last LF is kept,
// empty or not, so a page's line count is exact.
inline std::vector<std::string_view> Lines(std::string_view page) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t end = page.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(page.substr(start));
            return lines;
        }
        lines.push_back(page.substr(start, end - start));
        start = end + 1;
    }
}

// A folder of the fuzzing process's own, in memory where the host offers one, removed
// with everything in it when the process ends.
struct RunFolder {
    explicit RunFolder(const std::string& target) {
        std::error_code error;
        const std::filesystem::path parent =
            std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (parent / ("telvaran-fuzz-" + target + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) Fail("mkdtemp");
        path = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace telvaran::fuzz
