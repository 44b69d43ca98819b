/*
 * Lets a test act at the moment a thread is stuck in a wait. HeldPipe makes a pipe whose writer
 * can block, while ThreadSleeps and BlockedCallOf read the state of a thread or process from
 * /proc. StallWatcher watches the thread that constructs it from a second thread, until its
 * destructor ends the watch.
 */
#include "support/Stall.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "support/Files.h"

namespace telvaran::testing {

namespace {
// Only keeps a broken build from hanging the test.
constexpr auto HangGuard = std::chrono::seconds(30);
}  // namespace

HeldPipe::HeldPipe(const std::string& pipePath, bool withReader) : path(pipePath) {
    ::mkfifo(path.c_str(), 0600);
    if (!withReader) return;
    // Without O_NONBLOCK this open would wait for a writer. The smaller pipe fills sooner, so a
    // writer blocks after little text.
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ >= 0) ::fcntl(reader_, F_SETPIPE_SZ, 4096);
}

HeldPipe::~HeldPipe() {
    if (reader_ >= 0) ::close(reader_);
}

int HeldPipe::held() const {
    int bytes = 0;
    if (reader_ < 0 || ::ioctl(reader_, FIONREAD, &bytes) != 0) return 0;
    return bytes;
}

void HeldPipe::drain() {
    if (reader_ < 0) reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char buffer[4096];
    // Ends when the pipe is empty (the read fails instead of waiting) or has no writer (it returns
    // 0).
    while (::read(reader_, buffer, sizeof buffer) > 0) {
    }
}

bool ThreadSleeps(pid_t thread) {
    const std::string stat = ReadFile("/proc/self/task/" + std::to_string(thread) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
}

BlockedCall BlockedCallOf(pid_t process) {
    std::istringstream call(ReadFile("/proc/" + std::to_string(process) + "/syscall"));
    std::string number, first;
    call >> number >> first;
    BlockedCall blocked;
    // A running process has no call to report, so the result keeps its defaults.
    if (number.empty() || number == "running") return blocked;
    blocked.number = std::stol(number);
    if (!first.empty()) blocked.firstArgument = std::stol(first, nullptr, 16);
    return blocked;
}

StallWatcher::StallWatcher(int signal, std::function<bool()> ready, std::function<void()> unstick) {
    // Both ids are taken before the thread starts; inside the lambda they would name the watcher
    // itself.
    const pthread_t target = ::pthread_self();
    const pid_t targetId = ::gettid();
    watcher_ = std::thread([this, signal, target, targetId, ready = std::move(ready), unstick = std::move(unstick)] {
        const auto deadline = std::chrono::steady_clock::now() + HangGuard;
        // Until the moment, then until the end of the run (a signal that did not end the
        // wait leaves it waiting), at most until the bound.
        while (!done_ && std::chrono::steady_clock::now() < deadline) {
            if (!stalled_ && ThreadSleeps(targetId) && ready()) {
                // Set before the signal goes out, so it is sent once and the woken code already
                // finds the flag set.
                stalled_ = true;
                if (signal != 0) ::pthread_kill(target, signal);
            }
            ::usleep(500);
        }
        // Reached with done_ unset once the bound has passed; unstick is repeated because one call
        // may not free the thread.
        while (!done_) {
            unstuck_ = true;
            unstick();
            ::usleep(1000);
        }
    });
}

StallWatcher::~StallWatcher() {
    // Must come before the join, which would otherwise wait for a loop that never ends.
    done_ = true;
    watcher_.join();
}

}  // namespace telvaran::testing
