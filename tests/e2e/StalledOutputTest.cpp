// Outputs that take nothing: a named pipe whose reader never reads, or that has no reader
// at all, as --output, as the printer and as a report file, and standard output that
// nobody reads. ESC at the printing notice and each termination signal end the wait; the
// test holds the pipe and sends the signal once the program sleeps on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/Modes.h"
#include "e2e/ProgramFixture.h"
#include "platform/ChannelIo.h"
#include "platform/TerminationSignal.h"
#include "shell/Program.h"
#include "support/ChildReaper.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/Stall.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

std::string Standard() { return BuildPath("samples/standard/E2PROM.HEX"); }

// --report p --output PIPE, in process: the run waits on the pipe (in its open without a
// reader, in a write with one) until the signal, then ends with 128 + its number.
TEST(StalledOutput, ASignalEndsAReportRunWaitingOnANamedPipe) {
    const TerminationSignalScope strays;  // a stray signal is noted, never the end of the tests
    for (const bool withReader : {true, false}) {
        for (const int signal : Signals) {
            SCOPED_TRACE(std::string(withReader ? "a reader that never reads" : "no reader") + ", signal " +
                         std::to_string(signal));
            ScratchFolder folder;
            HeldPipe pipe(folder.File("PIPE"), withReader);
            CommandLine command = ParseCommandLine({"--report", "p", "--output", pipe.path, Standard()});
            command.executablePath = BuildPath("telvaran");
            std::ostringstream out, err;
            int status = -1;
            bool stalled = false, unstuck = false;
            {
                StallWatcher watcher(signal, [&] { return !withReader || pipe.held() > 0; }, [&] { pipe.drain(); });
                status = RunReports(command, out, err);
                stalled = watcher.stalled();
                unstuck = watcher.unstuck();
            }
            EXPECT_TRUE(stalled) << "the run never waited on the pipe";
            EXPECT_FALSE(unstuck) << "the signal did not end the wait";
            EXPECT_EQ(status, 128 + signal);
            EXPECT_EQ(err.str(), "");
            EXPECT_TRUE(fs::is_fifo(pipe.path)) << "the pipe was replaced";
        }
    }
}

