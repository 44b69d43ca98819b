#include "platform/ReplacedFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace telvaran {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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

mode_t CreationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

namespace {

bool MayWrite(const std::string& path, int what = W_OK) { return ::faccessat(AT_FDCWD, path.c_str(), what, AT_EACCESS) == 0; }

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// An unnamed file in the folder that can later be given a name there; -1 where the file
// system refuses one, or where there is no /proc to name it through.
int OpenUnnamed(const std::string& folder) {
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// A file that never needs a name, for a new text that waits to be copied in place.
int OpenScratch(const std::string& folder) {
    if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) return fd;
    std::string named = folder + "/.telvaran-scratch-XXXXXX";
    const int fd = ::mkostemp(named.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(named.c_str());
    return fd;
}

// The owner first: a change of owner clears the set-user-ID bits the mode then restores.
// Whoever may not give a file away may still keep its group when a member of it. Returns
// whether both were kept.
bool KeepOwner(int fd, const struct stat& old) {
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return true;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
    return ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 && old.st_uid == ::geteuid();
}

// The access list a file has beyond its mode (setfacl's entries), as the system stores
// it; empty where it has none or the file system keeps none.
constexpr char AccessListAttribute[] = "system.posix_acl_access";

std::vector<char> AccessListOf(const std::string& path) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), AccessListAttribute, nullptr, 0);
        if (size <= 0) return {};
        std::vector<char> list(static_cast<size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), AccessListAttribute, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<size_t>(got));
            return list;
        }
        if (errno != ERANGE) return {};  // ERANGE: it grew in between; ask again
    }
}

// Six letters or digits for a hidden name.
std::string RandomSuffix() {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 20);
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(mix >>= 5);
    }
    std::string suffix;
    for (const unsigned char byte : bytes) suffix += Letters[byte % (sizeof Letters - 1)];
    return suffix;
}

bool IsOutOfRoom(int errnoValue) { return errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG; }

// Copies size bytes from the start of one file over the start of another.
int CopyAll(int from, int to, off_t size) {
    std::vector<char> block(64 * 1024);
    for (off_t done = 0; done < size;) {
        const ssize_t got = ::pread(from, block.data(), block.size(), done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;  // the scratch copy shrank under us
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = ::pwrite(to, block.data() + put, static_cast<size_t>(got - put), done + put);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) return errno;
            put += wrote;
        }
        done += got;
    }
    return 0;
}

// Makes a rename in the folder durable; a folder that cannot be synced is no failure.
void SyncFolder(const std::string& folder) {
    if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

int ReplacedFile::Open(const std::string& path, std::string_view stem) {
    Abandon();
    target_ = path;
    stem_ = stem;
    inPlace_ = false;
    if (const int error = FollowLinks(target_); error != 0) return error;
    const std::string folder = FolderOf(target_);
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return EISDIR;
    const bool regular = exists && S_ISREG(old.st_mode);
    if (regular) {
        // What the process may not write is not replaced by a rename either.
        if (!MayWrite(target_)) return errno;
        const bool folderWritable = MayWrite(folder, W_OK | X_OK);
        inPlace_ = old.st_nlink > 1 || !folderWritable;
        if (inPlace_) {
            fd_ = OpenScratch(folderWritable ? folder : TemporaryFolder());
            return fd_ < 0 ? errno : 0;
        }
    }
    fd_ = OpenUnnamed(folder);
    if (fd_ < 0) {
        std::string named = folder + "/" + stem_ + "XXXXXX";
        fd_ = ::mkostemp(named.data(), O_CLOEXEC);
        if (fd_ < 0) return errno;
        temporary_ = std::move(named);
    }
    if (regular) KeepOwner(fd_, old);
    if (::fchmod(fd_, regular ? old.st_mode & 07777 : CreationMode()) != 0) {
        const int error = errno;
        Abandon();
        return error;
    }
    // The access list after the mode: it holds the group's own permissions, which the
    // mode's group bits (its mask) do not. A list the new file cannot take would widen
    // or narrow who may read it; the old file is then rewritten in place, which keeps it.
    if (const std::vector<char> list = regular ? AccessListOf(target_) : std::vector<char>(); !list.empty() &&
        ::fsetxattr(fd_, AccessListAttribute, list.data(), list.size(), 0) != 0) {
        Abandon();
        inPlace_ = true;
        fd_ = OpenScratch(folder);
        return fd_ < 0 ? errno : 0;
    }
    return 0;
}

int ReplacedFile::Sync() {
    if (fd_ < 0) return 0;
    if (::fsync(fd_) != 0) return errno;
    synced_ = true;
    return 0;
}

int ReplacedFile::Commit() {
    if (fd_ < 0) return EBADF;
    const int error = inPlace_ ? CommitInPlace() : CommitByRename();
    Abandon();
    return error;
}

int ReplacedFile::CommitByRename() {
    // A second sync of text already durable still costs the disk a cache flush.
    if (!synced_ && ::fsync(fd_) != 0) return errno;
    if (temporary_.empty()) {
        // The unnamed file gets its hidden name only now, for the rename.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
            std::string name = FolderOf(target_) + "/" + stem_ + RandomSuffix();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temporary_ = std::move(name);
            else if (errno != EEXIST)
                return errno;
        }
        if (temporary_.empty()) return EEXIST;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) return errno;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
    temporary_.clear();
    SyncFolder(FolderOf(target_));
    return 0;
}

int ReplacedFile::CommitInPlace() {
    struct stat scratch {};
    if (::fstat(fd_, &scratch) != 0) return errno;
    const off_t size = scratch.st_size;
    const int out = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out < 0) return errno;
    int error = 0;
    // The room is taken first, so a full disk refuses before the old text is touched; a
    // file system that cannot take it ahead is written all the same.
    if (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && IsOutOfRoom(errno)) error = errno;
    if (error == 0) error = CopyAll(fd_, out, size);
    if (error == 0 && ::ftruncate(out, size) != 0) error = errno;
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

void ReplacedFile::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    synced_ = false;
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace telvaran
