#pragma once
// What the file and printer channels and the cache share: whole writes and reads on a
// descriptor, opens that never hold the program, the error code of a failed create, and
// the words of a failure.
// Every wait here ends once a termination signal arrived, with or without a hook.
#include <limits.h>
#include <sys/types.h>

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/Channel.h"

namespace telvaran {

// The longest a wait on a device goes without asking its keepWaiting hook.
inline constexpr int DeviceWaitPollMs = 50;

// Writes all of text to fd; returns 0 or the errno of the failed write. A descriptor that
// would block (O_NONBLOCK) is waited on in polls of at most DeviceWaitPollMs; after each
// such wait, and after a signal interrupted the write, keepWaiting (when given) is asked,
// and false gives up with ECANCELED. A pending termination signal gives up too, also
// before a write and after one cut short: a blocking descriptor is left at the first
// signal that interrupts its write. written, when given, learns how much of text went.
int WriteAll(int fd, std::string_view text, const KeepWaiting& keepWaiting = {}, size_t* written = nullptr);
// Ends the process by SIGPIPE, whatever disposition it was started with: the signal's
// default put back, unblocked, raised. Nothing is flushed or said.
[[noreturn]] void EndByClosedPipe();

// Reads up to size bytes from fd into data, less only at the file's end; got learns how
// many came. Returns 0 or the errno of the failed read.
int ReadAll(int fd, void* data, size_t size, size_t& got);
// Opens path for writing (O_WRONLY, O_CLOEXEC and O_NOCTTY added to flags) without
// blocking: the descriptor is non-blocking, so WriteAll waits on it in polls. A named pipe
// that has no reader yet is tried again every DeviceWaitPollMs while keepWaiting (when
// given) says yes and no termination signal arrived. Returns 0 with fd set, or the errno
// of the failure (ECANCELED: the wait was given up).
int OpenForWriting(const std::string& path, int flags, mode_t mode, int& fd, const KeepWaiting& keepWaiting = {});
// A failure while creating a file: a missing folder is "path not found", not the
// "file not found" that elsewhere counts as harmless.
int CreateErrorCode(int errnoValue);
// A failure's words for the error screen: "NAME cannot be written: REASON." with the
// system's reason, and the advice, when there is one, on a line of its own.
std::string CannotWriteWords(std::string_view name, int errnoValue, std::string_view advice = {});

// A stream buffer over a descriptor the program does not own, such as standard output:
// its text goes out through WriteAll in pieces of PIPE_BUF bytes. A piece of that size
// goes into a pipe whole or waits whole, so a termination signal always finds a waiting
// write with nothing of it done, and ends it. Into a file, or a device that is no
// terminal, a long text goes out in one write from where it stands: nothing waits there
// for a reader, and every write costs the same few calls around it. After a failure everything is dropped and
// errno holds the reason whenever a write or sync reports it; a reader that went away
// ends the process instead when closedPipe says so. Nothing is written at destruction:
// the owner syncs what should go out.
class DescriptorOutput final : public std::streambuf {
public:
    explicit DescriptorOutput(int fd, ClosedPipe closedPipe = ClosedPipe::Fails);

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool flush();
    // Records a write's failure (0: none); a closed pipe ends the program when closedPipe_
    // says so. True when the output has failed.
    bool Failed(int error);

    int fd_;
    ClosedPipe closedPipe_;
    bool longWrites_ = false;  // a file or a device that is no terminal
    int error_ = 0;
    std::array<char, PIPE_BUF> buffer_{};
};

}  // namespace telvaran