// --textconv writing into a pipe that takes nothing, through standard output's own
// buffer: a signal ends it as it ends every other mode, with 128 + its number and not a
// word, whether the wait came in the reports of a sound dump or after the faults of a
// damaged one.
TEST(StalledOutput, ASignalEndsATextConversionWaitingOnAPipe) {
    const TerminationSignalScope strays;  // a stray signal is noted, never the end of the tests
    ScratchFolder dumps;
    std::string damaged = ReadFile(Standard());
    damaged[damaged.find("\r\n") - 1] ^= 1;  // the first record's checksum
    WriteText(dumps.File("DAMAGED.HEX"), damaged);
    for (const std::string& dump : {Standard(), dumps.File("DAMAGED.HEX")}) {
        for (const int signal : Signals) {
            SCOPED_TRACE(dump + ", signal " + std::to_string(signal));
            ScratchFolder folder;
            HeldPipe pipe(folder.File("PIPE"), true);
            const int writer = ::open(pipe.path.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            DescriptorOutput descriptor(writer);
            std::ostream out(&descriptor);
            CommandLine command = ParseCommandLine({"--textconv", dump});
            command.executablePath = BuildPath("telvaran");
            std::ostringstream err;
            int status = -1;
            bool stalled = false, unstuck = false;
            {
                StallWatcher watcher(signal, [&] { return pipe.held() > 0; }, [&] { pipe.drain(); });
                status = RunCommandLine(command, out, err);
                stalled = watcher.stalled();
                unstuck = watcher.unstuck();
            }
            ::close(writer);
            EXPECT_TRUE(stalled) << "the conversion never waited on the pipe";
            EXPECT_FALSE(unstuck) << "the signal did not end the wait";
            EXPECT_EQ(status, 128 + signal);
            EXPECT_EQ(err.str(), "");
        }
    }
}

// The program with a named pipe as its printer, print-all: ESC at the printing notice or
// a termination signal ends the wait, in the open of a pipe without a reader or in a
// write to one whose reader never reads.
class StalledPrinterTest : public ProgramTest {
protected:
    StalledPrinterTest() { PreloadImage(ConfigImage::StandardRows); }

    // The console of the terminal: a termination signal shows as it arrives, and ESC is
    // typed once the program was seen stalled.
    class StallConsole : public RecordingConsole {
    public:
        const StallWatcher* watcher = nullptr;
        bool escape = false;
        int pendingSignal() const override {
            if (const int signal = PendingTerminationSignal()) return signal;
            return RecordingConsole::pendingSignal();
        }
        std::optional<std::string> readKey(int timeoutMs) override {
            if (timeoutMs == 0 && escape && watcher && watcher->stalled()) {
                escape = false;
                return std::string(1, keys::Escape);
            }
            return RecordingConsole::readKey(timeoutMs);
        }
    };

    struct Outcome {
        int status;
        bool stalled;
        bool unstuck;
        std::string cancelled;  // row 12 of the screen after the round, trimmed
    };
    // keys pick the round; signal 0: ESC instead, then a key and x.
    Outcome RunStalled(const std::string& keys, HeldPipe& pipe, bool withReader, int signal) {
        StallConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.settings.printer = pipe.path;
        run.dump = app.dump;
        screen.pushKeys(keys);
        if (signal == 0) {
            screen.escape = true;
            screen.pushKeys(" x");
        }
        const TerminationSignalScope signals;
        StallWatcher watcher(signal, [&] { return !withReader || pipe.held() > 0; }, [&] { pipe.drain(); });
        screen.watcher = &watcher;
        const int status = RunProgram(run);
        const Snapshot* notice = screen.showing("cancelled", 12);
        std::string row = notice ? notice->row(12) : "";
        row.erase(0, row.find_first_not_of(' '));
        row.erase(row.find_last_not_of(' ') + 1);
        return {status, watcher.stalled(), watcher.unstuck(), row};
    }
};

TEST_F(StalledPrinterTest, EscapeOrASignalEndsAPrintAllRunWaitingOnANamedPipe) {
    for (const bool withReader : {true, false}) {
        for (const int signal : {0, SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(withReader ? "a reader that never reads" : "no reader") +
                         (signal ? ", signal " + std::to_string(signal) : ", ESC"));
            fs::remove(folder / "PIPE");
            HeldPipe pipe((folder / "PIPE").string(), withReader);
            const Outcome outcome = RunStalled("pP", pipe, withReader, signal);
            EXPECT_TRUE(outcome.stalled) << "the program never waited on the pipe";
            EXPECT_FALSE(outcome.unstuck) << "neither ESC nor the signal ended the wait";
            EXPECT_EQ(outcome.status, signal == 0 ? 0 : 128 + signal);
            if (signal == 0) {
                // What the pipe took stays in it; without a reader nothing went.
                EXPECT_EQ(outcome.cancelled, withReader ? "Printing cancelled: part of the report was sent."
                                                        : "Printing cancelled: nothing was printed.");
            }
        }
    }
}

// A report file that is a named pipe whose reader never reads, or that has no reader yet:
// ESC gives the round up too, and says the file did not get the whole report.
TEST_F(StalledPrinterTest, EscapeEndsAReportFileRoundWaitingOnANamedPipe) {
    for (const bool withReader : {true, false}) {
        SCOPED_TRACE(withReader ? "a reader that never reads" : "no reader");
        fs::remove(folder / "PIPE.PRT");
        HeldPipe pipe((folder / "PIPE.PRT").string(), withReader);
        const Outcome outcome = RunStalled("pFPIPE\r", pipe, withReader, 0);
        EXPECT_TRUE(outcome.stalled);
        EXPECT_FALSE(outcome.unstuck) << "ESC did not end the wait";
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.cancelled, "Writing cancelled: PIPE.PRT did not get the whole report.");
    }
}

// The built program with standard output a pipe nobody reads: SIGTERM while it is blocked
// in a write to it ends it with 143 and not a word on standard error. The write must be
// one that a signal interrupts: restarted after the handler, it would wait for ever.
TEST(StalledOutput, TheProgramBlockedWritingStandardOutputEndsWith143OnSigterm) {
    int output[2], errors[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    ::fcntl(output[0], F_SETPIPE_SZ, 4096);
    const std::string binary = BuildPath("telvaran");
    const std::string sample = Standard();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(errors[1], STDERR_FILENO);
        ::execl(binary.c_str(), "telvaran", "--report", "p", sample.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(errors[1]);
    // A failed assertion leaves no program behind.
    ChildReaper reaper{child};

    // Blocked in a write to descriptor 1: the pipe is full and nobody reads it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // hang guard only
    BlockedCall call;
    while ((call = BlockedCallOf(child)).number != SYS_write || call.firstArgument != STDOUT_FILENO) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the program never blocked writing standard output";
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program ended before it blocked";
        ::usleep(1000);
    }
    ASSERT_EQ(::kill(child, SIGTERM), 0);

    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        ::usleep(1000);
    ASSERT_EQ(ended, child) << "the program still waits in its write after SIGTERM";
    reaper.reaped = true;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal it should have caught";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(said, "");
    ::close(output[0]);
    ::close(errors[0]);
}

}  // namespace
}  // namespace telvaran::testing
