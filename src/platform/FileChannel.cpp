#include "platform/FileChannel.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace telvaran {

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a name stands for with its symbolic links followed to the end; a dangling
// link gives the name it points to. Returns 0 or the errno of the failed lookup.
int FollowLinks(std::string& path) {
    constexpr int MaxLinks = 40;  // as the system allows before ELOOP
    for (int hop = 0; hop < MaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        if (static_cast<size_t>(length) == target.size()) return ENAMETOOLONG;
        std::string next(target.data(), static_cast<size_t>(length));
        path = !next.empty() && next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return ELOOP;
}

// The new report gets the permissions a plainly created file would have.
mode_t CreationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

// A report file. A regular file is written beside its old self under a hidden name and
// renamed over it at close(), so a report that fails or is abandoned leaves the old one
// as it was. A device or named pipe takes the text as it comes.
class ReportFileChannel final : public Channel {
public:
    explicit ReportFileChannel(std::string path) : named_(std::move(path)) {}
    ~ReportFileChannel() override { abandon(); }
    ChannelKind kind() const override { return ChannelKind::File; }

    void open(const std::vector<std::string>& keep) {
        for (const std::string& kept : keep)
            if (IsSameFile(named_, kept))
                return fail(errorcode::FileAlreadyExists,
                            named_ + " is a file this run reads (the dump, its cache or speech.dat).\n" +
                                "Choose another file name.");
        struct stat named {};
        const bool exists = ::stat(named_.c_str(), &named) == 0;
        if (exists && S_ISDIR(named.st_mode)) return failWith(HostErrorCode(EISDIR), EISDIR);
        target_ = named_;
        if (const int error = FollowLinks(target_); error != 0) return failWith(CreateErrorCode(error), error);
        if (exists) {
            // A device or pipe, or an open descriptor's file reached as /dev/stdout that
            // has no name of its own to rename onto, is written as it stands.
            struct stat target {};
            const bool sameFile = ::stat(target_.c_str(), &target) == 0 && target.st_dev == named.st_dev &&
                                  target.st_ino == named.st_ino;
            if (!S_ISREG(named.st_mode) || !sameFile) return openDirectly();
            // A report the user may not write is not replaced by a rename either.
            if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
                return failWith(HostErrorCode(errno), errno);
        }
        std::string temporary = FolderOf(target_) + "/.telvaran-report-XXXXXX";
        fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd_ < 0) return failWith(CreateErrorCode(errno), errno);
        temporary_ = std::move(temporary);
        if (::fchmod(fd_, CreationMode()) != 0) {
            failWith(HostErrorCode(errno), errno);
            abandon();
        }
    }

    void write(std::string_view text) override {
        if (fd_ < 0 || errorCode() != 0) return;
        if (const int error = WriteAll(fd_, text); error != 0) failWith(HostErrorCode(error), error);
    }

    // Puts the report in place; after a failed write it is taken back instead.
    void close() override {
        if (fd_ < 0) return;
        if (temporary_.empty()) {
            if (::close(fd_) != 0 && errno != EINTR) failWith(HostErrorCode(errno), errno);
            fd_ = -1;
            return;
        }
        if (errorCode() != 0) return abandon();
        int error = ::fsync(fd_) != 0 ? errno : 0;
        if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
        fd_ = -1;
        if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
        if (error != 0) {
            ::unlink(temporary_.c_str());
            temporary_.clear();
            return failWith(HostErrorCode(error), error);
        }
        temporary_.clear();
        // Make the rename itself durable; a folder that cannot be synced is no failure.
        if (const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }

    void abandon() override {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        if (temporary_.empty()) return;
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }

private:
    void openDirectly() {
        fd_ = ::open(named_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) failWith(CreateErrorCode(errno), errno);
    }
    void failWith(int code, int errnoValue) { fail(code, CannotWriteWords(named_, errnoValue, AdviceFor(errnoValue))); }

    std::string named_;      // the name as given
    std::string target_;     // the name with its links followed: the file replaced
    std::string temporary_;  // the new report until close(); empty when written directly
    int fd_ = -1;
};

// Where a name ends up once its links are followed, as a comparable absolute path.
std::filesystem::path PlaceOf(std::string path) {
    FollowLinks(path);
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
}

}  // namespace

std::unique_ptr<Channel> OpenReportFile(const std::string& path, const std::vector<std::string>& keep) {
    auto file = std::make_unique<ReportFileChannel>(path);
    file->open(keep);
    return file;
}

bool IsSameFile(const std::string& output, const std::string& path) {
    if (output.empty() || path.empty()) return false;
    struct stat outputInfo {}, pathInfo {};
    const bool outputExists = ::stat(output.c_str(), &outputInfo) == 0;
    const bool pathExists = ::stat(path.c_str(), &pathInfo) == 0;
    if (outputExists && pathExists) return outputInfo.st_dev == pathInfo.st_dev && outputInfo.st_ino == pathInfo.st_ino;
    if (outputExists || pathExists) return false;
    return PlaceOf(output) == PlaceOf(path);
}

}  // namespace telvaran
