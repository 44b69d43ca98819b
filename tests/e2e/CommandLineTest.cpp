#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CommandLine.h"
#include "support/Harness.h"

namespace telvaran {
namespace {

using testing::BuildPath;
using testing::ReadFile;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun Telvaran(std::vector<std::string> arguments) {
    CommandLine command = ParseCommandLine(arguments);
    command.executablePath = BuildPath("telvaran");
    std::ostringstream out, err;
    const int status = RunCommandLine(command, out, err);
    return {status, out.str(), err.str()};
}

std::string Sample(const std::string& name) { return BuildPath("samples/" + name + "/E2PROM.HEX"); }

// A scratch folder of the test's own, removed at the end.
struct Scratch {
    Scratch() {
        path = std::filesystem::temp_directory_path() /
               ("telvaran-cli-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

TEST(CommandLine, ModesAndOptionsParse) {
    struct Case {
        std::vector<std::string> arguments;
        CliMode mode;
        bool valid;
    };
    const Case cases[] = {
        {{}, CliMode::Interactive, true},
        {{"/mono"}, CliMode::Interactive, true},
        {{"x/MONOy"}, CliMode::Interactive, true},
        {{"--mono"}, CliMode::Interactive, true},
        {{"--help"}, CliMode::Help, true},
        {{"--version"}, CliMode::Version, true},
        {{"--report", "ae", "D.HEX"}, CliMode::Report, true},
        {{"--report", "P", "--plain", "--output", "o.prt", "--macro-set", "3", "--toll", "l",
          "--remote-base-type", "1", "D"},
         CliMode::Report, true},
        {{"--convert", "D.HEX"}, CliMode::Convert, true},
        {{"--check", "D.HEX"}, CliMode::Check, true},
        {{"--diff", "A.HEX", "B.HEX"}, CliMode::Diff, true},
        {{"--frobnicate"}, CliMode::Interactive, false},
        {{"--report", "q", "D.HEX"}, CliMode::Report, false},
        {{"--report", "a"}, CliMode::Report, false},
        {{"--report", "a", "--macro-set", "10", "D"}, CliMode::Report, false},
        {{"--report", "a", "--toll", "X", "D"}, CliMode::Report, false},
        {{"--report", "a", "--remote-base-type", "3", "D"}, CliMode::Report, false},
        {{"--diff", "A.HEX"}, CliMode::Diff, false},
        {{"--convert", "A", "--check", "A"}, CliMode::Convert, false},
        {{"--plain"}, CliMode::Interactive, false},
        {{"D.HEX"}, CliMode::Interactive, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += argument + " ";
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.error.empty(), c.valid) << shown << command.error;
        if (c.valid) {
            EXPECT_EQ(command.mode, c.mode) << shown;
        }
    }
    EXPECT_TRUE(ParseCommandLine({"/Mono"}).mono);
    const CommandLine report = ParseCommandLine({"--report", "aP", "--toll", "l", "D"});
    EXPECT_EQ(report.letters, "ap");
    EXPECT_EQ(report.toll, 'L');
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
    const CliRun help = Telvaran({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: telvaran"), std::string::npos);
    EXPECT_NE(help.out.find("4 checksum error"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    EXPECT_EQ(Telvaran({"--version"}).out, std::string("telvaran ") + TELVARAN_VERSION + "\n");

    const CliRun unknown = Telvaran({"--frobnicate"});
    EXPECT_EQ(unknown.status, exitstatus::Usage);
    EXPECT_TRUE(unknown.out.empty());
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "telvaran: unknown option --frobnicate");
    EXPECT_NE(unknown.err.find("usage: telvaran"), std::string::npos);
}

TEST(CommandLine, ErrorsHaveTheirExitStatus) {
    Scratch scratch;
    const std::string sample = ReadFile(Sample("standard"));
    std::string damaged = sample;
    damaged[damaged.find('\n') + 1 + 41] ^= 1;  // line 2's checksum
    std::ofstream(scratch.File("BAD.HEX"), std::ios::binary) << damaged;
    std::ofstream(scratch.File("EMPTY.HEX"), std::ios::binary);
    std::ofstream(scratch.File("TEXT.TXT"), std::ios::binary) << "hello\n";
    std::filesystem::create_directories(scratch.File("FOLDER.HEX"));

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;  // the start of standard error
    };
    const Case cases[] = {
        {{"--report", "e", scratch.File("MISSING.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("MISSING.HEX")},
        {{"--report", "e", scratch.File("EMPTY.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("EMPTY.HEX") + ": is empty"},
        {{"--report", "e", scratch.File("FOLDER.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("FOLDER.HEX") + ": is a folder"},
        {{"--report", "e", scratch.File("TEXT.TXT")}, exitstatus::Unreadable, "telvaran: " + scratch.File("TEXT.TXT") + ": not a dump"},
        {{"--report", "e", scratch.File("BAD.HEX")}, exitstatus::Checksum, "telvaran: " + scratch.File("BAD.HEX") + ", line 2: checksum error"},
        {{"--convert", scratch.File("BAD.HEX")}, exitstatus::Checksum, "telvaran: " + scratch.File("BAD.HEX") + ", line 2"},
        {{"--report", "e", "--output", "/dev/full", Sample("standard")}, exitstatus::OutputFailed, "telvaran: /dev/full: cannot be written"},
        {{"--report", "e", "--output", scratch.File("no/such/folder.prt"), Sample("standard")}, exitstatus::OutputFailed, "telvaran: " + scratch.File("no/such/folder.prt")},
        {{"--diff", Sample("standard"), scratch.File("MISSING.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("MISSING.HEX")},
        {{"--bogus"}, exitstatus::Usage, "telvaran: unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const CliRun run = Telvaran(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err;
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.File("BAD.DAT")));
}

TEST(CommandLine, ReportFromHexWritesNoCacheAndConvertWritesOne) {
    Scratch scratch;
    std::filesystem::copy_file(Sample("standard"), scratch.File("E2PROM.HEX"));
    const CliRun report = Telvaran({"--report", "e", "--plain", scratch.File("E2PROM")});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_FALSE(report.out.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.File("E2PROM.DAT")));

    const CliRun convert = Telvaran({"--convert", scratch.File("E2PROM.HEX")});
    EXPECT_EQ(convert.status, 0) << convert.err;
    EXPECT_EQ(std::filesystem::file_size(scratch.File("E2PROM.DAT")), 24576u);
    // A name without "." now finds the cache first, and it gives the same report lines.
    const CliRun fromCache = Telvaran({"--report", "e", "--plain", scratch.File("E2PROM")});
    EXPECT_EQ(fromCache.out, report.out);
}

TEST(CommandLine, DiffOfASampleWithItselfIsEmpty) {
    const CliRun same = Telvaran({"--diff", Sample("expanded"), Sample("expanded")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
}

}  // namespace
}  // namespace telvaran
