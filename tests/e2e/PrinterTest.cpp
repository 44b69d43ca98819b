// Printing through a spooler command that is stuck, cancelled or interrupted: the program
// can always be ended or go back to the menu, and a job that did not run to its end is
// never queued.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"
#include "support/SpoolerScript.h"

namespace telvaran::testing {
namespace {

// A spooler that takes nothing and would print only much later.
constexpr const char* StuckSpooler = "noted; sleep 600; cat > JOB";
// A spooler that queues its job only once its input has ended.
constexpr const char* QueueAtEnd = "noted; cat > JOB.tmp && mv JOB.tmp JOB";

// The memory console with a termination signal that arrives once a condition holds, and
// an ESC that a poll finds once another holds; it counts the printing notices shown, and
// may hold the program at one of them until a condition holds.
class PrintingConsole : public RecordingConsole {
public:
    std::function<bool()> signalArrives;
    int signal = SIGTERM;
    std::function<bool()> escapeTyped;
    int notices = 0;
    int holdAtNotice = 0;
    std::function<bool()> holdUntil;

    int pendingSignal() const override {
        if (!arrived_ && signalArrives && signalArrives()) arrived_ = true;
        return arrived_ ? signal : RecordingConsole::pendingSignal();
    }
    std::optional<std::string> readKey(int timeoutMs) override {
        if (timeoutMs == 0 && escapeTyped && escapeTyped()) {
            escapeTyped = nullptr;
            return std::string(1, keys::Escape);
        }
        return RecordingConsole::readKey(timeoutMs);
    }
    void present() override {
        if (rowText(12).find("NOW PRINTING") == std::string::npos) return;
        if (++notices == holdAtNotice)
            while (!holdUntil()) usleep(1000);
    }

private:
    mutable bool arrived_ = false;
};

class PrinterTest : public ProgramTest {
protected:
    // A run of its own on a standard image, printing through a spooler script.
    int RunPrinting(PrintingConsole& screen, const std::string& spoolerBody) {
        App run(screen);
        run.settings = app.settings;
        run.settings.printer = WriteSpoolerScript(folder.string(), spoolerBody);
        run.settings.imagePreloaded = true;
        run.dump.image.SetRowCount(ConfigImage::StandardRows);
        run.dump.name = "E2PROM.HEX";
        return RunProgram(run);
    }
    bool SpoolerRuns() const { return SpoolerId(folder.string()) != 0; }
};

// A signal while the spooler takes nothing, during one report or a print-all run: the
// program leaves with 128 + the signal's number, and the spooler's group is stopped
// before it sees the end of its input.
TEST_F(PrinterTest, ASignalWhileTheSpoolerTakesNothingEndsTheProgramAndQueuesNoJob) {
    const struct {
        const char* keys;
        int signal;
    } cases[] = {{"eP", SIGTERM}, {"eP", SIGINT}, {"eP", SIGHUP}, {"pP", SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " with signal " + std::to_string(c.signal));
        std::filesystem::remove(folder / "PID");
        PrintingConsole screen;
        screen.pushKeys(c.keys);
        screen.signal = c.signal;
        screen.signalArrives = [this] { return SpoolerRuns(); };
        EXPECT_EQ(RunPrinting(screen, StuckSpooler), 128 + c.signal);
        ExpectSpoolerStopped(folder.string());
        EXPECT_FALSE(FileExists("JOB")) << "a job was queued";
    }
}

// ESC at the printing notice of a stuck job: the spooler is stopped, a screen says so,
// and after a key the menu returns.
TEST_F(PrinterTest, EscapeAtTheNoticeCancelsAStuckJob) {
    PrintingConsole screen;
    screen.pushKeys("eP");
    screen.pushKeys(" x");
    screen.escapeTyped = [this] { return SpoolerRuns(); };
    EXPECT_EQ(RunPrinting(screen, StuckSpooler), 0);
    EXPECT_EQ(screen.pendingKeys(), 0u);
    ExpectSpoolerStopped(folder.string());
    EXPECT_FALSE(FileExists("JOB"));

    ASSERT_EQ(screen.snapshots.size(), 4u);  // e, P, the cancelled screen's key, x
    const Snapshot& cancelled = screen.snapshots[2];
    EXPECT_EQ(cancelled.row(12), std::string(20, ' ') + "Printing cancelled: nothing was printed." + std::string(20, ' '));
    EXPECT_EQ(cancelled.row(14), std::string(33, ' ') + "Touch Any Key" + std::string(34, ' '));
    EXPECT_EQ(cancelled.at(12, 21).attr, app.scheme.BlinkColors());  // the run's scheme: colour, as here
    for (int row : {8, 10, 11, 13, 25}) EXPECT_EQ(cancelled.row(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(screen.snapshots[3].row(23).substr(0, 25), "      What is your choice");
}

// SIGTERM in the middle of a print-all run to a spooler that takes every byte: the
// report under way ends, the run stops, and the job is not queued.
TEST_F(PrinterTest, ASignalInAPrintAllRunLeavesNoPartialJob) {
    PrintingConsole screen;
    screen.pushKeys("pP");
    // The third page's notice: the job has begun, and the spooler has started.
    screen.holdAtNotice = 3;
    screen.holdUntil = [this] { return SpoolerRuns(); };
    screen.signalArrives = [&screen] { return screen.notices >= 3; };
    EXPECT_EQ(RunPrinting(screen, QueueAtEnd), 143);
    ExpectSpoolerStopped(folder.string());
    EXPECT_FALSE(FileExists("JOB")) << "a partial job was queued";
}

// A spooler that stops reading part way: the round fails with the code of a broken pipe,
// and the spooler is stopped rather than left to queue what it read.
TEST_F(PrinterTest, ASpoolerThatStopsReadingIsStoppedAndQueuesNoJob) {
    PrintingConsole screen;
    screen.pushKeys("pP");
    screen.pushKeys(" x");
    const char* stopsReading = "noted; head -c 1000 > JOB.tmp; exec <&-; sleep 600; mv JOB.tmp JOB";
    EXPECT_EQ(RunPrinting(screen, stopsReading), 0);
    EXPECT_EQ(screen.pendingKeys(), 0u);
    ExpectSpoolerStopped(folder.string());
    EXPECT_FALSE(FileExists("JOB")) << "the spooler was left to queue what it had";
    ASSERT_EQ(screen.snapshots.size(), 4u);  // p, P, the error screen's key, x
    EXPECT_EQ(screen.snapshots[2].row(12).substr(19, 19), "ERROR OCCURRED:  25");
}

// TELVARAN_PRINTER as a command text run by the shell (redirections, pipes, quoted
// arguments) or as a program: each prints report e as its report file has it.
TEST_F(PrinterTest, TheSettingRunsACommandTextOrAProgram) {
    PrintingConsole toFile;
    toFile.pushKeys("eFTIMERS\r");
    toFile.pushKeys("x");
    ASSERT_EQ(RunPrinting(toFile, QueueAtEnd), 0);
    const std::string pages = ReadFile((folder / "TIMERS.PRT").string());
    ASSERT_NE(pages.find("Timers"), std::string::npos);
    std::string upperCased = pages;
    for (char& ch : upperCased)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');

    const struct {
        std::string setting;
        const char* job;
        const std::string& expected;
    } cases[] = {
        {"cat > JOB", "JOB", pages},
        {"tr a-z A-Z > JOB", "JOB", upperCased},
        {"tr a-z A-Z | cat > 'the job'", "the job", upperCased},
        {WriteSpoolerScript(folder.string(), "cat > 'JOB.tmp' && mv JOB.tmp JOB"), "JOB", pages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::filesystem::remove(folder / c.job);
        PrintingConsole screen;
        screen.pushKeys("eP");
        screen.pushKeys("x");
        App run(screen);
        run.settings = app.settings;
        run.settings.printer = c.setting;
        run.settings.imagePreloaded = true;
        run.dump.image.SetRowCount(ConfigImage::StandardRows);
        run.dump.name = "E2PROM.HEX";
        EXPECT_EQ(RunProgram(run), 0);
        EXPECT_EQ(screen.pendingKeys(), 0u);
        EXPECT_TRUE(ReadFile((folder / c.job).string()) == c.expected) << "the printed job differs";
        for (const Snapshot& shot : screen.snapshots) EXPECT_EQ(shot.row(12).find("ERROR OCCURRED"), std::string::npos);
    }
}

// A print-all run that is left alone is one whole job: the same pages as a report file.
TEST_F(PrinterTest, APrintAllRunIsOneWholeJob) {
    PrintingConsole screen;
    screen.pushKeys("pFALL\r");
    screen.pushKeys("pP");
    screen.pushKeys("x");
    EXPECT_EQ(RunPrinting(screen, QueueAtEnd), 0);
    EXPECT_EQ(screen.pendingKeys(), 0u);
    const std::string pages = ReadFile((folder / "ALL.PRT").string());
    // More than a pipe holds, so the job also went through waits on a full pipe.
    ASSERT_GT(pages.size(), 128u * 1024);
    EXPECT_TRUE(ReadFile((folder / "JOB").string()) == pages) << "the printed job differs from the report file";
    for (const Snapshot& shot : screen.snapshots)
        EXPECT_EQ(shot.row(12).find("ERROR OCCURRED"), std::string::npos);
}

}  // namespace
}  // namespace telvaran::testing
