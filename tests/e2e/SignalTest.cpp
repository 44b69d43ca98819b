// Termination signals while a dump is converted and its cache written: in the program on
// the memory console, in the command line's --convert, and in the built program itself.
// Each time the old cache stays byte for byte, no temporary file is left, and the status
// is 128 + the signal number.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Modes.h"
#include "e2e/ProgramFixture.h"
#include "platform/TerminationSignal.h"
#include "shell/Program.h"
#include "support/ChildReaper.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

constexpr unsigned Seed = 613;

// Random bytes show no useful difference: only whether the cache is the old one.
void ExpectTheOldCache(const fs::path& cache, const std::string& old) {
    const std::string now = ReadFile(cache.string());
    EXPECT_TRUE(now == old) << "the old cache " << cache.filename() << " changed (" << now.size() << " bytes now)";
}

// A cache being written there by the process, named or not yet.
bool TemporaryCacheIn(const fs::path& folder, pid_t process = ::getpid()) {
    return !FilesBeingWritten(folder, ".telvaran-cache-", process).empty();
}

// Bytes this process has read from files so far.
long BytesRead() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        long value = 0;
        io >> value;
        if (key == "rchar:") return value;
    }
    return -1;
}

// The screen at every present(); SIGTERM is pending from the signalAt-th present on
// (counted from 1; 0: never).
class SignalAtPresentConsole : public MemoryConsole {
public:
    explicit SignalAtPresentConsole(size_t signalAt) : signalAt_(signalAt) {}
    void present() override { screens.push_back(screenText()); }
    int pendingSignal() const override {
        if (signalAt_ > 0 && screens.size() >= signalAt_) return SIGTERM;
        return MemoryConsole::pendingSignal();
    }
    std::vector<std::string> screens;

private:
    size_t signalAt_;
};

std::string Row(const std::string& screen, int row) { return SplitLines(screen)[static_cast<size_t>(row - 1)]; }

// Full blocks on a progress bar row: its 71 cells stand in columns 6-76.
int FilledCells(const std::string& screen, int row) {
    const std::string cells = Row(screen, row).substr(5, 71);
    return static_cast<int>(std::count(cells.begin(), cells.end(), '\xDB'));
}

constexpr int ConversionBar = 7, CacheBar = 19;

struct SignalDuringLoadTest : ProgramTest {
    SignalDuringLoadTest() {
        WriteText(folder / "BIG.HEX", NumberedDump(100000));
        dumpBytes = static_cast<long>(fs::file_size(folder / "BIG.HEX"));
    }
    struct Outcome {
        int status;
        std::vector<std::string> screens;
        long bytesRead;
    };
    // The dialogue takes BIG.HEX, over an old BIG.DAT of random bytes; x at the menu.
    Outcome Load(size_t signalAt) {
        WriteText(folder / "BIG.DAT", oldCache);
        SignalAtPresentConsole screen(signalAt);
        App run(screen);
        run.settings = app.settings;
        screen.pushKeys("BIG.HEX\r");
        screen.pushKeys("x");
        const long before = BytesRead();
        const int status = RunProgram(run);
        return {status, screen.screens, BytesRead() - before};
    }
    // The first present (counted from 1) whose screen passes the test.
    static size_t FirstPresent(const std::vector<std::string>& screens, bool (*shows)(const std::string&)) {
        for (size_t i = 0; i < screens.size(); ++i)
            if (shows(screens[i])) return i + 1;
        return 0;
    }
    const std::string oldCache = RandomBytes(32768, Seed);
    long dumpBytes = 0;
};

// The counting pass makes no screen updates of its own: the signal comes with the
// present that shows the empty bar just before it. The counting pass then stops short
// (fewer bytes read than the dump holds), so no bar cell is ever filled.
bool ShowsTheEmptyConversionBar(const std::string& screen) {
    return Row(screen, 3).find("Processing file...") != std::string::npos && Row(screen, 6).find('\xDA') == 4;
}
bool ShowsTheConversionHalfDone(const std::string& screen) {
    return FilledCells(screen, ConversionBar) == 35 && Row(screen, 15).find("Writing Data File") == std::string::npos;
}
bool ShowsTheCacheWriteHalfDone(const std::string& screen) {
    return Row(screen, 15).find("Writing Data File: BIG.DAT") != std::string::npos && FilledCells(screen, CacheBar) == 35;
}

