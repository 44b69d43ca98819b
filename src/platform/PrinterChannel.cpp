#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/Channel.h"
#include "platform/ChannelIo.h"
#include "platform/FileChannel.h"
#include "platform/HostError.h"

extern char** environ;

namespace telvaran {

namespace {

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

std::unique_ptr<Channel> OpenPrinter(const std::string& setting) {
    if (!setting.empty() && NamesPath(setting))
        // Appending, as paper would: earlier jobs stay in a file that stands in for it.
        return std::make_unique<FileChannel>(ChannelKind::Printer, setting, O_APPEND);
    std::vector<std::string> command = SplitOnBlanks(setting);
    if (command.empty()) command = {"lp"};
    return std::make_unique<CommandPrinterChannel>(std::move(command));
}

}  // namespace telvaran
