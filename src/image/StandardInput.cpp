#include "image/StandardInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace telvaran {

FileKind KindOfContent(std::string_view content) {
    return content.find('\0') != std::string_view::npos ? FileKind::Cache : FileKind::HexDump;
}

StandardInputDump::~StandardInputDump() {
    if (fd_ >= 0) ::close(fd_);
}

int StandardInputDump::Read(int fd, const StopFn& stop) {
    fd_ = ::memfd_create("telvaran-standard-input", MFD_CLOEXEC);
    if (fd_ < 0) return errno;
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    // A NUL anywhere makes it a cache; until one is seen it is taken for a HEX dump.
    kind_ = FileKind::HexDump;
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno != EINTR) return errno;
            if (stop && stop()) return EINTR;
            continue;
        }
        if (kind_ == FileKind::HexDump) kind_ = KindOfContent({buffer, static_cast<size_t>(count)});
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = ::write(fd_, buffer + done, static_cast<size_t>(count - done));
            if (written < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += written;
        }
    }
    return 0;
}

LoadResult LoadStandardInput(const StandardInputDump& input, LoadedDump& dump, const ProgressFn& progress,
                             const StopFn& stop) {
    LoadResult result = LoadDumpFile(DumpFile(input.Path(), input.Kind()), dump, progress, stop);
    // Loaded by a path of the program's own, which says nothing to the user.
    if (result.status == LoadStatus::Loaded) dump.name = StandardInputName;
    return result;
}

}  // namespace telvaran
