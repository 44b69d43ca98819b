// Standard output a pipe whose reader went away, as `telvaran ... | head` leaves it: the
// built program ends by SIGPIPE in every mode and says nothing, whatever SIGPIPE's
// disposition it was started with; git's external diff ends with 0 instead, since git
// takes any other end for a crash of its driver. The pipe's reader is closed before the
// program starts, or once it has read the first line: no wait on a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "platform/ChannelIo.h"
#include "support/ChildReaper.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"

namespace telvaran::testing {
namespace {

struct Ending {
    bool bySignal = false;
    int number = -1;  // the signal, or the exit status
    std::string said;  // standard error
};

std::string ReadAllOf(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    return text;
}

// Runs the built program with standard output a pipe whose reader is closed at once, or
// after the first line when readFirstLine; SIGPIPE ignored at its start when asked.
Ending RunIntoClosedPipe(const std::vector<std::string>& arguments, bool readFirstLine, bool pipeIgnored) {
    int output[2], errors[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) return {};
    // Gone at once: closed before the program exists, so that no write can go first.
    if (!readFirstLine) ::close(output[0]);
    const std::string binary = BuildPath("telvaran");
    std::vector<char*> argv{const_cast<char*>("telvaran")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(errors[1], STDERR_FILENO);
        ::signal(SIGPIPE, pipeIgnored ? SIG_IGN : SIG_DFL);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ChildReaper reaper{child};
    ::close(output[1]);
    ::close(errors[1]);
    if (readFirstLine) {
        for (char character = 0; character != '\n' && ::read(output[0], &character, 1) == 1;) {
        }
        ::close(output[0]);
    }
    Ending ending;
    ending.said = ReadAllOf(errors[0]);
    ::close(errors[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ending;
    reaper.reaped = true;
    ending.bySignal = WIFSIGNALED(status);
    ending.number = ending.bySignal ? WTERMSIG(status) : WEXITSTATUS(status);
    return ending;
}

TEST(ClosedPipe, EveryModeEndsBySigpipeAndSaysNothing) {
    ScratchFolder folder;
    const std::string sample = Sample("standard");
    const std::string changed = folder.File("CHANGED.HEX");
    WriteText(changed, DumpWithBytes(ReadFile(sample), 0x034D, {0x30, 0x2A}));  // Initial ID 300 s
    struct Run {
        std::vector<std::string> arguments;
        bool longText;  // more than a pipe holds: a reader gone after one line refuses the rest
    };
    const Run runs[] = {
        {{"--help"}, false},
        {{"--version"}, false},
        {{"--schema"}, false},
        {{"--git-setup"}, false},
        {{"--report", "p", sample}, true},
        {{"--report", "p", "--plain", sample}, true},
        {{"--report", "p", "--format=jsonl", sample}, true},
        {{"--report", "p", "--format=csv", sample}, true},
        {{"--report", "p", "--format=html", sample}, true},
        {{"--report", "p", "--output=/dev/stdout", sample}, true},
        {{"--find", "id", sample}, false},
        {{"--check", sample}, false},
        {{"--diff", sample, changed}, false},
        {{"--diff", "--format=summary", sample, changed}, false},
        {{"--compare", sample, changed}, false},
        {{"--textconv", sample}, true},
    };
    for (const Run& run : runs) {
        for (const bool pipeIgnored : {false, true}) {
            for (const bool readFirstLine : {false, true}) {
                if (readFirstLine && !run.longText) continue;
                std::string shown;
                for (const std::string& argument : run.arguments) shown += argument + " ";
                SCOPED_TRACE(shown + (pipeIgnored ? "started with SIGPIPE ignored, " : "") +
                             (readFirstLine ? "the reader gone after one line" : "the reader gone at once"));
                const Ending ending = RunIntoClosedPipe(run.arguments, readFirstLine, pipeIgnored);
                EXPECT_TRUE(ending.bySignal) << "ended with status " << ending.number;
                EXPECT_EQ(ending.number, SIGPIPE);
                EXPECT_EQ(ending.said, "");
            }
        }
    }
}

// git's external diff: git says "external diff died" of any end but status 0, and meets
// the closed pipe itself at its next write.
TEST(ClosedPipe, TheGitDiffDriverEndsWithZeroAndSaysNothing) {
    const std::string sample = Sample("standard");
    // An added dump: every setting, far more than a pipe holds.
    const std::vector<std::string> added = {"--git-diff", "east/E2PROM.HEX", "/dev/null", ".", ".", sample, "1111111", "100644"};
    for (const bool readFirstLine : {false, true}) {
        SCOPED_TRACE(readFirstLine ? "the reader gone after one line" : "the reader gone at once");
        const Ending ending = RunIntoClosedPipe(added, readFirstLine, false);
        EXPECT_FALSE(ending.bySignal) << "ended by signal " << ending.number;
        EXPECT_EQ(ending.number, 0);
        EXPECT_EQ(ending.said, "");
    }
    // In process: standard output over the descriptor, as main has it for the driver.
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ::close(output[0]);
    DescriptorOutput descriptor(output[1], ClosedPipe::Fails);
    std::ostream out(&descriptor);
    CommandLine command = ParseCommandLine(added);
    command.executablePath = BuildPath("telvaran");
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine(command, out, err), 0);
    EXPECT_EQ(err.str(), "");
    ::close(output[1]);
}

}  // namespace
}  // namespace telvaran::testing
