#pragma once
// A file given new contents whole or not at all, as report files and the cache are. The
// new text goes into a temporary file and takes the old file's place only at Commit(), so
// a failed or abandoned write leaves the old file as it was.
//
// The temporary is unnamed where the file system allows it (a killed run then leaves
// nothing behind) and gets a hidden name beside the old file only for the moment before
// the rename; elsewhere it has that hidden name from the start. The new file keeps the old
// one's mode and access list, and its owner and group where the process may set them. A file reached
// through symbolic links keeps them: the file they lead to is replaced. A file with other
// hard links, or one that may be written in a folder that may not, cannot be replaced by a
// rename without losing its links or being refused: it is rewritten in place, once the
// whole new text is ready.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace telvaran {

class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile() { Abandon(); }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Starts the new text of the file at path; stem begins the hidden name of a named
    // temporary (".telvaran-report-"). Returns 0 or the errno: a file the process may not
    // write is refused here, as is a folder in its place.
    int Open(const std::string& path, std::string_view stem);
    // Where the new text is written; -1 when none is open.
    int Descriptor() const { return fd_; }
    // Makes the new text durable without putting it in place, so that Commit() need not
    // sync it again: write nothing more after it. Returns 0 or the errno.
    int Sync();
    // Puts the new text in place. Returns 0 or the errno; on failure the old file stays,
    // except when a write in place fails part way (the disk's room is taken first).
    int Commit();
    // Drops the new text; the old file stays as it was.
    void Abandon();

private:
    int CommitByRename();
    int CommitInPlace();

    std::string target_;     // the file replaced: the name with its links followed
    std::string stem_;
    std::string temporary_;  // the named temporary; empty while it has no name
    int fd_ = -1;
    bool inPlace_ = false;   // rewrite the target itself at Commit()
    bool synced_ = false;    // Sync() made the new text durable
};

// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string& path);
// Follows the symbolic links of a name to the file it stands for; a dangling link gives
// the name it points to. Returns 0 or the errno of the failed lookup.
int FollowLinks(std::string& path);
// The permissions a plainly created file gets: 0666 less the umask.
mode_t CreationMode();

}  // namespace telvaran
