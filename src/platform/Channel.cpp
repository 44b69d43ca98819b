#include "platform/Channel.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/Console.h"
#include "platform/HostError.h"

extern char** environ;

namespace telvaran {

void ScreenChannel::write(std::string_view text) { console_.write(text); }

namespace {

// A failure while creating a file: a missing folder is "path not found", not the
// "file not found" that elsewhere counts as harmless.
int CreateErrorCode(int errnoValue) {
    return errnoValue == ENOENT ? errorcode::PathNotFound : HostErrorCode(errnoValue);
}

// Writes all of text to fd; returns 0 or the errno of the failed write. SIGPIPE stays
// blocked during the write so a spooler that went away gives EPIPE instead of ending
// the program; a SIGPIPE raised here is taken back before the mask is restored.
int WriteAll(int fd, std::string_view text) {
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
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }

    if (error == EPIPE && !wasPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

// A report file, or a printer reached as a device or file path.
class FileChannel final : public Channel {
public:
    FileChannel(ChannelKind kind, std::string path, int flags) : kind_(kind), path_(std::move(path)), flags_(flags) {}
    ~FileChannel() override { close(); }
    ChannelKind kind() const override { return kind_; }

    // Opens now; the printer opens at its first write instead, so a round that prints
    // nothing never touches the device.
    void open() {
        if (fd_ >= 0 || errorCode() != 0) return;
        fd_ = ::open(path_.c_str(), flags_ | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) fail(CreateErrorCode(errno));
    }
    void write(std::string_view text) override {
        open();
        if (fd_ < 0 || errorCode() != 0) return;
        if (const int error = WriteAll(fd_, text); error != 0) fail(HostErrorCode(error));
    }
    void close() override {
        if (fd_ < 0) return;
        if (::close(fd_) != 0 && errno != EINTR) fail(HostErrorCode(errno));
        fd_ = -1;
    }

private:
    ChannelKind kind_;
    std::string path_;
    int flags_;
    int fd_ = -1;
};

// A print job: the text goes down a pipe to a spooler command started without a shell.
class CommandPrinterChannel final : public Channel {
public:
    explicit CommandPrinterChannel(std::vector<std::string> command) : command_(std::move(command)) {}
    ~CommandPrinterChannel() override { close(); }
    ChannelKind kind() const override { return ChannelKind::Printer; }

    void write(std::string_view text) override {
        start();
        if (pipe_ < 0 || errorCode() != 0) return;
        if (const int error = WriteAll(pipe_, text); error != 0) fail(HostErrorCode(error));
    }
    void close() override {
        if (pipe_ >= 0) {
            ::close(pipe_);
            pipe_ = -1;
        }
        if (child_ <= 0) return;
        int status = 0;
        pid_t ended;
        while ((ended = waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
        }
        child_ = -1;
        if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(errorcode::DeviceFault);
    }

private:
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
        // The child starts with default SIGPIPE handling whatever the program set.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, noMask;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigemptyset(&noMask);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &noMask);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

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

std::unique_ptr<Channel> OpenReportFile(const std::string& path) {
    auto file = std::make_unique<FileChannel>(ChannelKind::File, path, O_TRUNC);
    file->open();
    return file;
}

std::unique_ptr<Channel> OpenPrinter(const std::string& setting) {
    if (!setting.empty() && NamesPath(setting))
        // Appending, as paper would: earlier jobs stay in a file that stands in for it.
        return std::make_unique<FileChannel>(ChannelKind::Printer, setting, O_APPEND);
    std::vector<std::string> command = SplitOnBlanks(setting);
    if (command.empty()) command = {"lp"};
    return std::make_unique<CommandPrinterChannel>(std::move(command));
}

}  // namespace telvaran
