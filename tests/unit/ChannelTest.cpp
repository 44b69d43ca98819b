#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "platform/ChannelIo.h"
#include "platform/HostError.h"
#include "support/Files.h"
#include "support/PageWriter.h"
#include "support/SpoolerScript.h"

namespace telvaran {
namespace {

using testing::AwaitSpoolerId;
using testing::ExpectSpoolerStopped;
using testing::ReadFile;
using testing::SpoolerId;
using testing::WriteSpoolerScript;

class ChannelTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return scratch_.File(name); }

    testing::ScratchFolder scratch_;
    const std::string folder_ = scratch_.path.string();
};

// A short two-page report through the writer, as the menu would run it.
void PrintSample(Channel& channel) {
    testing::PageWriter h;
    h.writer.StartOutput(channel, "E2PROM.HEX");
    h.writer.BeginReport("Timers", 1, 17, 0);
    for (int line = 1; line <= 60; ++line) h.writer.EmitLine("timer " + std::to_string(line));
    h.writer.EndReport();
    EXPECT_EQ(h.writer.FailureCode(), 0);
    channel.close();
}

TEST_F(ChannelTest, ReportFileReplacesAnOldFileAndKeepsBytesAsWritten) {
    std::ofstream(Path("A.PRT")) << std::string(500, 'o');
    auto file = OpenReportFile(Path("A.PRT"));
    EXPECT_EQ(file->kind(), ChannelKind::File);
    file->write("one\n");
    file->write("two\f");
    file->close();
    EXPECT_EQ(file->errorCode(), 0);
    EXPECT_EQ(ReadFile(Path("A.PRT")), "one\ntwo\f");
}

TEST_F(ChannelTest, PrinterSetToAFileWritesTheSamePagesAsAReportFile) {
    auto file = OpenReportFile(Path("T.PRT"));
    PrintSample(*file);
    auto printer = OpenPrinter(Path("printer.out"));
    EXPECT_EQ(printer->kind(), ChannelKind::Printer);
    PrintSample(*printer);
    const std::string pages = ReadFile(Path("T.PRT"));
    EXPECT_EQ(std::count(pages.begin(), pages.end(), '\f'), 2);
    EXPECT_EQ(ReadFile(Path("printer.out")), pages);
}

TEST_F(ChannelTest, PrinterCommandGetsTheTextOnItsInput) {
    auto printer = OpenPrinter("tee " + Path("job.txt"));
    printer->write("page one\n\f");
    printer->close();
    EXPECT_EQ(printer->errorCode(), 0);
    EXPECT_EQ(ReadFile(Path("job.txt")), "page one\n\f");
}

// More than a pipe holds, in lines that differ, so a lost or repeated piece shows.
std::string LargeJob() {
    std::string text;
    for (int line = 0; text.size() < 1024 * 1024; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
}

constexpr char CommandAdvice[] = "Check the printer command set in TELVARAN_PRINTER.";

// Each failure keeps its code and its words: what failed (the spooler's own first line
// when it gave one) and, below, what to do.
TEST_F(ChannelTest, FailuresCarryTheirCodesAndWords) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    const std::string noInterpreter = Path("no-interpreter.sh");
    std::ofstream(noInterpreter) << "#!/telvaran/no/such/shell\n";
    chmod(noInterpreter.c_str(), 0755);
    struct Case {
        const char* name;
        std::unique_ptr<Channel> channel;
        int code;
        std::string reason;
        std::string job = "some text\n";
    };
    Case cases[] = {
        {"report file on a full disk", OpenReportFile("/dev/full"), 61,
         "/dev/full cannot be written: No space left on device.\nMake room on the disk, then write the report again."},
        {"printer device on a full disk", OpenPrinter("/dev/full"), 61,
         "/dev/full cannot be written: No space left on device.\n"
         "Check the printer, or set TELVARAN_PRINTER to a device, a file or a command."},
        {"report file in a missing folder", OpenReportFile(Path("missing/A.PRT")), 76,
         Path("missing/A.PRT") + " cannot be written: No such file or directory."},
        {"report file that is a folder", OpenReportFile(Path("folder")), 75,
         Path("folder") + " cannot be written: Is a directory.\nChoose another file name."},
        {"printer path that is a folder", OpenPrinter(Path("folder")), 75,
         Path("folder") + " cannot be written: Is a directory.\n" +
             "Check the printer, or set TELVARAN_PRINTER to a device, a file or a command."},
        // Named by its absolute path, so that no "false" in the working folder is taken.
        {"spooler that fails", OpenPrinter("/bin/false"), 25,
         std::string("/bin/false ended with exit status 1.\n") + CommandAdvice},
        {"spooler ended by a signal", OpenPrinter("cat >/dev/null; kill -9 $$"), 25,
         std::string("The printer command was ended by signal 9.\n") + CommandAdvice},
        {"spooler that says why", OpenPrinter("cat >/dev/null; echo 'lp: Error - No default destination.' >&2; exit 1"),
         25, std::string("lp: Error - No default destination.\n") + CommandAdvice},
        // It ends before taking the job, so the writes meet a closed pipe; blank lines
        // before its message do not count.
        {"spooler that refuses the job unread",
         OpenPrinter("printf '\\n  \\r\\nDestination club is not accepting jobs.  \\r\\nsecond\\n' >&2; exit 1"), 25,
         std::string("Destination club is not accepting jobs.\n") + CommandAdvice, LargeJob()},
        {"spooler that cannot be started", OpenPrinter("telvaran-no-such-spooler -d office"), 68,
         std::string("sh: 1: telvaran-no-such-spooler: not found\n") + CommandAdvice},
        {"program whose interpreter is missing", OpenPrinter(noInterpreter), 68,
         noInterpreter + " cannot be started: No such file or directory.\n" + CommandAdvice},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.channel->write(c.job);
        c.channel->write("more text\n");
        if (c.channel->errorCode() != 0) c.channel->abandon(); else c.channel->close();  // as the menu ends a round
        EXPECT_EQ(c.channel->errorCode(), c.code);
        EXPECT_EQ(c.channel->errorReason(), c.reason);
    }
}

