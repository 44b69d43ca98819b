#pragma once
// Small helpers shared by the fuzz harnesses.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace telvaran::fuzz
