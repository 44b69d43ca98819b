// Termination signals during the command line's --report: the run ends at the next write
// or between two reports with 128 + the signal number, an old --output file stays byte
// for byte and no temporary file is left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/Modes.h"
#include "support/ChildReaper.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

constexpr char OldReport[] = "last week's report, every page of it\n\f";

// The poll reports the signal once the output holds the given number of whole pages: at
// the end of a report (timers: 1 page, messages: 5), in the middle of one, or at once,
// while the dump is read.
TEST(ReportSignal, ASignalEndsTheRunAndKeepsTheOldReportFile) {
    const struct {
        const char* letters;
        bool toFile;
        int signal;
        int pagesBeforeSignal;  // -1: at the first look
    } cases[] = {
        {"ea", true, SIGTERM, 1},   // after the timers, before the messages
        {"ae", true, SIGINT, 2},    // in the middle of the messages
        {"p", true, SIGHUP, 30},    // in the middle of print-all
        {"p", true, SIGTERM, -1},   // while the dump is read: no file is opened
        {"ea", false, SIGTERM, 1},  // standard output keeps the timers' page, and only it
        {"ae", false, SIGQUIT, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.letters) + (c.toFile ? " to a file" : " to standard output") + ", signal " +
                     std::to_string(c.signal) + " after " + std::to_string(c.pagesBeforeSignal) + " pages");
        ScratchFolder folder;
        const fs::path output = folder / "OUT.PRT";
        WriteText(output, OldReport);
        std::vector<std::string> arguments = {"--report", c.letters, BuildPath("samples/standard/E2PROM.HEX")};
        if (c.toFile) arguments.insert(arguments.begin() + 2, {"--output", output.string()});
        CommandLine command = ParseCommandLine(arguments);
        command.executablePath = BuildPath("telvaran");

        std::ostringstream out, err;
        int mostPagesSeen = 0;
        const SignalPoll pendingSignal = [&] {
            if (c.pagesBeforeSignal < 0) return c.signal;
            const std::vector<FileBeingWritten> temporary = FilesBeingWritten(folder.path, ".telvaran-report-");
            const std::string written = c.toFile ? (temporary.empty() ? "" : ReadFile(temporary.front().readable)) : out.str();
            mostPagesSeen = std::max(mostPagesSeen, FormFeeds(written));
            return mostPagesSeen >= c.pagesBeforeSignal ? c.signal : 0;
        };
        EXPECT_EQ(RunReports(command, out, err, pendingSignal), 128 + c.signal);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(ReadFile(output.string()), OldReport);
        EXPECT_TRUE(TemporaryReports(folder.path).empty()) << "a temporary report file is left";
        // Nothing was written after the signal: no later page, and no later report.
        EXPECT_EQ(mostPagesSeen, std::max(c.pagesBeforeSignal, 0));
        if (!c.toFile) {
            EXPECT_EQ(FormFeeds(out.str()), c.pagesBeforeSignal);
            EXPECT_EQ(out.str().back(), '\f') << "the text stops at the page end before the signal";
            EXPECT_EQ(out.str().find("Report: Messages") == std::string::npos, c.letters == std::string("ea"));
        }
    }
}

// Once the poll has reported the signal the run stops at once: it asks again at most twice
// (to leave the report loop, and for its status), wherever the signal came: in the load,
// in the first report, in the middle of the run, at the last poll.
TEST(ReportSignal, AfterTheSignalTheRunPollsAtMostTwiceMore) {
    const struct {
        const char* letters;
        bool plain;
        bool toFile;
    } runs[] = {{"p", false, false}, {"p", false, true}, {"p", true, false}, {"ia", true, true}};
    for (const auto& run : runs) {
        ScratchFolder folder;
        std::vector<std::string> arguments = {"--report", run.letters, BuildPath("samples/standard/E2PROM.HEX")};
        if (run.plain) arguments.insert(arguments.begin(), "--plain");
        if (run.toFile) arguments.insert(arguments.begin(), {"--output", (folder / "OUT.PRT").string()});
        CommandLine command = ParseCommandLine(arguments);
        command.executablePath = BuildPath("telvaran");
        // A run without a signal counts the polls there are.
        int polls = 0;
        std::ostringstream out, err;
        ASSERT_EQ(RunReports(command, out, err, [&] { return ++polls, 0; }), 0) << err.str();
        const int total = polls;
        for (const int signalAt : {1, total / 4, total / 2, total - 2, total}) {
            SCOPED_TRACE(std::string(run.letters) + (run.plain ? " plain" : " pages") + (run.toFile ? " to a file" : "") +
                         ", the signal at poll " + std::to_string(signalAt) + " of " + std::to_string(total));
            polls = 0;
            std::ostringstream cutOut, cutErr;
            const SignalPoll pendingSignal = [&] { return ++polls >= signalAt ? SIGTERM : 0; };
            EXPECT_EQ(RunReports(command, cutOut, cutErr, pendingSignal), 128 + SIGTERM);
            EXPECT_LE(polls - signalAt, 2) << "polls after the signal";
        }
    }
}

