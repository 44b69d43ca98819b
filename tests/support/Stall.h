#pragma once
// Outputs that stall, and signals sent while the program waits on one: a named pipe whose
// reader the test holds and never reads (or that has no reader at all), and a watcher
// that sends a signal to the test's thread once that thread sleeps in a wait. Nothing
// here waits for a time: the watcher looks at states; its bound is only a hang guard,
// after which it unsticks the program so the test fails instead of hanging.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace telvaran::testing {

// A named pipe at path, of one page (4096 bytes), with the reader held by the test and
// never read, or with no reader at all.
class HeldPipe {
public:
    HeldPipe(const std::string& path, bool withReader);
    ~HeldPipe();
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    // Bytes written into the pipe and not read (0 without a reader).
    int held() const;
    // Reads and drops what the pipe holds, opening a reader first when there is none.
    void drain();

    const std::string path;

private:
    int reader_ = -1;
};

// Whether the thread is asleep in a system call (a blocked write or open, a poll or a
// nap): state "S" in its /proc stat.
bool ThreadSleeps(pid_t thread);
// The system call the process is blocked in, with its first argument, from
// /proc/PID/syscall ("running" while it runs).
struct BlockedCall {
    long number = -1;
    long firstArgument = -1;
};
BlockedCall BlockedCallOf(pid_t process);

// Sends the signal (pthread_kill) to the thread that made the watcher, once that thread
// sleeps and ready() holds; with signal 0 only notes the moment (stalled() then holds).
// Past its bound (the run has not ended by then) it calls unstick until the watcher is
// destroyed.
class StallWatcher {
public:
    StallWatcher(int signal, std::function<bool()> ready, std::function<void()> unstick);
    ~StallWatcher();
    StallWatcher(const StallWatcher&) = delete;
    StallWatcher& operator=(const StallWatcher&) = delete;

    // The thread was seen stalled (and the signal sent, when there is one).
    bool stalled() const { return stalled_; }
    // The bound passed before the run ended: what ended it was unstick, not the program.
    bool unstuck() const { return unstuck_; }

private:
    std::atomic<bool> stalled_{false};
    std::atomic<bool> unstuck_{false};
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

}  // namespace telvaran::testing