TEST_F(SignalDuringLoadTest, SigtermInTheCountingPassTheConversionOrTheCacheWriteKeepsTheOldCache) {
    ASSERT_GE(BytesRead(), 0) << "no /proc/self/io";
    // A first run without a signal finds the presents of each phase.
    const Outcome whole = Load(0);
    ASSERT_EQ(whole.status, 0);
    ASSERT_EQ(fs::file_size(folder / "BIG.DAT"), 32768u) << "the run without a signal writes its cache";
    const struct {
        const char* phase;
        bool (*shows)(const std::string&);
        int conversionCells, cacheCells;  // on the screen when the signal came
        long fewestBytes, mostBytes;      // read in the whole run
    } phases[] = {
        {"the counting pass", ShowsTheEmptyConversionBar, 0, -1, 0, dumpBytes / 2},
        {"the conversion", ShowsTheConversionHalfDone, 35, -1, dumpBytes, 2 * dumpBytes},
        {"the cache write", ShowsTheCacheWriteHalfDone, 70, 35, 2 * dumpBytes, 3 * dumpBytes},
    };
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.phase);
        const size_t signalAt = FirstPresent(whole.screens, phase.shows);
        ASSERT_GT(signalAt, 0u) << "no present of this phase";
        const Outcome cut = Load(signalAt);
        EXPECT_EQ(cut.status, 128 + SIGTERM);
        ExpectTheOldCache(folder / "BIG.DAT", oldCache);
        EXPECT_FALSE(TemporaryCacheIn(folder)) << "a temporary cache is left";
        // The same road up to the signal, where the phase stood as the first run showed it...
        ASSERT_GE(cut.screens.size(), signalAt);
        const std::string& shown = cut.screens[signalAt - 1];
        EXPECT_EQ(shown, whole.screens[signalAt - 1]);
        EXPECT_EQ(FilledCells(shown, ConversionBar), phase.conversionCells);
        if (phase.cacheCells >= 0) EXPECT_EQ(FilledCells(shown, CacheBar), phase.cacheCells);
        else EXPECT_EQ(Row(shown, 15).find("Writing Data File"), std::string::npos);
        // ...then nothing but the cleared screen of the end: the work stopped at once.
        ASSERT_EQ(cut.screens.size(), signalAt + 1);
        EXPECT_EQ(cut.screens.back().find_first_not_of(" \n"), std::string::npos);
        EXPECT_GE(cut.bytesRead, phase.fewestBytes);
        EXPECT_LT(cut.bytesRead, phase.mostBytes);
    }
}

// On a raw terminal Ctrl-C arrives as a key, and no key is read during a load: typed
// while the dump is converted, it ends the load at once as SIGINT does, with 130, the old
// cache kept and the dump not even read to its end.
TEST_F(SignalDuringLoadTest, CtrlCTypedDuringTheLoadEndsItAsSigintDoes) {
    WriteText(folder / "BIG.DAT", oldCache);
    MemoryConsole screen;
    App run(screen);
    run.settings = app.settings;
    screen.pushKeys("BIG.HEX\r");
    screen.pushPollKey("\x03");
    screen.pushKeys("x");
    const long before = BytesRead();
    EXPECT_EQ(RunProgram(run), 128 + SIGINT);
    EXPECT_LT(BytesRead() - before, dumpBytes);
    ExpectTheOldCache(folder / "BIG.DAT", oldCache);
    EXPECT_FALSE(TemporaryCacheIn(folder)) << "a temporary cache is left";
}

struct ConvertSignalTest : ProgramTest {
    ConvertSignalTest() {
        WriteText(folder / "BIG.HEX", NumberedDump(512));
        WriteText(folder / "BIG.DAT", oldCache);
    }
    const std::string oldCache = RandomBytes(24576, Seed);
};

// The signal arrives at the first look (while the dump is read) or once the temporary
// cache file exists (while the cache is written).
TEST_F(ConvertSignalTest, ASignalStopsTheReadingOrTheWriteAndKeepsTheOldCache) {
    const struct {
        int signal;
        bool inTheWrite;
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}, {SIGQUIT, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + (c.inTheWrite ? " in the write" : " in the reading"));
        bool arrived = false;
        const SignalPoll pendingSignal = [&] {
            arrived = arrived || !c.inTheWrite || TemporaryCacheIn(folder);
            return arrived ? c.signal : 0;
        };
        std::ostringstream err;
        EXPECT_EQ(ConvertDump("BIG.HEX", err, pendingSignal), 128 + c.signal);
        EXPECT_TRUE(arrived);
        EXPECT_EQ(err.str(), "");
        ExpectTheOldCache(folder / "BIG.DAT", oldCache);
        EXPECT_FALSE(TemporaryCacheIn(folder)) << "a temporary cache is left";
    }
    std::ostringstream err;
    EXPECT_EQ(ConvertDump("BIG.HEX", err, [] { return 0; }), 0) << err.str();
    EXPECT_EQ(fs::file_size(folder / "BIG.DAT"), 32768u);
    EXPECT_FALSE(ReadFile((folder / "BIG.DAT").string()) == oldCache) << "the cache was not written";
}