// A spooler that pours out messages before it reads its input never holds the job up,
// and of its messages only the start of the first line is kept.
TEST_F(ChannelTest, AChattySpoolerIsNeverWaitedOnAndItsWordsAreBounded) {
    auto printer = OpenPrinter("head -c 8000000 /dev/zero | tr '\\0' x >&2; cat >/dev/null; exit 1");
    printer->write(LargeJob());
    EXPECT_EQ(printer->errorCode(), 0);
    printer->close();
    EXPECT_EQ(printer->errorCode(), errorcode::DeviceFault);
    const std::string reason = printer->errorReason();
    const std::string firstLine = reason.substr(0, reason.find('\n'));
    EXPECT_GE(firstLine.size(), 80u);
    EXPECT_LE(firstLine.size(), 512u);
    EXPECT_EQ(firstLine.find_first_not_of('x'), std::string::npos);
}

TEST_F(ChannelTest, SpoolerThatStopsReadingGivesDeviceFaultAndTheProgramGoesOn) {
    auto printer = OpenPrinter("/bin/true");  // not "true": a file of that name here would be appended to
    // More than a pipe holds, so the writes meet the closed pipe.
    const std::string page(256 * 1024, 'x');
    for (int copy = 0; copy < 4 && printer->errorCode() == 0; ++copy) printer->write(page);
    printer->close();
    EXPECT_EQ(printer->errorCode(), errorcode::DeviceFault);
}

// A job that did not run to its end: the spooler and everything it started are stopped
// before they see the end of the input, so nothing is queued, also from a spooler that
// ignores SIGTERM, and from a command text whose shell has children of its own.
TEST_F(ChannelTest, AbandonStopsTheWholeSpoolerGroupBeforeItSeesTheEnd) {
    // A command text gets the scripts' `noted` too; its bodies note only once the
    // shell's children have started.
    const std::string shellNotes = "cd '" + folder_ +
                                   "' || exit 1; noted() { echo $$ $(cut -d' ' -f5 /proc/$$/stat) > PID.tmp && "
                                   "mv PID.tmp PID; }; ";
    const struct {
        const char* name;
        const char* body;
        bool byShell;  // a command text rather than a script
    } spoolers[] = {
        {"queues at the end of its input", "noted; cat > JOB.tmp && mv JOB.tmp JOB", false},
        {"reads nothing", "noted; sleep 600; cat > JOB", false},
        {"ignores SIGTERM", "trap '' TERM; noted; cat > JOB.tmp; sleep 600; mv JOB.tmp JOB", false},
        {"a shell running a pipeline", "sleep 600 | { noted; cat > JOB.tmp; } && mv JOB.tmp JOB", true},
        {"a shell with a child in the background", "(sleep 600; cat > JOB) & noted; wait", true},
    };
    for (const auto& spooler : spoolers) {
        SCOPED_TRACE(spooler.name);
        std::filesystem::remove(Path("PID"));
        auto printer = OpenPrinter(spooler.byShell ? shellNotes + spooler.body : WriteSpoolerScript(folder_, spooler.body));
        printer->write("page one\n\f");
        ASSERT_NE(AwaitSpoolerId(folder_), 0) << "the spooler did not start";
        printer->abandon();
        ExpectSpoolerStopped(folder_);
        EXPECT_FALSE(std::filesystem::exists(Path("JOB"))) << "a job was queued";
    }
}

