#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sstream>
#include <vector>

#include "platform/Channel.h"
#include "platform/ChannelIo.h"
#include "platform/FileChannel.h"
#include "platform/HostError.h"

extern char** environ;

namespace telvaran {

namespace {

// How long a stopped spooler gets to end after SIGTERM, and again after SIGKILL, before
// the program goes on without it.
constexpr int kStopGraceMs = 1000;

// A short sleep between looks at a spooler: a signal cuts it short.
void Nap(int milliseconds) { poll(nullptr, 0, milliseconds); }

// The next of the growing naps: most spoolers end within a few milliseconds, and a stuck
// one is still asked about every kDeviceWaitPollMs.
int NextNap(int nap) { return std::min(nap * 2, kDeviceWaitPollMs); }

long ElapsedMs(const timespec& since) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// Whether the child ended within the time, without reaping it: while it stays unreaped
// its id cannot be handed to a new process, so its group can still be signalled safely.
bool EndsWithin(pid_t child, int milliseconds) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int nap = 1;; nap = NextNap(nap)) {
        siginfo_t info{};
        const int result = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (result == 0 && info.si_pid == child) return true;
        if (result < 0 && errno != EINTR) return true;  // nothing left to wait for
        if (ElapsedMs(start) >= milliseconds) return false;
        Nap(nap);
    }
}

// Stops a spooler that must not finish its job, and everything it started: a command run
// by a shell has children of its own, all in the spooler's process group. The group was
// sent SIGTERM, so the spooler can clean up; SIGKILL follows for what is left once it
// ended or held out too long.
void FinishStopping(pid_t child) {
    const bool ended = EndsWithin(child, kStopGraceMs);
    kill(-child, SIGKILL);
    // One that does not end even now (stuck in the kernel) is left behind rather than
    // holding the program.
    if (!ended && !EndsWithin(child, kStopGraceMs)) return;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

enum class SpoolerEnd { Succeeded, Failed, GivenUp };

// Waits for a spooler that has its whole input; keepWaiting may give up first.
SpoolerEnd WaitForEnd(pid_t child, const KeepWaiting& keepWaiting) {
    for (int nap = 1;; nap = NextNap(nap)) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? SpoolerEnd::Succeeded : SpoolerEnd::Failed;
        if (ended < 0 && errno != EINTR) return SpoolerEnd::Failed;
        Nap(nap);
        if (keepWaiting && !keepWaiting()) return SpoolerEnd::GivenUp;
    }
}

// A print job: the text goes down a pipe to a spooler command started without a shell,
// in a process group of its own so that a job given up can be stopped whole.
class CommandPrinterChannel final : public Channel {
public:
    explicit CommandPrinterChannel(std::vector<std::string> command) : command_(std::move(command)) {}
    // A job that was never closed did not run to its end.
    ~CommandPrinterChannel() override { abandon(); }
    ChannelKind kind() const override { return ChannelKind::Printer; }

    void write(std::string_view text) override {
        start();
        if (pipe_ < 0 || errorCode() != 0) return;
        if (const int error = WriteAll(pipe_, text, keepWaiting()); error != 0)
            fail(error == ECANCELED ? errorcode::DeviceTimeout : HostErrorCode(error));
    }
    // The end of input tells the spooler the job is complete; then its status counts.
    void close() override {
        closePipe();
        if (child_ <= 0) return;
        const SpoolerEnd end = WaitForEnd(child_, keepWaiting());
        if (end == SpoolerEnd::GivenUp) {
            kill(-child_, SIGTERM);
            FinishStopping(child_);
            fail(errorcode::DeviceTimeout);
        } else if (end == SpoolerEnd::Failed) {
            fail(errorcode::DeviceFault);
        }
        child_ = -1;
    }
    // Stopped before its input ends: a spooler that saw the end would queue what it had.
    void abandon() override {
        if (child_ > 0) kill(-child_, SIGTERM);
        closePipe();
        if (child_ <= 0) return;
        FinishStopping(child_);
        child_ = -1;
    }

private:
    void closePipe() {
        if (pipe_ < 0) return;
        ::close(pipe_);
        pipe_ = -1;
    }

    void start() {
        if (started_) return;
        started_ = true;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            fail(HostErrorCode(errno));
            return;
        }
        // The spooler's own messages would land on the report screen; it speaks to us
        // through its exit status instead.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The child starts with default SIGPIPE handling whatever the program set, in a
        // process group of its own (group id = its process id).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, noMask;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigemptyset(&noMask);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &noMask);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

        std::vector<char*> argv;
        for (std::string& word : command_) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = -1;
        const int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(ends[0]);
        if (error != 0) {
            ::close(ends[1]);
            fail(errorcode::DeviceUnavailable);
            return;
        }
        child_ = child;
        pipe_ = ends[1];
        // Only our end: a full pipe then waits in polls that can be given up.
        fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) | O_NONBLOCK);
    }

    std::vector<std::string> command_;
    bool started_ = false;
    pid_t child_ = -1;
    int pipe_ = -1;
};

std::vector<std::string> SplitOnBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool FolderExists(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A printer setting names a path when something that is not a program stands there,
// or when it is a single word with a slash naming a new file in an existing folder.
// Programs and everything else are commands.
bool NamesPath(const std::string& setting) {
    struct stat info {};
    if (stat(setting.c_str(), &info) == 0)
        return !(S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0);
    const bool oneWord = setting.find_first_of(" \t") == std::string::npos;
    return oneWord && setting.find('/') != std::string::npos && FolderExists(setting);
}

}  // namespace

std::unique_ptr<Channel> OpenPrinter(const std::string& setting, KeepWaiting keepWaiting) {
    std::unique_ptr<Channel> printer;
    if (!setting.empty() && NamesPath(setting)) {
        // Appending, as paper would: earlier jobs stay in a file that stands in for it.
        printer = std::make_unique<FileChannel>(ChannelKind::Printer, setting, O_APPEND);
    } else {
        std::vector<std::string> command = SplitOnBlanks(setting);
        if (command.empty()) command = {"lp"};
        printer = std::make_unique<CommandPrinterChannel>(std::move(command));
    }
    printer->setKeepWaiting(std::move(keepWaiting));
    return printer;
}

}  // namespace telvaran
