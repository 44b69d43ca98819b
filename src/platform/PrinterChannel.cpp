#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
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
constexpr int StopGraceMs = 1000;

// A short sleep between looks at a spooler: a signal cuts it short.
void Nap(int milliseconds) { poll(nullptr, 0, milliseconds); }

// The next of the growing naps: most spoolers end within a few milliseconds, and a stuck
// one is still asked about every DeviceWaitPollMs.
int NextNap(int nap) { return std::min(nap * 2, DeviceWaitPollMs); }

long ElapsedMs(const timespec& since) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// How a spooler ended: its exit status, or the signal that ended it.
struct SpoolerStatus {
    bool known = false;
    bool signalled = false;
    int number = 0;  // the exit status, or the signal's number
};

// Whether the child ended within the time, without reaping it: while it stays unreaped
// its id cannot be handed to a new process, so its group can still be signalled safely.
// ended, when given, learns how it ended.
bool EndsWithin(pid_t child, int milliseconds, SpoolerStatus* ended = nullptr) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int nap = 1;; nap = NextNap(nap)) {
        siginfo_t info{};
        const int result = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (result == 0 && info.si_pid == child) {
            if (ended) *ended = {true, info.si_code != CLD_EXITED, info.si_status};
            return true;
        }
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
    const bool ended = EndsWithin(child, StopGraceMs);
    kill(-child, SIGKILL);
    // One that does not end even now (stuck in the kernel) is left behind rather than
    // holding the program.
    if (!ended && !EndsWithin(child, StopGraceMs)) return;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

enum class SpoolerEnd { Succeeded, Failed, GivenUp };

// Waits for a spooler that has its whole input; keepWaiting may give up first. status
// learns how it ended, when that can be learnt.
SpoolerEnd WaitForEnd(pid_t child, const KeepWaiting& keepWaiting, SpoolerStatus& status) {
    for (int nap = 1;; nap = NextNap(nap)) {
        int waitStatus = 0;
        const pid_t ended = waitpid(child, &waitStatus, WNOHANG);
        if (ended == child) {
            const bool signalled = !WIFEXITED(waitStatus);
            status = {true, signalled, signalled ? WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus)};
            return !signalled && status.number == 0 ? SpoolerEnd::Succeeded : SpoolerEnd::Failed;
        }
        if (ended < 0 && errno != EINTR) return SpoolerEnd::Failed;
        Nap(nap);
        if (keepWaiting && !keepWaiting()) return SpoolerEnd::GivenUp;
    }
}

// What to do when the default spooler fails (for want of a default printer, or with its
// queue), and when the user's own printer command does.
constexpr std::string_view DefaultPrinterAdvice =
    "Set a default printer, or set TELVARAN_PRINTER to a device, a file or a command.";
constexpr std::string_view PrintQueueAdvice =
    "Check the print queue, or set TELVARAN_PRINTER to a device, a file or a command.";
constexpr std::string_view MissingSpoolerAdvice =
    "Install lp, or set TELVARAN_PRINTER to a device, a file or a command.";
constexpr std::string_view CommandAdvice = "Check the printer command set in TELVARAN_PRINTER.";

// The most of a spooler's standard error that is looked at for its first line.
constexpr size_t MessageBytes = 512;

// An unnamed temporary file for the spooler's standard error: it takes any amount without
// ever holding the spooler up, and is gone once closed. -1 when none can be made (the
// spooler's messages are then lost, as its output always is).
int OpenMessageFile() {
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    if (const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) return fd;
    std::string path = std::string(folder) + "/.telvaran-spooler-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(path.c_str());
    return fd;
}

// The first line of the spooler's messages that holds something, without its line end
// and trailing blanks; empty when it said nothing.
std::string FirstMessageLine(int fd) {
    if (fd < 0) return {};
    std::string text(MessageBytes, '\0');
    ssize_t got = -1;
    while ((got = ::pread(fd, text.data(), text.size(), 0)) < 0 && errno == EINTR) {
    }
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        const size_t last = line.find_last_not_of(" \t\r");
        if (last != std::string::npos) return line.substr(0, last + 1);
        begin = end + 1;
    }
    return {};
}

// Whether the spooler's words say it has no default printer to send the job to.
bool NamesNoDefault(std::string said) {
    for (char& ch : said) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return said.find("default destination") != std::string::npos || said.find("default printer") != std::string::npos;
}

// What a printer channel runs: the file and its arguments, and how the failure words name it.
struct SpoolerCommand {
    std::string file;                // run as it stands, or looked up in PATH (searchPath)
    std::vector<std::string> words;  // its arguments, the first one its name
    bool searchPath = false;
    bool shell = false;            // /bin/sh -c: its statuses 126 and 127 mean the command never started
    bool defaultSpooler = false;   // lp, not a setting: a missing default printer has advice of its own
    std::string name;              // for the words: "lp", the file, or "The printer command"
    std::string_view advice;       // what to do when it fails
    std::string_view startAdvice;  // what to do when it cannot be started
};