// The data forms go out in pieces as they are made: a signal after the first piece
// keeps an old --output file and leaves no temporary one, and on standard output what
// went out is whole records (JSON Lines and CSV: whole lines; the document: up to a
// record's closing brace).
TEST(ReportSignal, ADataFormCutByASignalKeepsTheOldFileAndWholeRecords) {
    for (const char* format : {"jsonl", "csv", "json"}) {
        for (const bool toFile : {true, false}) {
            SCOPED_TRACE(std::string(format) + (toFile ? " to a file" : " to standard output"));
            ScratchFolder folder;
            const fs::path output = folder / "OUT.TXT";
            WriteText(output, OldReport);
            std::vector<std::string> arguments = {"--report", "p", std::string("--format=") + format,
                                                  BuildPath("samples/expanded/E2PROM.HEX")};
            if (toFile) arguments.insert(arguments.begin(), {"--output", output.string()});
            CommandLine command = ParseCommandLine(arguments);
            command.executablePath = BuildPath("telvaran");
            std::ostringstream out, err;
            bool pieceSeen = false;
            const SignalPoll pendingSignal = [&] {
                const std::vector<FileBeingWritten> temporary = FilesBeingWritten(folder.path, ".telvaran-report-");
                const std::string written =
                    toFile ? (temporary.empty() ? "" : ReadFile(temporary.front().readable)) : out.str();
                pieceSeen = pieceSeen || !written.empty();
                return pieceSeen ? SIGTERM : 0;
            };
            EXPECT_EQ(RunReports(command, out, err, pendingSignal), 128 + SIGTERM);
            EXPECT_TRUE(pieceSeen) << "the run ended before a piece went out";
            EXPECT_EQ(err.str(), "");
            EXPECT_EQ(ReadFile(output.string()), OldReport);
            EXPECT_TRUE(TemporaryReports(folder.path).empty()) << "a temporary file is left";
            if (!toFile) {
                ASSERT_FALSE(out.str().empty());
                EXPECT_EQ(out.str().back(), format == std::string("json") ? '}' : '\n') << "a record cut in two";
            }
        }
    }
}

// Without a signal the same run puts its report in place.
TEST(ReportSignal, WithoutASignalTheReportReplacesTheOldFile) {
    ScratchFolder folder;
    const fs::path output = folder / "OUT.PRT";
    WriteText(output, OldReport);
    CommandLine command =
        ParseCommandLine({"--report", "ea", "--output", output.string(), BuildPath("samples/standard/E2PROM.HEX")});
    command.executablePath = BuildPath("telvaran");
    std::ostringstream out, err;
    EXPECT_EQ(RunReports(command, out, err, [] { return 0; }), 0) << err.str();
    EXPECT_EQ(FormFeeds(ReadFile(output.string())), 1 + 5);
    EXPECT_TRUE(TemporaryReports(folder.path).empty());
}

// A run killed while it writes its report cannot clean up: its unfinished report must
// have no name to leave behind. The child, a copy of this process running --report p,
// holds still once its report holds a page, so the kill lands in the middle of the write.
TEST(ReportSignal, AKilledRunLeavesNoTemporaryReportFile) {
    ScratchFolder folder;
    const fs::path output = folder / "ALL.PRT";
    WriteText(output, OldReport);
    int holding[2];
    ASSERT_EQ(::pipe(holding), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(holding[0]);
        CommandLine command =
            ParseCommandLine({"--report", "p", "--output", output.string(), BuildPath("samples/standard/E2PROM.HEX")});
        command.executablePath = BuildPath("telvaran");
        std::ostringstream out, err;
        const SignalPoll holdAtFirstPage = [&] {
            const std::vector<FileBeingWritten> report = FilesBeingWritten(folder.path, ".telvaran-report-");
            if (!report.empty() && FormFeeds(ReadFile(report.front().readable)) >= 1) {
                if (::write(holding[1], "!", 1) != 1) ::_exit(97);
                for (;;) ::pause();
            }
            return 0;
        };
        RunReports(command, out, err, holdAtFirstPage);
        ::_exit(96);  // it never held: the kill would come too late
    }
    ::close(holding[1]);
    // A failed assertion leaves no child holding still; only this child is ever signalled.
    ChildReaper reaper{child};
    char held = 0;
    ASSERT_EQ(::read(holding[0], &held, 1), 1) << "the child ended before its report held a page";
    ::close(holding[0]);
    ASSERT_FALSE(FilesBeingWritten(folder.path, ".telvaran-report-", child).empty());
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    reaper.reaped = true;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(TemporaryReports(folder.path), std::vector<fs::path>{}) << "the killed run left its report behind";
    EXPECT_EQ(ReadFile(output.string()), OldReport);
}

}  // namespace
}  // namespace telvaran::testing
