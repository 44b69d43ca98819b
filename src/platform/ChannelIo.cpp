#include "platform/ChannelIo.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/HostError.h"

namespace telvaran {

int CreateErrorCode(int errnoValue) {
    return errnoValue == ENOENT ? errorcode::PathNotFound : HostErrorCode(errnoValue);
}

std::string CannotWriteWords(std::string_view name, int errnoValue, std::string_view advice) {
    std::string words = std::string(name) + " cannot be written: " + HostErrorText(errnoValue) + ".";
    if (!advice.empty()) words += "\n" + std::string(advice);
    return words;
}

// SIGPIPE stays blocked during the write so a spooler that went away gives EPIPE instead
// of ending the program; a SIGPIPE raised here is taken back before the mask is restored.
int WriteAll(int fd, std::string_view text, const KeepWaiting& keepWaiting) {
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);

    int error = 0;
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written >= 0) {
            text.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A reader that went away wakes the poll too; the next write then fails.
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, kDeviceWaitPollMs);
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
        if (keepWaiting && !keepWaiting()) {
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
    return error;
}

}  // namespace telvaran