// A print job: the text goes down a pipe to a spooler, in a process group of its own so
// that a job given up can be stopped whole, with its standard error kept for the words.
class CommandPrinterChannel final : public Channel {
public:
    explicit CommandPrinterChannel(SpoolerCommand command) : command_(std::move(command)) {}
    // A job that was never closed did not run to its end.
    ~CommandPrinterChannel() override {
        abandon();
        if (messages_ >= 0) ::close(messages_);
    }
    ChannelKind kind() const override { return ChannelKind::Printer; }

    void write(std::string_view text) override {
        start();
        if (pipe_ < 0 || errorCode() != 0) return;
        if (const int error = WriteAll(pipe_, text, keepWaiting()); error == ECANCELED)
            failSaying(errorcode::DeviceTimeout, command_.name + " did not take the report in time.");
        else if (error == EPIPE)
            failOnClosedInput();
        else if (error != 0)
            failSaying(HostErrorCode(error), command_.name + " cannot take the report: " + HostErrorText(error) + ".");
    }
    // The end of input tells the spooler the job is complete; then its status counts.
    void close() override {
        closePipe();
        if (child_ <= 0) return;
        SpoolerStatus status;
        const SpoolerEnd end = WaitForEnd(child_, keepWaiting(), status);
        if (end == SpoolerEnd::GivenUp) {
            kill(-child_, SIGTERM);
            FinishStopping(child_);
            failSaying(errorcode::DeviceTimeout, command_.name + " did not end in time.");
        } else if (end == SpoolerEnd::Failed) {
            failOnStatus(status);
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
        // A spooler that stopped taking the job tends to say why on its way out.
        if (errorCode() != 0) explain(words());
    }

private:
    void closePipe() {
        if (pipe_ < 0) return;
        ::close(pipe_);
        pipe_ = -1;
    }

    // The spooler's own first line when it gave one, else the channel's; the advice below.
    std::string words() const {
        const std::string said = FirstMessageLine(messages_);
        std::string_view advice = advice_;
        if (command_.defaultSpooler && advice_ == command_.advice && NamesNoDefault(said))
            advice = DefaultPrinterAdvice;
        return (said.empty() ? ownWords_ : said) + "\n" + std::string(advice);
    }
    void failSaying(int code, std::string own, std::string_view advice) {
        if (errorCode() != 0) return;
        ownWords_ = std::move(own);
        advice_ = advice;
        fail(code, words());
    }
    void failSaying(int code, std::string own) { failSaying(code, std::move(own), command_.advice); }
    void failToStart(int error) {
        failSaying(errorcode::DeviceUnavailable, command_.name + " cannot be started: " + HostErrorText(error) + ".",
                   command_.startAdvice);
    }
    void failOnStatus(const SpoolerStatus& status) {
        if (!status.known) return failSaying(errorcode::DeviceFault, command_.name + " failed.");
        if (status.signalled)
            return failSaying(errorcode::DeviceFault,
                              command_.name + " was ended by signal " + std::to_string(status.number) + ".");
        if (status.number == 0)
            return failSaying(errorcode::DeviceFault, command_.name + " ended before taking the whole report.");
        // The shell's way of saying that the command it was given could not be run.
        const bool neverStarted = command_.shell && (status.number == 126 || status.number == 127);
        failSaying(neverStarted ? errorcode::DeviceUnavailable : errorcode::DeviceFault,
                   command_.name + " ended with exit status " + std::to_string(status.number) + ".",
                   neverStarted ? command_.startAdvice : command_.advice);
    }
    // The spooler closed its input before the job's end. One that did so on its way out
    // (it failed, or its command could not be run) is given the moment it needs to end,
    // so its status tells why; it stays unreaped for abandon().
    void failOnClosedInput() {
        SpoolerStatus status;
        if (EndsWithin(child_, StopGraceMs, &status) && status.known) return failOnStatus(status);
        failSaying(errorcode::DeviceFault, command_.name + " stopped taking the report.");
    }

    void start() {
        if (started_) return;
        started_ = true;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            const int error = errno;
            failSaying(HostErrorCode(error), command_.name + " cannot be started: " + HostErrorText(error) + ".",
                       command_.startAdvice);
            return;
        }
        // The spooler's output would land on the report screen; its standard error is
        // kept aside for the words of a failure.
        messages_ = OpenMessageFile();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (messages_ >= 0) posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
        else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
        for (std::string& word : command_.words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = -1;
        const int error = command_.searchPath
                              ? posix_spawnp(&child, command_.file.c_str(), &actions, &attributes, argv.data(), environ)
                              : posix_spawn(&child, command_.file.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(ends[0]);
        if (error != 0) {
            ::close(ends[1]);
            failToStart(error);
            return;
        }
        child_ = child;
        pipe_ = ends[1];
        // Only our end: a full pipe then waits in polls that can be given up.
        fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) | O_NONBLOCK);
    }