// A spooler that takes nothing: the wait, in a full pipe or for its end, gives up when the
// hook says so, as "device timeout", and the spooler is stopped.
TEST_F(ChannelTest, AWaitGivenUpByTheHookEndsTheJobWithDeviceTimeout) {
    for (const bool fillThePipe : {true, false}) {
        SCOPED_TRACE(fillThePipe ? "writing into a full pipe" : "waiting for the end");
        std::filesystem::remove(Path("PID"));
        int asked = 0;
        // Waits on until the spooler runs, so its group can be looked at afterwards.
        auto printer = OpenPrinter(WriteSpoolerScript(folder_, "noted; sleep 600; cat > JOB"), [&] {
            ++asked;
            return SpoolerId(folder_) == 0;
        });
        if (fillThePipe) {
            printer->write(LargeJob());
            EXPECT_EQ(printer->errorCode(), errorcode::DeviceTimeout);
            printer->abandon();  // as the menu does after a failure
        } else {
            printer->write("page one\n\f");
            EXPECT_EQ(printer->errorCode(), 0);
            printer->close();
            EXPECT_EQ(printer->errorCode(), errorcode::DeviceTimeout);
        }
        EXPECT_GT(asked, 0);
        ExpectSpoolerStopped(folder_);
        EXPECT_FALSE(std::filesystem::exists(Path("JOB")));
    }
}

// A spooler that starts reading late: the text waits in the full pipe and then arrives
// whole and in order.
TEST_F(ChannelTest, AHookThatKeepsWaitingGetsTheWholeJobThroughAFullPipe) {
    int asked = 0;
    const std::string go = Path("GO");
    auto printer = OpenPrinter(WriteSpoolerScript(folder_, "while [ ! -e GO ]; do sleep 0.01; done; cat > JOB"), [&] {
        if (asked++ == 0) std::ofstream{go};
        return true;
    });
    const std::string job = LargeJob();
    printer->write(job);
    printer->close();
    EXPECT_EQ(printer->errorCode(), 0);
    EXPECT_GT(asked, 0) << "the pipe was never full";
    EXPECT_TRUE(ReadFile(Path("JOB")) == job) << "the job arrived changed (" << ReadFile(Path("JOB")).size() << " of "
                                              << job.size() << " bytes)";
}

TEST_F(ChannelTest, WriterTakesTheFailureCodeOfAFullDisk) {
    testing::PageWriter h;
    auto file = OpenReportFile("/dev/full");
    h.writer.StartOutput(*file, "E2PROM.HEX");
    h.writer.BeginReport("Timers", 1, 0, 0);
    h.writer.EmitLine("first");
    h.writer.EndReport();
    EXPECT_EQ(h.writer.FailureCode(), errorcode::DiskFull);
    EXPECT_TRUE(h.writer.Stopped());
}

}  // namespace
}  // namespace telvaran

namespace telvaran::testing {
namespace {

// Standard output's stream buffer: short and long texts come out whole and in order,
// into a file (where a long text goes out in one write) and into a pipe (in pieces of
// PIPE_BUF); a device that takes nothing fails with its reason.
TEST(DescriptorOutputTest, TextsComeOutWholeAndInOrderWhereverTheyGo) {
    std::string expected;
    const auto writeAll = [&expected](std::ostream& out) {
        expected.clear();
        for (int piece = 0; piece < 40; ++piece) {
            const std::string text(piece % 3 == 0 ? 100 : 70000 + piece, static_cast<char>('a' + piece % 26));
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            expected += text;
        }
        out.flush();
        return out.good();
    };
    ScratchFolder folder;
    const std::string path = (folder / "OUT.TXT").string();
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        DescriptorOutput buffer(fd);
        std::ostream out(&buffer);
        EXPECT_TRUE(writeAll(out));
        ::close(fd);
    }
    EXPECT_EQ(ReadFile(path), expected);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string read;
    std::thread reader([&] {
        char chunk[65536];
        for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) read.append(chunk, static_cast<size_t>(got));
    });
    {
        DescriptorOutput buffer(ends[1]);
        std::ostream out(&buffer);
        EXPECT_TRUE(writeAll(out));
        ::close(ends[1]);
    }
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(read, expected);

    const int full = ::open("/dev/full", O_WRONLY);
    if (full >= 0) {
        DescriptorOutput buffer(full);
        std::ostream out(&buffer);
        EXPECT_FALSE(writeAll(out));
        EXPECT_EQ(errno, ENOSPC);
        ::close(full);
    }
}

}  // namespace
}  // namespace telvaran::testing
