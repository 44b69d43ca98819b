#include "platform/ChannelIo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/HostError.h"
#include "platform/TerminationSignal.h"

namespace telvaran {

namespace {

// Whether a wait goes on: no termination signal, and the hook (when given) agrees.
bool KeepsWaiting(const KeepWaiting& keepWaiting) {
    if (PendingTerminationSignal() != 0) return false;
    return !keepWaiting || keepWaiting();
}

// A short sleep that a signal cuts short.
void Nap(int milliseconds) { ::poll(nullptr, 0, milliseconds); }

}  // namespace

int CreateErrorCode(int errnoValue) {
    return errnoValue == ENOENT ? errorcode::PathNotFound : HostErrorCode(errnoValue);
}

int ReadAll(int fd, void* data, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, static_cast<char*>(data) + got, size - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return errno;
        if (read == 0) break;
        got += static_cast<size_t>(read);
    }
    return 0;
}

std::string CannotWriteWords(std::string_view name, int errnoValue, std::string_view advice) {
    std::string words = std::string(name) + " cannot be written: " + HostErrorText(errnoValue) + ".";
    if (!advice.empty()) words += "\n" + std::string(advice);
    return words;
}

// SIGPIPE stays blocked during the write so a spooler that went away gives EPIPE instead
// of ending the program; a SIGPIPE raised here is taken back before the mask is restored.
int WriteAll(int fd, std::string_view text, const KeepWaiting& keepWaiting, size_t* written) {
    const size_t whole = text.size();
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);

    int error = 0;
    // A device whose poll says it has room while its writes say it has none (one without
    // poll support) is tried again after a nap instead of at once.
    bool readyWithoutRoom = false;
    while (!text.empty()) {
        // A signal that came between two writes, or that cut one short after part of it
        // went, ends here: the next write would not notice it.
        if (PendingTerminationSignal() != 0) {
            error = ECANCELED;
            break;
        }
        const ssize_t wrote = ::write(fd, text.data(), text.size());
        if (wrote >= 0) {
            text.remove_prefix(static_cast<size_t>(wrote));
            readyWithoutRoom = false;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (readyWithoutRoom) {
                Nap(DeviceWaitPollMs);
            } else {
                // A reader that went away wakes the poll too; the next write then fails.
                pollfd room{fd, POLLOUT, 0};
                readyWithoutRoom = ::poll(&room, 1, DeviceWaitPollMs) > 0;
            }
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
        if (!KeepsWaiting(keepWaiting)) {
            error = ECANCELED;
            break;
        }
    }

    if (error == EPIPE && !wasPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (written) *written = whole - text.size();
    return error;
}

void EndByClosedPipe() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGPIPE, &byDefault, nullptr);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);
    ::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);  // not reached: the signal ends the process first
}

int OpenForWriting(const std::string& path, int flags, mode_t mode, int& fd, const KeepWaiting& keepWaiting) {
    struct stat info {};
    const bool namedPipe = ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    while (true) {
        if (PendingTerminationSignal() != 0) return ECANCELED;
        fd = ::open(path.c_str(), flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) return 0;
        const int error = errno;
        // A named pipe opened without waiting has no reader yet; a device says the same
        // when it is not there, which no wait mends.
        if (error != EINTR && !(namedPipe && error == ENXIO)) return error;
        if (error == ENXIO) Nap(DeviceWaitPollMs);
        if (!KeepsWaiting(keepWaiting)) return ECANCELED;
    }
}

DescriptorOutput::DescriptorOutput(int fd, ClosedPipe closedPipe) : fd_(fd), closedPipe_(closedPipe) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    struct stat info {};
    longWrites_ = ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || (S_ISCHR(info.st_mode) && !::isatty(fd)));
}

bool DescriptorOutput::Failed(int error) {
    if (error_ == 0) error_ = error;
    if (error_ == EPIPE && closedPipe_ == ClosedPipe::EndsProgram) EndByClosedPipe();
    if (error_ == 0) return false;
    errno = error_;
    return true;
}

bool DescriptorOutput::flush() {
    const std::string_view held(pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !Failed(error_ == 0 && !held.empty() ? WriteAll(fd_, held) : 0);
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
    if (!longWrites_ || count < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(text, count);
    if (!flush()) return 0;
    return Failed(WriteAll(fd_, std::string_view(text, static_cast<size_t>(count)))) ? 0 : count;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch) {
    if (!flush()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int DescriptorOutput::sync() { return flush() ? 0 : -1; }

}  // namespace telvaran
