// Termination signals during the command line's --report: the run ends at the next write
// or between two reports with 128 + the signal number, an old --output file stays byte
// for byte and no temporary file is left.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli/Batch.h"
#include "cli/CommandLine.h"
#include "support/Harness.h"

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

}  // namespace
}  // namespace telvaran::testing