    SpoolerCommand command_;
    bool started_ = false;
    pid_t child_ = -1;
    int pipe_ = -1;
    int messages_ = -1;         // the spooler's standard error, or -1
    std::string ownWords_;      // the failure as the channel saw it
    std::string_view advice_;   // what to do about it
};

// A printer that is refused before anything is written: it takes nothing and keeps its
// failure.
class RefusedPrinterChannel final : public Channel {
public:
    RefusedPrinterChannel(int code, std::string reason) { fail(code, std::move(reason)); }
    ChannelKind kind() const override { return ChannelKind::Printer; }
    void write(std::string_view) override {}
};

bool FolderExists(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether the file begins with "#!": a script, which appending a report would damage.
bool StartsAsScript(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    char start[2] = {};
    ssize_t got = -1;
    while ((got = ::read(fd, start, sizeof start)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    return got == 2 && start[0] == '#' && start[1] == '!';
}

enum class PrinterRoute { AppendToPath, RunFile, RunByShell, RefuseScript };

// Whatever stands at the setting's path decides: a program is run, a script without its
// execute bit is refused, and anything else there (a device, a named pipe, a plain file,
// a folder that then fails to open) is appended to. Where nothing stands, a single word
// with a slash in an existing folder names a new file; everything else is a command text.
PrinterRoute RouteFor(const std::string& setting) {
    struct stat info {};
    if (stat(setting.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return PrinterRoute::AppendToPath;
        if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return PrinterRoute::RunFile;
        return StartsAsScript(setting) ? PrinterRoute::RefuseScript : PrinterRoute::AppendToPath;
    }
    const bool oneWord = setting.find_first_of(" \t") == std::string::npos;
    const bool newFile = oneWord && setting.find('/') != std::string::npos && FolderExists(setting);
    return newFile ? PrinterRoute::AppendToPath : PrinterRoute::RunByShell;
}

// Whether the printer's path names a file the run reads: appended to, it would be damaged.
bool NamesAKeptFile(const std::string& setting, const std::vector<std::string>& keep) {
    return std::any_of(keep.begin(), keep.end(), [&](const std::string& kept) { return NamesSameFile(setting, kept); });
}

}  // namespace

std::unique_ptr<Channel> OpenPrinter(const std::string& setting, KeepWaiting keepWaiting,
                                     const std::vector<std::string>& keep) {
    std::unique_ptr<Channel> printer;
    // A setting of blanks names nothing either.
    if (setting.find_first_not_of(" \t") == std::string::npos) {
        printer = std::make_unique<CommandPrinterChannel>(SpoolerCommand{.file = "lp",
                                                                         .words = {"lp"},
                                                                         .searchPath = true,
                                                                         .defaultSpooler = true,
                                                                         .name = "lp",
                                                                         .advice = PrintQueueAdvice,
                                                                         .startAdvice = MissingSpoolerAdvice});
    } else {
        switch (RouteFor(setting)) {
            case PrinterRoute::AppendToPath:
                if (NamesAKeptFile(setting, keep)) {
                    printer = std::make_unique<RefusedPrinterChannel>(
                        errorcode::FileAlreadyExists,
                        setting + " is a file this run reads (the dump, its cache or speech.dat).\n" +
                            "Set TELVARAN_PRINTER to a device, another file or a command.");
                    break;
                }
                // Appending, as paper would: earlier jobs stay in a file that stands in for it.
                printer = std::make_unique<FileChannel>(ChannelKind::Printer, setting, O_APPEND);
                break;
            case PrinterRoute::RunFile:
                printer = std::make_unique<CommandPrinterChannel>(SpoolerCommand{.file = setting,
                                                                                 .words = {setting},
                                                                                 .name = setting,
                                                                                 .advice = CommandAdvice,
                                                                                 .startAdvice = CommandAdvice});
                break;
            case PrinterRoute::RunByShell:
                // The whole text is one command, as a pager or editor setting is.
                printer = std::make_unique<CommandPrinterChannel>(SpoolerCommand{.file = "/bin/sh",
                                                                                 .words = {"sh", "-c", setting},
                                                                                 .shell = true,
                                                                                 .name = "The printer command",
                                                                                 .advice = CommandAdvice,
                                                                                 .startAdvice = CommandAdvice});
                break;
            case PrinterRoute::RefuseScript:
                printer = std::make_unique<RefusedPrinterChannel>(
                    errorcode::PermissionDenied, setting + " is a script without execute permission.\n" +
                                                     "Make it executable (chmod +x) to print through it.");
                break;
        }
    }
    printer->setKeepWaiting(std::move(keepWaiting));
    return printer;
}

}  // namespace telvaran
