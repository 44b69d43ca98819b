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

namespace telvaran {
namespace {

// The dump's text with one byte of memory changed and its record's checksum made right.
std::string WithByte(std::string dump, int address, int value) {
    const size_t lineStart = [&] {
        size_t start = 0;
        for (int row = 0; row < address / 16; ++row) start = dump.find('\n', start) + 1;
        return start;
    }();
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", value);
    dump.replace(lineStart + 9 + 2 * (address % 16), 2, pair);
    int sum = 0;
    for (int i = 0; i < 20; ++i) sum += std::stoi(dump.substr(lineStart + 1 + 2 * i, 2), nullptr, 16);
    std::snprintf(pair, sizeof pair, "%02X", (256 - (sum & 0xFF)) & 0xFF);
    dump.replace(lineStart + 41, 2, pair);
    return dump;
}

int ByteOf(const std::string& dump, int address) {
    size_t start = 0;
    for (int row = 0; row < address / 16; ++row) start = dump.find('\n', start) + 1;
    return std::stoi(dump.substr(start + 9 + 2 * (address % 16), 2), nullptr, 16);
}

TEST(CommandLine, CheckListsEveryFaultOfADamagedDump) {
    Scratch scratch;
    std::string dump = ReadFile(Sample("standard"));
    auto lineAt = [&](int number) {
        size_t start = 0;
        for (int n = 1; n < number; ++n) start = dump.find('\n', start) + 1;
        return start;
    };
    dump[lineAt(3) + 41] = dump[lineAt(3) + 41] == '0' ? '1' : '0';  // wrong checksum
    dump[lineAt(200) + 12] = dump[lineAt(200) + 12] == '0' ? '1' : '0';  // a data digit
    dump.replace(lineAt(384), 43, ":1017F000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFf9");  // lower case
    dump.insert(lineAt(10), "garbage\r\n");
    std::ofstream(scratch.File("BAD.HEX"), std::ios::binary) << dump;

    const CliRun check = Telvaran({"--check", scratch.File("BAD.HEX")});
    EXPECT_EQ(check.status, exitstatus::Differs) << check.err;
    const std::string name = scratch.File("BAD.HEX");
    const auto lines = testing::SplitLines(check.out);
    ASSERT_EQ(lines.size(), 5u) << check.out;
    EXPECT_EQ(lines[0].substr(0, name.size() + 35), name + ", line 3: checksum error: expected ");
    EXPECT_EQ(lines[1], name + ", line 10: skipped: not a record (it does not start with \":\")");
    EXPECT_EQ(lines[2].substr(0, name.size() + 37), name + ", line 201: checksum error: expected ");
    EXPECT_EQ(lines[3], name + ", line 385: checksum f9 is written in lower case (expected F9)");
    EXPECT_EQ(lines[4], name + ": 386 lines, 384 records, 3 checksum errors: the dump would not load");

    const CliRun good = Telvaran({"--check", Sample("expanded")});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, Sample("expanded") + ": 513 lines, 512 records: an expanded image of 512 rows\n");
}

TEST(CommandLine, DiffShowsTheChangedTimerAndMacroSetLines) {
    Scratch scratch;
    const std::string sample = ReadFile(Sample("standard"));
    // The Initial ID timer's low byte, and bit 7 of macro set 0's first byte.
    constexpr int TimerLow = (53 - 1) * 16 + (14 - 1), MacroFirst = (3 - 1) * 16 + (9 - 1);
    std::string changed = WithByte(sample, TimerLow, (ByteOf(sample, TimerLow) + 36) & 0xFF);
    changed = WithByte(changed, MacroFirst, ByteOf(changed, MacroFirst) ^ 0x80);
    std::ofstream(scratch.File("NEW.HEX"), std::ios::binary) << changed;

    const CliRun diff = Telvaran({"--diff", Sample("standard"), scratch.File("NEW.HEX")});
    EXPECT_EQ(diff.status, exitstatus::Differs) << diff.err;
    const auto lines = testing::SplitLines(diff.out);
    std::vector<std::string> titles, changes;
    for (const auto& line : lines) {
        if (line.rfind("=== ", 0) == 0) titles.push_back(line);
        if (!line.empty() && (line[0] == '-' || line[0] == '+')) changes.push_back(line);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"=== Timers", "=== Macro Sets"})) << diff.out;
    ASSERT_EQ(changes.size(), 4u) << diff.out;
    EXPECT_EQ(changes[0].substr(0, 40), "-                 Initial ID............");
    EXPECT_EQ(changes[1].substr(0, 40), "+                 Initial ID............");
    EXPECT_NE(changes[2].find("Speech "), std::string::npos) << changes[2];
    EXPECT_EQ(changes[2][0], '-');
    EXPECT_EQ(changes[3][0], '+');
    EXPECT_EQ(lines.back(), "4 changed lines (2 removed, 2 added) in 2 reports");
}

}  // namespace
}  // namespace telvaran
