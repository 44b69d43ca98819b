#include "platform/FileChannel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/ReplacedFile.h"

namespace telvaran {

namespace {

bool IsNumber(std::string_view text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a folder is where this process's descriptors appear: /proc/PID/fd, or the
// /proc/PID/task/TID/fd of one of its threads.
bool IsOwnDescriptorFolder(std::string_view folder) {
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    if (!folder.starts_with(own)) return false;
    folder.remove_prefix(own.size());
    if (folder == "fd") return true;
    if (!folder.starts_with("task/") || !folder.ends_with("/fd")) return false;
    return IsNumber(folder.substr(5, folder.size() - 5 - 3));
}

// The open descriptor of this process that a path names, through any links (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), or -1. Such a name leads on to the file behind the
// descriptor, which must not be opened anew or replaced.
int OwnDescriptorNamed(std::string path) {
    constexpr int MaxLinks = 40;
    for (int hop = 0; hop < MaxLinks; ++hop) {
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        char folder[PATH_MAX];
        if (IsNumber(name) && ::realpath(FolderOf(path).c_str(), folder) && IsOwnDescriptorFolder(folder)) {
            const int fd = std::stoi(name);
            return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
        }
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) return -1;
        path = next.is_absolute() ? next.string() : FolderOf(path) + "/" + next.string();
    }
    return -1;
}

// What to do about a report file that cannot be written, where the reason suggests it.
std::string_view AdviceFor(int errnoValue) {
    switch (errnoValue) {
        case EACCES:
        case EPERM:
        case EROFS: return "Choose another file name, or start Telvaran in a folder you may write to.";
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return "Make room on the disk, then write the report again.";
        case EISDIR: return "Choose another file name.";
        default: return {};
    }
}

// A report file. A regular file is replaced whole at close() (ReplacedFile), so a report
// that fails or is abandoned leaves the old one as it was. A device or named pipe takes
// the text as it comes, and so does one of the run's own descriptors named as a file.
class ReportFileChannel final : public Channel {
public:
    ReportFileChannel(std::string path, ClosedPipe closedPipe) : named_(std::move(path)), closedPipe_(closedPipe) {}
    ~ReportFileChannel() override { abandon(); }
    ChannelKind kind() const override { return ChannelKind::File; }

    void open(const std::vector<std::string>& keep) {
        for (const std::string& kept : keep)
            if (NamesSameFile(named_, kept))
                return fail(errorcode::FileAlreadyExists,
                            named_ + " is a file this run reads (the dump, its cache or speech.dat).\n" +
                                "Choose another file name.");
        struct stat named {};
        const bool exists = ::stat(named_.c_str(), &named) == 0;
        if (exists && S_ISDIR(named.st_mode)) return failWith(HostErrorCode(EISDIR), EISDIR);
        // Written through, as standard output is: what the descriptor's file already
        // holds (a log appended to, a header before) stays.
        if (const int own = OwnDescriptorNamed(named_); own >= 0) {
            fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
            if (fd_ < 0) failWith(HostErrorCode(errno), errno);
            return;
        }
        if (exists) {
            // Another process's descriptor reached through /proc leads to a name that is
            // not its file (a deleted one's, a pipe's): written as it stands, as a device.
            std::string target = named_;
            struct stat reached {};
            const bool sameFile = FollowLinks(target) == 0 && ::stat(target.c_str(), &reached) == 0 &&
                                  reached.st_dev == named.st_dev && reached.st_ino == named.st_ino;
            if (!S_ISREG(named.st_mode) || !sameFile) return openDirectly();
        }
        if (const int error = replaced_.Open(named_, ".telvaran-report-"); error != 0)
            return failWith(CreateErrorCode(error), error);
        replacing_ = true;
    }

    void write(std::string_view text) override {
        const int fd = replacing_ ? replaced_.Descriptor() : fd_;
        if (fd < 0 || errorCode() != 0) return;
        const int error = WriteAll(fd, text, keepWaiting());
        if (error == EPIPE && closedPipe_ == ClosedPipe::EndsProgram) EndByClosedPipe();
        if (error != 0) failWith(HostErrorCode(error), error);
    }

    // Puts the report in place; after a failed write it is taken back instead.
    void close() override {
        if (replacing_) {
            if (errorCode() != 0) return abandon();
            replacing_ = false;
            if (const int error = replaced_.Commit(); error != 0) failWith(HostErrorCode(error), error);
            return;
        }
        if (fd_ < 0) return;
        if (::close(fd_) != 0 && errno != EINTR) failWith(HostErrorCode(errno), errno);
        fd_ = -1;
    }

    void abandon() override {
        replaced_.Abandon();
        replacing_ = false;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    // A pipe or device is waited on only until a termination signal arrives or the
    // keepWaiting hook gives up.
    void openDirectly() {
        if (const int error = OpenForWriting(named_, O_TRUNC, 0, fd_, keepWaiting()); error != 0) {
            fd_ = -1;
            failWith(CreateErrorCode(error), error);
        }
    }
    void failWith(int code, int errnoValue) {
        fail(code, CannotWriteWords(named_, errnoValue, AdviceFor(errnoValue)), errnoValue);
    }

    std::string named_;      // the name as given
    ClosedPipe closedPipe_;
    ReplacedFile replaced_;  // a regular file's new text, while replacing_
    bool replacing_ = false;
    int fd_ = -1;            // a device, pipe or descriptor written directly
};

bool SameInAnyCase(std::string_view one, std::string_view other) {
    return one.size() == other.size() && std::equal(one.begin(), one.end(), other.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Where a name ends up once its links are followed, as a comparable absolute path.
std::filesystem::path PlaceOf(std::string path) {
    FollowLinks(path);
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
}

}  // namespace

std::unique_ptr<Channel> OpenReportFile(const std::string& path, const std::vector<std::string>& keep,
                                        KeepWaiting keepWaiting, ClosedPipe closedPipe) {
    auto file = std::make_unique<ReportFileChannel>(path, closedPipe);
    file->setKeepWaiting(std::move(keepWaiting));
    file->open(keep);
    return file;
}

bool NamesSameFile(const std::string& output, const std::string& path) {
    if (output.empty() || path.empty()) return false;
    struct stat outputInfo {}, pathInfo {};
    if (::stat(output.c_str(), &outputInfo) == 0 && ::stat(path.c_str(), &pathInfo) == 0 &&
        outputInfo.st_dev == pathInfo.st_dev && outputInfo.st_ino == pathInfo.st_ino)
        return true;
    const std::filesystem::path one = PlaceOf(output), other = PlaceOf(path);
    return one.parent_path() == other.parent_path() && SameInAnyCase(one.filename().string(), other.filename().string());
}

bool DescriptorIsFile(int descriptor, const std::string& path) {
    if (path.empty()) return false;
    struct stat open {}, named {};
    return ::fstat(descriptor, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace telvaran