// The built program's --convert, stopped at every system call it makes (ptrace): once
// the temporary cache file exists it gets a real SIGTERM and goes on by itself.
TEST_F(ConvertSignalTest, TheProgramInterruptedInItsCacheWriteEndsWith143) {
    const std::string binary = BuildPath("telvaran");
    ASSERT_TRUE(fs::exists(binary));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
        ::execl(binary.c_str(), "telvaran", "--convert", "BIG.HEX", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A failed assertion leaves no stopped program behind.
    ChildReaper reaper{child};
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    reaper.reaped = !WIFSTOPPED(status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) GTEST_SKIP() << "ptrace is not permitted here";
    ASSERT_TRUE(WIFSTOPPED(status)) << "the program stops at its start";
    ASSERT_EQ(::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL), 0);

    bool sent = false, detached = false;
    int deliver = 0;
    while (!detached) {
        ASSERT_EQ(::ptrace(PTRACE_SYSCALL, child, nullptr, deliver), 0);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!WIFSTOPPED(status)) {  // it ended on its own
            reaper.reaped = true;
            break;
        }
        deliver = 0;
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {  // at a system call
            if (!sent && TemporaryCacheIn(folder, child)) {
                ASSERT_EQ(::kill(child, SIGTERM), 0);
                sent = true;
            }
        } else if (sent && stop == SIGTERM) {
            ASSERT_EQ(::ptrace(PTRACE_DETACH, child, nullptr, SIGTERM), 0);
            detached = true;
        } else {
            deliver = stop;  // a signal of its own, passed on
        }
    }
    if (detached) {
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    reaper.reaped = true;
    EXPECT_TRUE(sent) << "the temporary cache file never appeared";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal it should have caught";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    ExpectTheOldCache(folder / "BIG.DAT", oldCache);
    EXPECT_FALSE(TemporaryCacheIn(folder)) << "a temporary cache is left";
}

TEST(TerminationSignal, IsNotedUntilReleasedAndAnIgnoredSignalStaysIgnored) {
    struct sigaction hangUp {};
    ::sigaction(SIGHUP, nullptr, &hangUp);
    ::signal(SIGHUP, SIG_IGN);
    struct sigaction quitBefore {};
    ::sigaction(SIGQUIT, nullptr, &quitBefore);

    CatchTerminationSignals();
    EXPECT_EQ(PendingTerminationSignal(), 0);
    for (int signal : {SIGQUIT, SIGTERM, SIGINT}) {
        ::raise(signal);
        EXPECT_EQ(PendingTerminationSignal(), signal) << "the process goes on and the signal is noted";
    }
    ::raise(SIGHUP);
    EXPECT_EQ(PendingTerminationSignal(), SIGINT) << "SIGHUP was ignored before and stays ignored";
    ReleaseTerminationSignals();

    struct sigaction quitAfter {}, hangUpAfter {};
    ::sigaction(SIGQUIT, nullptr, &quitAfter);
    ::sigaction(SIGHUP, nullptr, &hangUpAfter);
    EXPECT_EQ(quitAfter.sa_handler, quitBefore.sa_handler);
    EXPECT_EQ(hangUpAfter.sa_handler, SIG_IGN);
    ::sigaction(SIGHUP, &hangUp, nullptr);

    CatchTerminationSignals();
    EXPECT_EQ(PendingTerminationSignal(), 0) << "a new catch starts without a signal";
    ReleaseTerminationSignals();
}

// The channels' waits ask the flag whether or not the signals are caught: a signal noted
// before the release must not end a wait after it.
TEST(TerminationSignal, ReleasingTheHandlersClearsTheFlag) {
    for (const int signal : {SIGTERM, SIGINT}) {
        CatchTerminationSignals();
        ::raise(signal);
        ASSERT_EQ(PendingTerminationSignal(), signal);
        ReleaseTerminationSignals();
        EXPECT_EQ(PendingTerminationSignal(), 0) << "signal " << signal;
    }
    {
        const TerminationSignalScope scope;
        NoteTerminationSignal(SIGINT);  // Ctrl-C read as a key
    }
    EXPECT_EQ(PendingTerminationSignal(), 0) << "after the scope";
}

}  // namespace
}  // namespace telvaran::testing
