// The command line's error words: one line naming the file and the system's reason, the
// same for a file whatever the mode that met it, and for an output that cannot be
// written, standard output included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/DumpLoading.h"
#include "image/DumpFiles.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

// Permissions do not stop the superuser: for the life of the object the process acts as
// an ordinary user. WhyNotKeptFrom says what keeps a permission row from testing anything.
class OrdinaryUser {
public:
    OrdinaryUser() {
        if (::geteuid() != 0) return;
        dropped_ = ::seteuid(65534) == 0;
        if (!dropped_) why_ = "running as root and cannot become an ordinary user (seteuid 65534 failed)";
    }
    ~OrdinaryUser() {
        if (dropped_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    // Empty when the file is kept from this user as asked (access: R_OK or W_OK).
    std::string WhyNotKeptFrom(const std::string& file, int access) const {
        if (!why_.empty()) return why_;
        if (::faccessat(AT_FDCWD, file.c_str(), access, AT_EACCESS) == 0)
            return "this user may use " + file + " whatever its permissions";
        return "";
    }

private:
    bool dropped_ = false;
    std::string why_;
};

// The command line in process with /dev/full as its standard output.
CliRun TelvaranIntoAFullDevice(const std::vector<std::string>& arguments) {
    CommandLine command = ParseCommandLine(arguments);
    command.executablePath = BuildPath("telvaran");
    std::ofstream full("/dev/full");
    std::ostringstream err;
    const int status = RunCommandLine(command, full, err);
    return {status, "", err.str()};
}

std::string Shown(const std::vector<std::string>& arguments) {
    std::string shown = "telvaran";
    for (const std::string& argument : arguments) shown += " " + argument;
    return shown;
}

// A folder of dumps that fail in every way, entered for the test so that names stay as
// short as a user types them:
//   E2PROM.HEX, BIG.HEX  good dumps (a standard and an expanded one)
//   E2PROM.DAT           the cache of E2PROM.HEX
//   dumps/               an empty folder
//   LOCKED.HEX, LOCKED.DAT  a dump and a cache that no one may read
//   PIPE.HEX             a named pipe
//   CACHED.HEX           a good dump whose cache name CACHED.DAT is a folder
//   readonly/            a folder no one may write to, with a good E2PROM.HEX
//   ALL.PRT              a link to /dev/full
//   mixed.hex, Mixed.hex two names differing only in case, neither in upper case
class ErrorWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open to the ordinary user the permission rows run as.
        fs::permissions(scratch.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        fs::copy_file(Sample("standard"), scratch / "E2PROM.HEX");
        fs::copy_file(Sample("expanded"), scratch / "BIG.HEX");
        ASSERT_EQ(Telvaran({"--convert", (scratch / "E2PROM.HEX").string()}).status, exitstatus::Success);
        fs::copy_file(Sample("standard"), scratch / "CACHED.HEX");
        fs::create_directory(scratch / "CACHED.DAT");
        fs::create_directory(scratch / "dumps");
        fs::copy_file(Sample("standard"), scratch / "LOCKED.HEX");
        ASSERT_EQ(Telvaran({"--convert", (scratch / "LOCKED.HEX").string()}).status, exitstatus::Success);
        fs::permissions(scratch / "LOCKED.HEX", fs::perms::none);
        fs::permissions(scratch / "LOCKED.DAT", fs::perms::none);
        ASSERT_EQ(::mkfifo((scratch / "PIPE.HEX").c_str(), 0644), 0);
        fs::create_directory(scratch / "readonly");
        fs::copy_file(Sample("standard"), scratch / "readonly/E2PROM.HEX");
        fs::permissions(scratch / "readonly", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
        fs::create_symlink("/dev/full", scratch / "ALL.PRT");
        fs::copy_file(Sample("standard"), scratch / "mixed.hex");
        fs::copy_file(Sample("standard"), scratch / "Mixed.hex");
        here.emplace(scratch.path);
    }
    void TearDown() override {
        here.reset();
        std::error_code ignored;
        fs::permissions(scratch / "readonly", fs::perms::owner_all, ignored);  // for an ordinary user to remove it
    }

    ScratchFolder scratch;
    std::optional<WorkingFolder> here;
};

// How each mode takes the file it is given.
struct Mode {
    const char* name;
    std::vector<std::string> (*arguments)(const std::string& file);
};

const Mode Modes[] = {
    {"report", [](const std::string& file) { return std::vector<std::string>{"--report", "e", file}; }},
    {"check", [](const std::string& file) { return std::vector<std::string>{"--check", file}; }},
    {"convert", [](const std::string& file) { return std::vector<std::string>{"--convert", file}; }},
    {"diffOld", [](const std::string& file) { return std::vector<std::string>{"--diff", file, "E2PROM.HEX"}; }},
    {"diffNew", [](const std::string& file) { return std::vector<std::string>{"--diff", "E2PROM.HEX", file}; }},
};

// A file that cannot be had, and the one line every mode says of it (exit status 3).
struct Input {
    const char* name;
    std::string file;
    std::string line;
    bool keptFromUser = false;  // unreadable: needs an ordinary user
};

const Input Inputs[] = {
    {"missing", "dumps/E2PROM.HEX", "telvaran: dumps/E2PROM.HEX: No such file or directory"},
    {"missingWithoutDot", "dumps/E2PROM", "telvaran: dumps/E2PROM: No such file or directory"},
    {"folder", "dumps", "telvaran: dumps: Is a directory"},
    {"underAFile", "E2PROM.HEX/E2PROM.HEX", "telvaran: E2PROM.HEX/E2PROM.HEX: Not a directory"},
    {"namedPipe", "PIPE.HEX", "telvaran: PIPE.HEX: not a plain file"},
    {"unreadableDump", "LOCKED.HEX", "telvaran: LOCKED.HEX: Permission denied", true},
    {"unreadableCache", "LOCKED.DAT", "telvaran: LOCKED.DAT: Permission denied", true},
    {"ambiguousCase", "MIXED.HEX", "telvaran: MIXED.HEX: the name is ambiguous (Mixed.hex, mixed.hex)"},
    {"ambiguousCaseWithoutDot", "MIXED", "telvaran: MIXED: the name is ambiguous (Mixed.hex, mixed.hex)"},
    {"ambiguousCaseInAFolder", "./MIXED.HEX", "telvaran: ./MIXED.HEX: the name is ambiguous (./Mixed.hex, ./mixed.hex)"},
    // A name's control characters never reach the terminal.
    {"controlCharacters", "dumps/E\x1b[2J\x7f.HEX", "telvaran: dumps/E?[2J?.HEX: No such file or directory"},
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }
void PrintTo(const Input& input, std::ostream* out) { *out << input.name; }

class FileThatCannotBeHad : public ErrorWordsTest,
                            public ::testing::WithParamInterface<std::tuple<Mode, Input>> {};

TEST_P(FileThatCannotBeHad, GivesTheSameLineUnderEveryMode) {
    const auto& [mode, input] = GetParam();
    const std::vector<std::string> arguments = mode.arguments(input.file);
    SCOPED_TRACE(Shown(arguments));
    std::optional<OrdinaryUser> user;
    if (input.keptFromUser) {
        user.emplace();
        if (const std::string why = user->WhyNotKeptFrom(input.file, R_OK); !why.empty()) GTEST_SKIP() << why;
    }
    const CliRun run = Telvaran(arguments);
    user.reset();
    EXPECT_EQ(run.status, exitstatus::Unreadable);
    EXPECT_EQ(run.err, input.line + "\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(ModesAndFiles, FileThatCannotBeHad, ::testing::Combine(::testing::ValuesIn(Modes),
                                                                               ::testing::ValuesIn(Inputs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// An output that cannot be written: its name (or "standard output") and the reason,
// exit status 5.
struct Output {
    const char* name;
    std::vector<std::string> arguments;
    std::string line;
    bool fullStandardOutput = false;
    std::string keptFromUser{};  // a file the ordinary user may not write to, for the row to mean anything
};

const Output Outputs[] = {
    {"reportToTheFullDevice", {"--report", "e", "--output", "/dev/full", "E2PROM.HEX"},
     "telvaran: /dev/full: No space left on device"},
    {"reportToALinkToIt", {"--report", "p", "--output", "ALL.PRT", "E2PROM.HEX"},
     "telvaran: ALL.PRT: No space left on device"},
    {"reportToAFolder", {"--report", "e", "--output", "dumps", "E2PROM.HEX"}, "telvaran: dumps: Is a directory"},
    {"reportIntoAMissingFolder", {"--report", "e", "--output", "dumps/old/E.PRT", "E2PROM.HEX"},
     "telvaran: dumps/old/E.PRT: No such file or directory"},
    {"reportIntoAReadOnlyFolder", {"--report", "e", "--output", "readonly/E.PRT", "E2PROM.HEX"},
     "telvaran: readonly/E.PRT: Permission denied", false, "readonly"},
    {"convertOntoAFolder", {"--convert", "CACHED.HEX"}, "telvaran: CACHED.DAT: Is a directory"},
    {"convertInAReadOnlyFolder", {"--convert", "readonly/E2PROM.HEX"},
     "telvaran: readonly/E2PROM.DAT: Permission denied", false, "readonly"},
    {"reportPagesToStandardOutput", {"--report", "e", "E2PROM.HEX"}, "telvaran: standard output: No space left on device",
     true},
    {"reportLinesToStandardOutput", {"--report", "p", "--plain", "E2PROM.HEX"},
     "telvaran: standard output: No space left on device", true},
    {"checkToStandardOutput", {"--check", "E2PROM.HEX"}, "telvaran: standard output: No space left on device", true},
    {"checkOfACacheToStandardOutput", {"--check", "E2PROM.DAT"}, "telvaran: standard output: No space left on device",
     true},
    {"diffToStandardOutput", {"--diff", "E2PROM.HEX", "BIG.HEX"}, "telvaran: standard output: No space left on device",
     true},
    {"helpToStandardOutput", {"--help"}, "telvaran: standard output: No space left on device", true},
};

void PrintTo(const Output& output, std::ostream* out) { *out << output.name; }

class OutputThatCannotBeWritten : public ErrorWordsTest, public ::testing::WithParamInterface<Output> {};

TEST_P(OutputThatCannotBeWritten, IsNamedWithTheSystemsReason) {
    const Output& output = GetParam();
    SCOPED_TRACE(Shown(output.arguments));
    ASSERT_TRUE(FullDeviceIsThere()) << "/dev/full is not the full device";
    std::optional<OrdinaryUser> user;
    if (!output.keptFromUser.empty()) {
        user.emplace();
        if (const std::string why = user->WhyNotKeptFrom(output.keptFromUser, W_OK); !why.empty()) GTEST_SKIP() << why;
    }
    const CliRun run = output.fullStandardOutput ? TelvaranIntoAFullDevice(output.arguments) : Telvaran(output.arguments);
    user.reset();
    EXPECT_EQ(run.status, exitstatus::OutputFailed);
    EXPECT_EQ(run.err, output.line + "\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputThatCannotBeWritten, ::testing::ValuesIn(Outputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A record loading stops at is said by --report, --convert and --diff in the words
// --check has for it, exit status 4.
TEST_F(ErrorWordsTest, ARefusedRecordIsSaidInTheCheckWordsByEveryMode) {
    const std::string sample = ReadFile("E2PROM.HEX");
    const size_t fourth = [&] {
        size_t at = 0;
        for (int line = 1; line < 4; ++line) at = sample.find('\n', at) + 1;
        return at;
    }();
    const struct {
        const char* name;
        size_t column;  // 1-based, in line 4
        char character;
        std::string words;  // after "DAMAGED.HEX, line 4"
    } faults[] = {
        {"not a digit", 13, 'G', ", column 13: 'G' is not a hexadecimal digit"},
        {"lower case", 13, 'a', ": lower-case hexadecimal digits; the controller writes upper case"},
        {"checksum", 43, 'E', ": checksum error: expected D7, found DE"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        std::string damaged = sample;
        damaged[fourth + fault.column - 1] = fault.character;
        WriteText("DAMAGED.HEX", damaged);
        const std::string line = "DAMAGED.HEX, line 4" + fault.words + "\n";
        const CliRun check = Telvaran({"--check", "DAMAGED.HEX"});
        EXPECT_EQ(check.out.substr(0, line.size()), line);
        for (const Mode& mode : Modes) {
            if (std::string(mode.name) == "check") continue;
            const CliRun run = Telvaran(mode.arguments("DAMAGED.HEX"));
            EXPECT_EQ(run.status, exitstatus::Checksum) << mode.name;
            EXPECT_EQ(run.err, "telvaran: " + line) << mode.name;
        }
    }
}

// A dump whose name holds control characters: its page footers show them as "?".
TEST_F(ErrorWordsTest, PageFootersShowANamesControlCharactersAsQuestionMarks) {
    fs::copy_file("E2PROM.HEX", "E\x1b[2J.HEX");
    const CliRun run = Telvaran({"--report", "e", "E\x1b[2J.HEX"});
    EXPECT_EQ(run.status, exitstatus::Success) << run.err;
    EXPECT_NE(run.out.find("[Input File: E?[2J.HEX]"), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

// A speech.dat in the folder that is no vocabulary is refused by every mode that reads
// messages, naming it and what is wrong.
TEST_F(ErrorWordsTest, AVocabularyThatIsNoVocabularyIsRefusedNamingIt) {
    const struct {
        std::string bytes;
        std::string line;
    } files[] = {
        {std::string(15, 'A') + "SHORT", "telvaran: speech.dat: not a vocabulary: 20 bytes, not a whole number of 15-byte records\n"},
        {std::string(14, ' ') + "\n", "telvaran: speech.dat: not a vocabulary: record 1 holds the byte 0x0A, which no text holds\n"},
    };
    for (const auto& file : files) {
        WriteText("speech.dat", file.bytes);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--report", "a", "E2PROM.HEX"}, {"--diff", "E2PROM.HEX", "BIG.HEX"}}) {
            SCOPED_TRACE(Shown(arguments));
            const CliRun run = Telvaran(arguments);
            EXPECT_EQ(run.status, exitstatus::Unreadable);
            EXPECT_EQ(run.err, file.line);
            EXPECT_EQ(run.out, "");
        }
    }
}

// A load that fails past line 2^31 names its line as --check counts it.
TEST(LoadFailureWords, LineNumbersPastTwoToTheThirtyFirstAreCountedWhole) {
    LoadResult result;
    result.status = LoadStatus::ChecksumError;
    result.failingLine = 3'000'000'000L;
    result.failingRecord = ":100030000001000180100504010000005" "2A62035D8";
    std::ostringstream err;
    EXPECT_EQ(SayLoadFailure("HUGE.HEX", result, err), exitstatus::Checksum);
    EXPECT_EQ(err.str(), "telvaran: HUGE.HEX, line 3000000000: checksum error: expected D7, found D8\n");
}

// --check finds a dump by the name rules of the other modes: without "." the newer of
// the cache and the dump, or the one that is there.
TEST_F(ErrorWordsTest, CheckFindsANameWithoutItsExtensionAsTheOtherModesDo) {
    const CliRun cache = Telvaran({"--check", "E2PROM"});
    EXPECT_EQ(cache.status, exitstatus::Success) << cache.err;
    EXPECT_EQ(cache.out, "E2PROM.DAT: a cache of a standard image of 384 rows\n");
    const CliRun dump = Telvaran({"--check", "big"});
    EXPECT_EQ(dump.status, exitstatus::Success) << dump.err;
    EXPECT_EQ(dump.out, "BIG.HEX: 513 lines, 512 records: an expanded image of 512 rows\n");
}

// The program itself, whose standard output is std::cout: the reason survives its
// buffering as well.
TEST_F(ErrorWordsTest, TheProgramNamesTheReasonItsStandardOutputFailed) {
    ASSERT_TRUE(FullDeviceIsThere()) << "/dev/full is not the full device";
    const std::string program = BuildPath("telvaran");
    ASSERT_TRUE(fs::exists(program)) << "build the telvaran target first";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"--check", "E2PROM.HEX"},
          std::vector<std::string>{"--report", "p", "E2PROM.HEX"}}) {
        SCOPED_TRACE(Shown(arguments));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const int full = ::open("/dev/full", O_WRONLY);
            if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0 || ::dup2(pipeEnds[1], STDERR_FILENO) < 0) ::_exit(99);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(98);
        }
        ::close(pipeEnds[1]);
        std::string said;
        char buffer[512];
        for (ssize_t length; (length = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(length));
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), exitstatus::OutputFailed);
        EXPECT_EQ(said, "telvaran: standard output: No space left on device\n");
    }
}

}  // namespace
}  // namespace telvaran::testing
