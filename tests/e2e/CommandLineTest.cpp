/*
 * Runs the telvaran command line against sample and scratch files, then checks the exit status,
 * the text of both output streams and what is left on disk. Telvaran runs a list of arguments and
 * hands back a CliRun, while RunWithDescriptor executes the built program with a chosen descriptor
 * already open, for tests of what a shell redirection does. PeakOfChild and the full-output test
 * call ParseCommandLine and RunCommandLine directly, with streams of their own. WithByte and
 * ByteOf edit dumps while keeping their checksums right, and Caches prepares good and damaged .DAT
 * files for the tests near the end. The telvaran program must be built beforehand, and the system
 * must offer /dev/full.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CommandLine.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {
namespace {

using testing::BuildPath;
using testing::CliRun;
using testing::FileSizeLimit;
using testing::FullDeviceIsThere;
using testing::ReadFile;
using testing::Sample;
using testing::ScratchFolder;
using testing::SourceDateVariable;
using testing::Telvaran;

// Goes through a table of argument lists, then looks at single fields of the parsed command. The
// table can only prove the mode and whether an error was set, so values that parsing rewrites need
// the checks after the loop.
TEST(CommandLine, ModesAndOptionsParse) {
    struct Case {
        std::vector<std::string> arguments;
        // Compared only when valid is true. In the refused rows it has no effect on the result.
        CliMode mode;
        bool valid;
    };
    // Rows come in accepted and refused pairs around a limit: macro set 3 passes and 10 does not,
    // remote base type 1 passes and 3 does not, toll "l" passes and "X" does not. "/mono" counts
    // in any case and even inside a longer word, as "x/MONOy" shows. One bare file name is
    // interactive use, two are an error, and --plain with no mode is an error too.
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
        {{"D.HEX"}, CliMode::Interactive, true},
        {{"/MONO", "D.HEX"}, CliMode::Interactive, true},
        {{"D.HEX", "E.HEX"}, CliMode::Interactive, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The arguments joined by blanks name the failing row, as the table has no titles.
        for (const auto& argument : c.arguments) shown += argument + " ";
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.error.empty(), c.valid) << shown << command.error;
        // A refused command promises nothing about its mode, so the mode is left out of the
        // comparison.
        if (c.valid) {
            EXPECT_EQ(command.mode, c.mode) << shown;
        }
    }
    // "/Mono" and no switch at all give the same mode, so only the flag itself shows that the
    // switch was seen.
    EXPECT_TRUE(ParseCommandLine({"/Mono"}).mono);
    // Parsing settles the case of both values, in opposite directions: the report letters "aP"
    // become "ap" and the toll "l" becomes 'L'.
    const CommandLine report = ParseCommandLine({"--report", "aP", "--toll", "l", "D"});
    EXPECT_EQ(report.letters, "ap");
    EXPECT_EQ(report.toll, 'L');
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
    const CliRun help = Telvaran({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: telvaran"), std::string::npos);
    EXPECT_NE(help.out.find("4 checksum error"), std::string::npos);
    // The text searched for stops before the closing bracket, so the help may list further signals
    // there without failing this.
    EXPECT_NE(help.out.find("128 + N ended by signal N (130 SIGINT, 143 SIGTERM"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    // The version, and who holds the copyright under which licence (LICENSE).
    EXPECT_EQ(Telvaran({"--version"}).out,
              std::string("telvaran ") + TELVARAN_VERSION +
                  "\nCopyright (C) 2026-2027 Telvaran maintainers\n"
                  "Licence MIT: you may use, copy, change and pass it on; there is NO WARRANTY.\n");

    const CliRun unknown = Telvaran({"--frobnicate"});
    EXPECT_EQ(unknown.status, exitstatus::Usage);
    EXPECT_TRUE(unknown.out.empty());
    // Only the first line is compared here, so a wrong message is told apart from wrong text after
    // it, which the next check covers.
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "telvaran: unknown option --frobnicate");
    EXPECT_EQ(unknown.err, "telvaran: unknown option --frobnicate\nTry 'telvaran --help'.\n");  // not the whole usage
}

// Each row pairs one way to fail with the exit status and the first words on standard error. The
// bad inputs are made first: a wrong checksum, an empty file, a text that is no dump, and a folder
// with a dump's name.
TEST(CommandLine, ErrorsHaveTheirExitStatus) {
    ScratchFolder scratch;
    const std::string sample = ReadFile(Sample("standard"));
    std::string damaged = sample;
    damaged[damaged.find('\n') + 1 + 41] ^= 1;  // line 2's checksum
    std::ofstream(scratch.File("BAD.HEX"), std::ios::binary) << damaged;
    // Opening for output creates the file, and the temporary stream closes it at once, so it stays
    // at 0 bytes.
    std::ofstream(scratch.File("EMPTY.HEX"), std::ios::binary);
    std::ofstream(scratch.File("TEXT.TXT"), std::ios::binary) << "hello\n";
    std::filesystem::create_directories(scratch.File("FOLDER.HEX"));

    struct Case {
        std::vector<std::string> arguments;
        int status;
        // A prefix is enough because some messages go on with details, such as the system's reason
        // or the expected checksum, that the row leaves out.
        std::string message;  // the start of standard error
    };
    // The two --output rows fail on writing, not reading: /dev/full opens but takes no bytes,
    // while the other path lies in a folder that does not exist. In the --diff row the first file
    // is good, so the message must name the second one.
    const Case cases[] = {
        {{"--report", "e", scratch.File("MISSING.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("MISSING.HEX")},
        {{"--report", "e", scratch.File("EMPTY.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("EMPTY.HEX") + ": is empty"},
        {{"--report", "e", scratch.File("FOLDER.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("FOLDER.HEX") + ": Is a directory"},
        {{"--report", "e", scratch.File("TEXT.TXT")}, exitstatus::Unreadable, "telvaran: " + scratch.File("TEXT.TXT") + ": not a dump"},
        {{"--report", "e", scratch.File("BAD.HEX")}, exitstatus::Checksum, "telvaran: " + scratch.File("BAD.HEX") + ", line 2: checksum error"},
        {{"--convert", scratch.File("BAD.HEX")}, exitstatus::Checksum, "telvaran: " + scratch.File("BAD.HEX") + ", line 2"},
        {{"--report", "e", "--output", "/dev/full", Sample("standard")}, exitstatus::OutputFailed, "telvaran: /dev/full: No space left on device"},
        {{"--report", "e", "--output", scratch.File("no/such/folder.prt"), Sample("standard")}, exitstatus::OutputFailed, "telvaran: " + scratch.File("no/such/folder.prt")},
        {{"--diff", Sample("standard"), scratch.File("MISSING.HEX")}, exitstatus::Unreadable, "telvaran: " + scratch.File("MISSING.HEX")},
        {{"--bogus"}, exitstatus::Usage, "telvaran: unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const CliRun run = Telvaran(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err;
        // substr cuts the error text to the length of the expected start, which also copes with an
        // error text shorter than expected.
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
    }
    // The refused --convert of BAD.HEX must not leave a cache behind, since a later run could pick
    // it up in place of the dump.
    EXPECT_FALSE(std::filesystem::exists(scratch.File("BAD.DAT")));
}

// Follows one dump through its states: no cache, a cache made by --convert, and a cache that no
// longer belongs to it. The steps build on each other, so their order matters.
TEST(CommandLine, ReportFromHexWritesNoCacheAndConvertWritesOne) {
    ScratchFolder scratch;
    std::filesystem::copy_file(Sample("standard"), scratch.File("E2PROM.HEX"));
    // With no cache in the folder, the name without an ending has to lead to E2PROM.HEX. The
    // missing .DAT afterwards shows that a report alone does not create one.
    const CliRun report = Telvaran({"--report", "e", "--plain", scratch.File("E2PROM")});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_FALSE(report.out.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.File("E2PROM.DAT")));

    const CliRun convert = Telvaran({"--convert", scratch.File("E2PROM.HEX")});
    EXPECT_EQ(convert.status, 0) << convert.err;
    // A cache holds 4 bytes for every byte of the image: 384 rows of 16 bytes are 6144 values, and
    // 6144 * 4 = 24576.
    EXPECT_EQ(std::filesystem::file_size(scratch.File("E2PROM.DAT")), 24576u);
    // A name without "." now finds the cache first, and it gives the same report lines.
    const CliRun fromCache = Telvaran({"--report", "e", "--plain", scratch.File("E2PROM")});
    // --plain output is compared whole, so anything in it that depended on the source being .HEX
    // or .DAT would show up here.
    EXPECT_EQ(fromCache.out, report.out);

    // --convert of a name without "." converts the dump every time, never the newer cache.
    const std::string converted = ReadFile(scratch.File("E2PROM.DAT"));
    // The good cache is overwritten with one of the same size but other contents. If --convert
    // took the cache for its input, the next check would find the filled values in place of the
    // converted ones.
    ASSERT_EQ(testing::WriteFilledCache(scratch.File("E2PROM.DAT"), ConfigImage::StandardRows, 7), 0);
    // Round 1 replaces the filled cache and must report changed settings. Round 2 replaces a cache
    // equal to the new one and must not.
    for (int round = 1; round <= 2; ++round) {
        const CliRun again = Telvaran({"--convert", scratch.File("E2PROM")});
        EXPECT_EQ(again.status, 0) << round << ": " << again.err;
        // The filled cache it replaced first is of another image: that is said once.
        EXPECT_EQ(again.err.find("settings changed since the last download") != std::string::npos, round == 1) << again.err;
        EXPECT_EQ(ReadFile(scratch.File("E2PROM.DAT")), converted) << round;
    }
}

// True when a temporary report file is still in the folder. Tests call it after a run to see that
// neither a refusal nor a failed write leaves one behind.
bool TemporaryReportIn(const std::filesystem::path& folder) { return !testing::TemporaryReports(folder).empty(); }

// The output may not replace what the reports are made from, under any of its names.
TEST(CommandLine, AnOutputThatIsTheDumpItsCacheOrTheVocabularyIsRefused) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.File("sub"));
    std::filesystem::copy_file(Sample("standard"), scratch.File("KEEP.HEX"));
    std::filesystem::create_symlink("KEEP.HEX", scratch.File("LINK.PRT"));
    // KEEP.DAT does not exist yet, so this link dangles. The program has to recognise the cache by
    // where the link leads, because there is no file to compare with.
    std::filesystem::create_symlink("KEEP.DAT", scratch.File("TOCACHE.PRT"));
    // The path is made absolute because a link's relative target is resolved from the link's own
    // folder, so a relative one would lead somewhere inside the scratch folder.
    const std::string speech = std::filesystem::absolute(FindSpeechFile(BuildPath("telvaran"))).string();
    ASSERT_FALSE(speech.empty());
    std::filesystem::create_symlink(speech, scratch.File("VOCAB.PRT"));
    // Both files are read before any run, so the comparisons below have an untouched copy to go
    // by.
    const std::string dump = ReadFile(scratch.File("KEEP.HEX")), vocabulary = ReadFile(speech);

    // The rows reach the same few files by different routes: a path through "..", symbolic links,
    // another letter case, and a dump named without its ending.
    const struct {
        std::string output, dump, what;
    } cases[] = {
        {scratch.File("KEEP.HEX"), scratch.File("KEEP.HEX"), "is the dump itself"},
        {scratch.File("sub/../KEEP.HEX"), scratch.File("KEEP.HEX"), "is the dump itself"},
        {scratch.File("LINK.PRT"), scratch.File("KEEP.HEX"), "is the dump itself"},
        {scratch.File("KEEP.HEX"), scratch.File("KEEP"), "is the dump itself"},  // found by the name without "."
        {scratch.File("KEEP.DAT"), scratch.File("KEEP.HEX"), "is the dump's cache"},  // not there yet
        {scratch.File("keep.dat"), scratch.File("KEEP.HEX"), "is the dump's cache"},  // in another case
        {scratch.File("keep.hex"), scratch.File("KEEP.HEX"), "is the dump itself"},
        {scratch.File("TOCACHE.PRT"), scratch.File("KEEP.HEX"), "is the dump's cache"},
        {scratch.File("VOCAB.PRT"), scratch.File("KEEP.HEX"), "is the vocabulary speech.dat"},
        {speech, scratch.File("KEEP.HEX"), "is the vocabulary speech.dat"},
    };
    for (const auto& c : cases) {
        // The output is named by the route under test, and the message must repeat it as given and
        // not as resolved.
        const CliRun run = Telvaran({"--report", "e", "--output", c.output, c.dump});
        EXPECT_EQ(run.status, exitstatus::Usage) << c.output;
        EXPECT_EQ(run.err, "telvaran: " + c.output + ": " + c.what + "; choose another output file\n");
        EXPECT_EQ(ReadFile(scratch.File("KEEP.HEX")), dump);
        // A refusal has to come before any writing. Had the report gone to KEEP.DAT, or had the
        // run made a cache, the file would exist now.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("KEEP.DAT")));
    }
    // Replacing an output by renaming a new file over it would turn the link into a plain file,
    // even with KEEP.HEX untouched.
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.File("LINK.PRT")));
    EXPECT_EQ(ReadFile(speech), vocabulary);

    // A vocabulary written where the program looks first would be found by every later
    // run, though none is there yet.
    {
        // The bare names in the loop are resolved from the working folder, so the run has to
        // happen inside the scratch folder for them to point there.
        const testing::WorkingFolder inside(scratch.path);
        for (const std::string& output : {std::string("speech.dat"), std::string("SPEECH.DAT"),
                                          BuildPath("../share/telvaran/speech.dat")}) {
            const CliRun run = Telvaran({"--report", "e", "--output", output, scratch.File("KEEP.HEX")});
            EXPECT_EQ(run.status, exitstatus::Usage) << output;
            EXPECT_EQ(run.err, "telvaran: " + output + ": would be taken for the vocabulary speech.dat; choose another output file\n");
        }
        // Both spellings are looked for, as on a file system that tells case apart they are two
        // different files.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("speech.dat")));
        EXPECT_FALSE(std::filesystem::exists(scratch.File("SPEECH.DAT")));
    }

    // An existing cache, and a cache given as the dump.
    ASSERT_EQ(Telvaran({"--convert", scratch.File("KEEP.HEX")}).status, 0);
    // From here on the cache exists, so the same link as in the table now leads to a real file and
    // the other way of recognising it is tested.
    const std::string cache = ReadFile(scratch.File("KEEP.DAT"));
    const CliRun ofCache = Telvaran({"--report", "e", "--output", scratch.File("TOCACHE.PRT"), scratch.File("KEEP.HEX")});
    EXPECT_EQ(ofCache.status, exitstatus::Usage);
    EXPECT_NE(ofCache.err.find(": is the dump's cache;"), std::string::npos) << ofCache.err;
    // The same file is both dump and output. The expected words are "is the dump itself", so that
    // relation must win over "is the dump's cache".
    const CliRun fromCache = Telvaran({"--report", "e", "--output", scratch.File("KEEP.DAT"), scratch.File("KEEP.DAT")});
    EXPECT_EQ(fromCache.status, exitstatus::Usage);
    EXPECT_NE(fromCache.err.find(": is the dump itself;"), std::string::npos) << fromCache.err;
    EXPECT_EQ(ReadFile(scratch.File("KEEP.DAT")), cache);
    EXPECT_FALSE(TemporaryReportIn(scratch.path));
}

// Runs the built program with file as its descriptor onto, its other output and standard
// error going to errors; returns its exit status, or -1 when it did not exit.
int RunWithDescriptor(const std::vector<std::string>& arguments, int file, int onto, const std::string& errors) {
    const std::string program = BuildPath("telvaran");
    // argv is built before the fork, leaving the child little to do. It only points into program
    // and arguments, which outlive the call to execv; the const_cast is there because execv takes
    // char* and does not write through it.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // O_APPEND keeps what earlier runs wrote to errors, so a caller that wants only this run's
        // text has to remove the file first.
        const int said = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Both standard streams go to errors first, and the next line then takes onto away from
        // them; in the other order the caller's file would be lost when onto is 1 or 2. _exit ends
        // the child without flushing the buffers or running the exit handlers it copied from the
        // test.
        if (said < 0 || ::dup2(said, STDOUT_FILENO) < 0 || ::dup2(said, STDERR_FILENO) < 0) ::_exit(99);
        // dup2 clears close-on-exec on the new descriptor but does nothing when both numbers are
        // equal. If open happened to return 5 and onto is 5, the flag would stay set and the
        // program would start without the file, so fcntl clears it.
        if (file == onto ? ::fcntl(onto, F_SETFD, 0) != 0 : ::dup2(file, onto) < 0) ::_exit(99);
        ::execv(program.c_str(), argv.data());
        ::_exit(98);
    }
    int status = 0;
    // The order of the tests matters: with child at -1 after a failed fork, waitpid would wait for
    // just any child of the test.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// An output that names one of the run's own descriptors is written through it, as the
// shell's redirections expect: a log appended to keeps its earlier lines, and a file the
// shell opened around the run keeps what came before and gets what comes after.
TEST(CommandLine, AnOutputNamingADescriptorOfTheRunIsWrittenThroughIt) {
    // The expected text and the text under test come from separate runs. A fixed moment keeps a
    // date in the report from making them differ.
    const SourceDateVariable date(testing::GoldenMoment);
    const std::string report = Telvaran({"--report", "e", Sample("standard")}).out;
    ASSERT_FALSE(report.empty());
    // The rows name one descriptor in several ways (/dev/stdout, /dev/fd/1, /proc/self/fd/1) and
    // include 5, which is not a standard stream.
    const struct {
        const char* output;
        int descriptor;
        bool append;  // >> log.txt; else { echo HEADER; ...; echo FOOTER; } > all.txt
    } cases[] = {
        {"/dev/stdout", STDOUT_FILENO, true},   {"/dev/stdout", STDOUT_FILENO, false},
        {"/dev/fd/1", STDOUT_FILENO, true},     {"/proc/self/fd/1", STDOUT_FILENO, false},
        {"/dev/stderr", STDERR_FILENO, true},   {"/dev/fd/5", 5, false},
        {"/proc/self/fd/5", 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + (c.append ? " appended" : " opened around the run"));
        ScratchFolder scratch;
        const std::string all = scratch.File("all.txt");
        testing::WriteText(all, "earlier line\n");
        // O_APPEND keeps "earlier line", O_TRUNC drops it. O_CLOEXEC closes this number in the
        // program, which then holds the file only under the descriptor RunWithDescriptor sets up.
        const int file = ::open(all.c_str(), O_WRONLY | O_CLOEXEC | (c.append ? O_APPEND : O_TRUNC));
        ASSERT_GE(file, 0);
        // Six letters and the newline make 7 bytes. In the rows without O_APPEND this moves the
        // shared file position to 7, where the report must begin.
        ASSERT_EQ(::write(file, "HEADER\n", 7), 7);
        const int status = RunWithDescriptor({"--report", "e", "--output", c.output, Sample("standard")}, file,
                                             c.descriptor, scratch.File("said.txt"));
        // The test's descriptor and the program's share one file position, so FOOTER lands right
        // behind the report. Had the program opened the file anew by name, it would have started
        // at 0 and overwritten HEADER, and FOOTER would land at 7, inside the report.
        ASSERT_EQ(::write(file, "FOOTER\n", 7), 7);
        ::close(file);
        EXPECT_EQ(status, 0) << ReadFile(scratch.File("said.txt"));
        EXPECT_EQ(ReadFile(all), (c.append ? "earlier line\n" : "") + std::string("HEADER\n") + report + "FOOTER\n");
        // said.txt collects whichever standard streams the row did not redirect. With descriptor 2
        // under test it holds only standard output, which is not compared; in the other rows it
        // holds standard error and must be empty.
        if (c.descriptor != STDERR_FILENO) {
            EXPECT_EQ(ReadFile(scratch.File("said.txt")), "");
        }
        EXPECT_FALSE(TemporaryReportIn(scratch.path));
    }
}

// A cache's download is no output either: --convert would read the report as the dump.
// The names are found in any case, the download there or not.
TEST(CommandLine, AnOutputThatIsTheDownloadOfACacheIsRefused) {
    ScratchFolder scratch;
    std::filesystem::copy_file(Sample("standard"), scratch.File("E2PROM.HEX"));
    ASSERT_EQ(Telvaran({"--convert", scratch.File("E2PROM.HEX")}).status, 0);
    // This cache has no dump beside it, and its name is in mixed case, so the rows can ask for a
    // download name that exists in no spelling.
    std::filesystem::copy_file(scratch.File("E2PROM.DAT"), scratch.File("std.DAT"));
    const std::string download = ReadFile(scratch.File("E2PROM.HEX"));
    // The first two rows aim at the dump that is there, exactly and in another case. The last two
    // aim at one that is not, and the last also names the cache itself in another case.
    const struct {
        std::string output, dump;
    } cases[] = {
        {scratch.File("E2PROM.HEX"), scratch.File("E2PROM.DAT")},
        {scratch.File("e2prom.hex"), scratch.File("E2PROM.DAT")},
        {scratch.File("STD.HEX"), scratch.File("std.DAT")},  // not there: the next download's name
        {scratch.File("std.hex"), scratch.File("STD.dat")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output + " of " + c.dump);
        const CliRun run = Telvaran({"--report", "e", "--output", c.output, c.dump});
        EXPECT_EQ(run.status, exitstatus::Usage);
        EXPECT_EQ(run.err, "telvaran: " + c.output + ": is the HEX dump the cache is made from; choose another output file\n");
    }
    EXPECT_EQ(ReadFile(scratch.File("E2PROM.HEX")), download);
    // The refused run must not have created the download under either spelling, or a later
    // --convert would read a report.
    EXPECT_FALSE(std::filesystem::exists(scratch.File("STD.HEX")));
    EXPECT_FALSE(std::filesystem::exists(scratch.File("std.hex")));
}

// Standard output the shell opened on the dump, its cache, its download or the
// vocabulary (">> E2PROM.DAT") is refused as --output=/dev/stdout is, and the file keeps
// every byte; the default output and "-" alike.
TEST(CommandLine, StandardOutputOnAFileTheRunReadsIsRefused) {
    ScratchFolder scratch;
    const testing::WorkingFolder inside(scratch.path);  // speech.dat here is the one found
    // A copy in the working folder takes the redirection, so a failure would damage the copy and
    // not the vocabulary the other tests use.
    std::filesystem::copy_file(FindSpeechFile(BuildPath("telvaran")), scratch.File("speech.dat"));
    std::filesystem::copy_file(Sample("standard"), scratch.File("s2.HEX"));
    ASSERT_EQ(Telvaran({"--convert", scratch.File("s2.HEX")}).status, 0);
    // The first three rows use the same pair of files and differ in which one is read and which is
    // written; the expected words follow from that relation.
    const struct {
        const char* file;
        const char* dump;
        const char* what;
    } cases[] = {
        {"s2.DAT", "s2.DAT", "is the dump itself"},
        {"s2.DAT", "s2.HEX", "is the dump's cache"},
        {"s2.HEX", "s2.DAT", "is the HEX dump the cache is made from"},
        {"speech.dat", "s2.DAT", "is the vocabulary speech.dat"},
    };
    for (const auto& c : cases) {
        for (const bool dash : {false, true}) {
            SCOPED_TRACE(std::string(c.dump) + " >> " + c.file + (dash ? " with --output -" : ""));
            const std::string before = ReadFile(scratch.File(c.file));
            const int file = ::open(scratch.File(c.file).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(file, 0);
            std::vector<std::string> arguments{"--report=e", "--plain", c.dump};
            // Put in front of --report, which also shows that --output may come before the mode it
            // belongs to.
            if (dash) arguments.insert(arguments.begin(), {"--output", "-"});
            const std::string said = scratch.File("said.txt");
            // RunWithDescriptor appends to said.txt, so a message from the previous round would
            // spoil the exact comparison below.
            std::filesystem::remove(said);
            const int status = RunWithDescriptor(arguments, file, STDOUT_FILENO, said);
            ::close(file);
            EXPECT_EQ(status, exitstatus::Usage);
            EXPECT_EQ(ReadFile(said), std::string("telvaran: standard output: ") + c.what + "; send it to another file\n");
            // Opened for appending, the file would have grown by whatever was written, so equal
            // contents prove that not a byte got through.
            EXPECT_EQ(ReadFile(scratch.File(c.file)), before);
        }
    }
    // Every mode that reads dumps while it writes standard output: a check appended to
    // its own dump would read its fault lines back as it writes them.
    const std::vector<std::vector<std::string>> modes = {
        {"--check", "s2.HEX"}, {"--textconv", "s2.HEX"}, {"--diff", "s2.HEX", "s2.DAT"},
        {"--diff", "--format=summary", "s2.DAT", "s2.HEX"}, {"--compare", "s2.HEX", "s2.DAT"}};
    for (const std::vector<std::string>& arguments : modes) {
        SCOPED_TRACE(arguments.front() + " >> s2.HEX");
        const std::string before = ReadFile(scratch.File("s2.HEX"));
        std::filesystem::remove(scratch.File("said.txt"));
        const int dump = ::open(scratch.File("s2.HEX").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(dump, 0);
        const int status = RunWithDescriptor(arguments, dump, STDOUT_FILENO, scratch.File("said.txt"));
        ::close(dump);
        EXPECT_EQ(status, exitstatus::Usage);
        const std::string said = ReadFile(scratch.File("said.txt"));
        // What follows "is the " depends on how s2.HEX relates to the files named, so only the
        // fixed start and end of the message are checked.
        EXPECT_TRUE(said.starts_with("telvaran: standard output: is the ") && said.ends_with("; send it to another file\n"))
            << said;
        EXPECT_EQ(ReadFile(scratch.File("s2.HEX")), before);
    }
    // Another file takes the report.
    const int file = ::open(scratch.File("log.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    // The counterpart to the refusals: appending to a file the run does not read must still
    // succeed, so a rule that refused every redirected file would fail here.
    EXPECT_EQ(RunWithDescriptor({"--report=e", "--plain", "s2.DAT"}, file, STDOUT_FILENO, scratch.File("said.txt")), 0);
    ::close(file);
    EXPECT_NE(ReadFile(scratch.File("log.txt")).find("Initial ID"), std::string::npos);
}

// "-" is standard output, not a file of that name.
TEST(CommandLine, AnOutputOfADashIsStandardOutput) {
    ScratchFolder scratch;
    // A file really named "-" would appear in the working folder, which is the place the last
    // check looks.
    const testing::WorkingFolder inside(scratch.path);
    const SourceDateVariable date(testing::GoldenMoment);
    const CliRun dash = Telvaran({"--report", "e", "--output", "-", Sample("standard")});
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, Telvaran({"--report", "e", Sample("standard")}).out);
    EXPECT_FALSE(std::filesystem::exists(scratch.File("-")));
}

// The disk fills while the reports are written (a file-size limit stands in for a full
// disk): the old output stays whole, no temporary is left, and the status says so.
TEST(CommandLine, AnOutputOnAFullDiskKeepsTheOldFile) {
    ScratchFolder scratch;
    // Any contents would do, as long as they cannot be mistaken for part of a new report.
    const std::string old = "the report of last week\n\f";
    std::ofstream(scratch.File("ALL.PRT"), std::ios::binary) << old;
    CliRun run;
    {
        // The inner block ends the limit's life before the checks. Without the limit in force the
        // run would simply succeed, hence the ASSERT.
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.applied);
        // Report "p" has to come out longer than 4096 bytes for this test to mean anything, since
        // a shorter one would fit under the limit.
        run = Telvaran({"--report", "p", "--output", scratch.File("ALL.PRT"), Sample("standard")});
    }
    EXPECT_EQ(run.status, exitstatus::OutputFailed);
    // The system's words for going over a file-size limit. They differ from the "No space left on
    // device" of a device that is really full.
    EXPECT_EQ(run.err, "telvaran: " + scratch.File("ALL.PRT") + ": File too large\n");
    EXPECT_EQ(ReadFile(scratch.File("ALL.PRT")), old);
    EXPECT_FALSE(TemporaryReportIn(scratch.path));
}

// A named pipe gets the text as it is written and stays a pipe. The reader is opened
// without waiting, so an output put in the pipe's place fails the test instead of hanging.
TEST(CommandLine, ANamedPipeAsOutputIsWrittenDirectly) {
    ScratchFolder scratch;
    const std::string pipe = scratch.File("PIPE");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing waits until it has a reader, so this end must be open before the
    // run starts. O_NONBLOCK lets this open return at once although there is no writer yet.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Nothing is read until the run is over, so the whole report has to fit in the pipe's buffer;
    // a longer one would leave the writer waiting.
    const CliRun run = Telvaran({"--report", "e", "--plain", "--output", pipe, Sample("standard")});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string got;
    char buffer[4096];
    // read returns 0 once the pipe is empty and its writer has closed it, and -1 on an error or
    // when no data is ready; both end the loop.
    for (ssize_t length; (length = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(length));
    ::close(reader);
    EXPECT_EQ(got, Telvaran({"--report", "e", "--plain", Sample("standard")}).out);
    struct stat info {};
    // lstat looks at the name itself and does not follow links, so a link or a plain file put in
    // the pipe's place would be noticed.
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(TemporaryReportIn(scratch.path));
}

// Equal input gives status 0 and not a single byte of output, not even a summary line.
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
    // Finds the start of the record by skipping one newline for every 16 bytes of address, so the
    // dump must hold full rows in address order from 0. Address 845 is 52 * 16 + 13: it skips 52
    // lines and lands on the 53rd.
    const size_t lineStart = [&] {
        size_t start = 0;
        for (int row = 0; row < address / 16; ++row) start = dump.find('\n', start) + 1;
        return start;
    }();
    // Room for two digits and the closing zero. The value must be 0 to 255: 256 would print as
    // "100" and be cut to "10".
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", value);
    // Data starts at offset 9, after the colon, two digits of count, four of address and two of
    // type. For address 845, column 13, the pair is at 9 + 26 = 35.
    dump.replace(lineStart + 9 + 2 * (address % 16), 2, pair);
    std::vector<int> values;
    // The checksum covers 20 bytes: count, two of address, type and 16 of data. They are read
    // after the replacement, so the new value is included.
    for (int i = 0; i < 20; ++i) values.push_back(std::stoi(dump.substr(lineStart + 1 + 2 * i, 2), nullptr, 16));
    dump.replace(lineStart + 41, 2, testing::ChecksumText(values));
    return dump;
}

// Reads the byte WithByte would change, by the same row and column arithmetic and with the same
// needs: address 845 is the pair at offset 35 of the 53rd line.
int ByteOf(const std::string& dump, int address) {
    size_t start = 0;
    for (int row = 0; row < address / 16; ++row) start = dump.find('\n', start) + 1;
    return std::stoi(dump.substr(start + 9 + 2 * (address % 16), 2), nullptr, 16);
}

TEST(CommandLine, CheckListsEveryFaultOfADamagedDump) {
    ScratchFolder scratch;
    std::string dump = ReadFile(Sample("standard"));
    // Start of a line counted from 1. It searches dump anew on every call, so after an insertion
    // the same number means a different line.
    auto lineAt = [&](int number) {
        size_t start = 0;
        for (int n = 1; n < number; ++n) start = dump.find('\n', start) + 1;
        return start;
    };
    // Picks '1' for a '0' and '0' for anything else, so the character surely changes and stays a
    // hex digit. The fault is then a wrong sum and not an unreadable record.
    dump[lineAt(3) + 41] = dump[lineAt(3) + 41] == '0' ? '1' : '0';  // wrong checksum
    // Offset 12 is the second digit of the second data byte, as data begins at 9. The stored
    // checksum is left alone and no longer fits.
    dump[lineAt(200) + 12] = dump[lineAt(200) + 12] == '0' ? '1' : '0';  // a data digit
    // The last of 384 rows: 383 * 16 = 6128, which is 17F0 in hex. Its sum is 16 + 23 + 240 + 16 *
    // 255 = 4359, leaving 7 over 256s, and 256 - 7 = 249 is F9. The checksum is therefore right in
    // value and differs only in case. The 43 characters leave the line end in place.
    dump.replace(lineAt(384), 43, ":1017F000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFf9");  // lower case
    dump.insert(lineAt(10), "garbage\r\n");
    std::ofstream(scratch.File("BAD.HEX"), std::ios::binary) << dump;

    const CliRun check = Telvaran({"--check", scratch.File("BAD.HEX")});
    EXPECT_EQ(check.status, exitstatus::Differs) << check.err;
    const std::string name = scratch.File("BAD.HEX");
    const auto lines = testing::SplitLines(check.out);
    // Four faults and a closing summary. The faults come in line order, not grouped by kind.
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
    ScratchFolder scratch;
    const std::string sample = ReadFile(Sample("standard"));
    // The Initial ID timer's low byte, and bit 7 of macro set 0's first byte.
    constexpr int TimerLow = (53 - 1) * 16 + (14 - 1), MacroFirst = (3 - 1) * 16 + (9 - 1);
    // The mask keeps the sum in one byte: 240 + 36 = 276 becomes 20. Adding 36 can never give the
    // old value back, so a difference is certain.
    std::string changed = WithByte(sample, TimerLow, (ByteOf(sample, TimerLow) + 36) & 0xFF);
    // Works on the already changed text, so both edits end up in the file. The exclusive or flips
    // bit 7 whatever it was: 05 becomes 85, and 85 becomes 05.
    changed = WithByte(changed, MacroFirst, ByteOf(changed, MacroFirst) ^ 0x80);
    std::ofstream(scratch.File("NEW.HEX"), std::ios::binary) << changed;

    const CliRun diff = Telvaran({"--diff", Sample("standard"), scratch.File("NEW.HEX")});
    EXPECT_EQ(diff.status, exitstatus::Differs) << diff.err;
    const auto lines = testing::SplitLines(diff.out);
    std::vector<std::string> titles, changes;
    for (const auto& line : lines) {
        // rfind with position 0 can only match at the start of the line, so this asks whether the
        // line begins with "=== ".
        if (line.rfind("=== ", 0) == 0) titles.push_back(line);
        if (!line.empty() && (line[0] == '-' || line[0] == '+')) changes.push_back(line);
    }
    // The exact list also proves that reports without a change get no title.
    EXPECT_EQ(titles, (std::vector<std::string>{"=== Timers", "=== Macro Sets"})) << diff.out;
    // One changed line in each of two reports, shown once as removed and once as added.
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

namespace telvaran {
namespace {

// The same second argument is passed for any size, and JunkValue relies on the first four bytes
// being those that begin JUNK.DAT.
std::string NoiseBytes(size_t size) { return testing::RandomBytes(size, 614); }

// The caches of the samples and damaged ones made from them, in a scratch folder.
struct Caches {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // two paths below ask scratch for theirs.
    ScratchFolder scratch;
    std::string standard = scratch.File("E2PROM.DAT");
    std::string expanded = scratch.File("BIG.DAT");
    // The good caches must be made first, as CUT.DAT and TAIL.DAT are built from them. EXPECT is
    // used because a gtest ASSERT returns from its function and cannot be used in a constructor.
    Caches() {
        std::filesystem::copy_file(Sample("standard"), scratch.File("E2PROM.HEX"));
        std::filesystem::copy_file(Sample("expanded"), scratch.File("BIG.HEX"));
        EXPECT_EQ(Telvaran({"--convert", scratch.File("E2PROM.HEX")}).status, 0);
        EXPECT_EQ(Telvaran({"--convert", scratch.File("BIG.HEX")}).status, 0);
        // Exactly the size of a standard cache, so it can only be refused for what it contains.
        std::ofstream(scratch.File("JUNK.DAT"), std::ios::binary) << NoiseBytes(24576);
        // 25000 bytes are 6250 values of 4 bytes. That is 390 full rows of 16 and 10 more, so the
        // first missing value is row 391, offset 11, as the tests expect.
        std::ofstream(scratch.File("CUT.DAT"), std::ios::binary) << ReadFile(expanded).substr(0, 25000);
        std::ofstream(scratch.File("TINY.DAT"), std::ios::binary) << NoiseBytes(100);
        // 24576 + 14 = 24590 bytes. The tests expect this to count as a standard image with a
        // tail, while the 25000 bytes of CUT.DAT count as an expanded image cut short.
        std::ofstream(scratch.File("TAIL.DAT"), std::ios::binary) << ReadFile(standard) + "fourteen bytes";
    }
    // Works out how the first value of JUNK.DAT reads in the program's message, so that the
    // expected text need not be written down.
    std::string JunkValue() const {
        const std::string junk = NoiseBytes(4);
        uint32_t bits = 0;
        // Puts the bytes together lowest first: 00 00 80 3F gives 3F800000, which is the float 1.
        // The cast to unsigned char matters where char is signed, since F0 would otherwise widen
        // to FFFFFFF0 and set the higher bits.
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<unsigned char>(junk[i])) << (8 * i);
        char text[32];
        // %g gives at most six significant digits. The program's message must print the value the
        // same way for the comparisons to hold.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(std::bit_cast<float>(bits)));
        return text;
    }
};

// The message must give the first bad value and what is wrong with it, in a report and in a diff
// alike. The two good caches are in the table to show that the checks do not refuse everything.
TEST(CommandLine, ADamagedCacheIsRefusedNamingItsFirstBadValue) {
    Caches caches;
    const std::string junk = caches.scratch.File("JUNK.DAT"), cut = caches.scratch.File("CUT.DAT");
    const std::string advice = ". Load the .HEX dump to rebuild it.\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--report", "e", junk}, exitstatus::Unreadable,
         "telvaran: " + junk + ": damaged: row 1, offset 1 holds " + caches.JunkValue() + ", not a whole number 0-255" + advice},
        {{"--report", "e", cut}, exitstatus::Unreadable,
         "telvaran: " + cut + ": damaged: row 391, offset 11 is missing (the file has 25000 of 32768 bytes)" + advice},
        {{"--diff", caches.standard, cut}, exitstatus::Unreadable,
         "telvaran: " + cut + ": damaged: row 391, offset 11 is missing (the file has 25000 of 32768 bytes)" + advice},
        {{"--report", "e", caches.scratch.File("TINY.DAT")}, exitstatus::Unreadable,
         "telvaran: " + caches.scratch.File("TINY.DAT") + ": too short for an image cache\n"},
        {{"--report", "e", "--plain", caches.standard}, exitstatus::Success, ""},
        {{"--report", "e", "--plain", caches.expanded}, exitstatus::Success, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const CliRun run = Telvaran(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        // A refused cache must print nothing at all on standard output, not even the start of a
        // report, and a good one must print something.
        EXPECT_EQ(run.out.empty(), c.status != exitstatus::Success);
    }
    // The good caches give the lines their dumps give.
    EXPECT_EQ(Telvaran({"--report", "e", "--plain", caches.expanded}).out,
              Telvaran({"--report", "e", "--plain", caches.scratch.File("BIG.HEX")}).out);
}

// --check treats damage as its finding: the text goes to standard output with status Differs. The
// same files given to --report are errors on standard error with status Unreadable.
TEST(CommandLine, CheckOfACacheSaysItIsACacheAndNamesItsFault) {
    Caches caches;
    const std::string advice = ". Load the .HEX dump to rebuild it.\n";
    struct Case {
        std::string name;
        int status;
        std::string out;  // after the name
    };
    const Case cases[] = {
        {"E2PROM.DAT", exitstatus::Success, ": a cache of a standard image of 384 rows\n"},
        {"BIG.DAT", exitstatus::Success, ": a cache of an expanded image of 512 rows\n"},
        {"TAIL.DAT", exitstatus::Success,
         ": a cache of a standard image of 384 rows (the 14 bytes past its rows are not read)\n"},
        {"JUNK.DAT", exitstatus::Differs,
         ": a cache of a standard image of 384 rows, damaged: row 1, offset 1 holds " + caches.JunkValue() +
             ", not a whole number 0-255" + advice},
        {"CUT.DAT", exitstatus::Differs,
         ": a cache of an expanded image of 512 rows, damaged: row 391, offset 11 is missing (the file has 25000 of "
         "32768 bytes)" + advice},
        {"TINY.DAT", exitstatus::Differs,
         ": a cache too short for an image (100 bytes, a standard image needs 24576). Load the .HEX dump to rebuild "
         "it.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = caches.scratch.File(c.name);
        const CliRun run = Telvaran({"--check", path});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, path + c.out);
        EXPECT_EQ(run.err, "");
    }
    // A file that cannot be opened leaves nothing to judge, so even --check reports it on standard
    // error as Unreadable.
    const CliRun missing = Telvaran({"--check", caches.scratch.File("NONE.DAT")});
    EXPECT_EQ(missing.status, exitstatus::Unreadable);
    EXPECT_EQ(missing.err, "telvaran: " + caches.scratch.File("NONE.DAT") + ": No such file or directory\n");
}

// Runs the command line in a child process, its standard output thrown away, and returns
// the child's peak resident memory in kilobytes and its exit status.
std::pair<long, int> PeakOfChild(const std::vector<std::string>& arguments) {
    // The child runs the command in the forked copy, with no exec, so its memory figure includes
    // what it took over from the test.
    const pid_t child = ::fork();
    if (child == 0) {
        std::ofstream out("/dev/null");
        std::ostringstream err;
        CommandLine command = ParseCommandLine(arguments);
        ::_exit(RunCommandLine(command, out, err));
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. getrusage for all children would give the largest
    // peak so far, and a second measurement could then hide behind the first.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return {-1, -1};
    // ru_maxrss is in kilobytes on Linux. A child killed by a signal has no exit status and gives
    // -1, which no expected status matches.
    return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(CommandLine, CheckOfTwentyMegabytesOfEmptyLinesKeepsItsMemoryFlat) {
    ScratchFolder scratch;
    const std::string empty = scratch.File("EMPTY.HEX");
    {
        // Written a megabyte at a time, so the test holds no copy of the file.
        std::ofstream file(empty, std::ios::binary);
        const std::string lines(1 << 20, '\n');
        for (int megabyte = 0; megabyte < 20; ++megabyte) file << lines;
    }
    ASSERT_EQ(std::filesystem::file_size(empty), 20u << 20);

    // The child starts with the test's own memory; a check of a small dump measures that.
    const auto [baseline, baselineStatus] = PeakOfChild({"--check", Sample("standard")});
    // The allowed growth over the baseline is 16 * 1024 kilobytes, or 16 MiB. The file has 20 MiB,
    // so even holding it in memory once would go over.
    const auto [peak, status] = PeakOfChild({"--check", empty});
    ASSERT_EQ(baselineStatus, exitstatus::Success);
    ASSERT_EQ(status, exitstatus::Differs);  // 20,971,520 faults, no records
    // Kept in memory, the faults took over a gigabyte.
    EXPECT_LT(peak - baseline, 16L * 1024) << "kilobytes: " << baseline << " before, " << peak << " at the peak";
}

// Every mode that writes standard output fails with status 5 when it cannot be written;
// the ones that write nothing there have nothing to lose.
TEST(CommandLine, AFullStandardOutputFailsEveryModeThatWritesIt) {
    ASSERT_TRUE(FullDeviceIsThere()) << "/dev/full is not the full device";
    Caches caches;
    std::string changed = ReadFile(Sample("standard"));
    constexpr int TimerLow = (53 - 1) * 16 + (14 - 1);  // the Initial ID timer's low byte
    // Flipping the lowest bit always changes the byte, so the --diff row surely has something to
    // print and can fail on it.
    changed = WithByte(changed, TimerLow, ByteOf(changed, TimerLow) ^ 1);
    std::ofstream(caches.scratch.File("NEW.HEX"), std::ios::binary) << changed;
    std::string damaged = ReadFile(Sample("standard"));
    // No newline is skipped here, so offset 41 is the checksum of the first line.
    damaged[41] ^= 1;
    std::ofstream(caches.scratch.File("BAD.HEX"), std::ios::binary) << damaged;

    const std::string failed = "telvaran: standard output: No space left on device";
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // For --check there are good and bad files of both kinds, because the failure to write must
    // win over the status the check itself would give. The last three rows write nothing to
    // standard output and must succeed on the same full device.
    const Case cases[] = {
        {{"--help"}, exitstatus::OutputFailed},
        {{"--version"}, exitstatus::OutputFailed},
        {{"--check", Sample("standard")}, exitstatus::OutputFailed},
        {{"--check", caches.scratch.File("BAD.HEX")}, exitstatus::OutputFailed},
        {{"--check", caches.standard}, exitstatus::OutputFailed},
        {{"--check", caches.scratch.File("JUNK.DAT")}, exitstatus::OutputFailed},
        {{"--report", "e", "--plain", Sample("standard")}, exitstatus::OutputFailed},
        {{"--diff", Sample("standard"), caches.scratch.File("NEW.HEX")}, exitstatus::OutputFailed},
        {{"--diff", Sample("standard"), Sample("standard")}, exitstatus::Success},  // no differences: nothing written
        {{"--convert", caches.scratch.File("NEW.HEX")}, exitstatus::Success},       // writes only its cache
        {{"--report", "e", "--output", caches.scratch.File("E.PRT"), Sample("standard")}, exitstatus::Success},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        // Opened anew for every case, since a stream keeps its error state after a failed write. A
        // short text such as the version first sits in the stream's buffer, so the failure may not
        // show until the command flushes it.
        std::ofstream full("/dev/full");
        ASSERT_TRUE(full.is_open());
        CommandLine command = ParseCommandLine(c.arguments);
        // The same path the other tests hand to FindSpeechFile to locate the vocabulary.
        command.executablePath = BuildPath("telvaran");
        std::ostringstream err;
        EXPECT_EQ(RunCommandLine(command, full, err), c.status);
        const std::string said = err.str();
        if (c.status == exitstatus::OutputFailed) {
            EXPECT_EQ(said.substr(0, failed.size()), failed);
            // One newline means one message: the failure must not be reported again for later
            // writes.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
    // The --convert row is expected to succeed, and this shows that it did so by writing its cache
    // and not by doing nothing.
    EXPECT_TRUE(std::filesystem::exists(caches.scratch.File("NEW.DAT")));
}

// The program itself: its standard output is the one tested.
TEST(CommandLine, TheProgramExitsFiveWhenItsStandardOutputIsFull) {
    ASSERT_TRUE(FullDeviceIsThere()) << "/dev/full is not the full device";
    const std::string program = BuildPath("telvaran");
    ASSERT_TRUE(std::filesystem::exists(program)) << "build the telvaran target first";
    // One command that reads a dump and one that only prints a fixed text.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--check", Sample("standard")}, std::vector<std::string>{"--version"}}) {
        SCOPED_TRACE(arguments.front());
        const pid_t child = ::fork();
        if (child == 0) {
            const int full = ::open("/dev/full", O_WRONLY);
            const int quiet = ::open("/dev/null", O_WRONLY);
            // Standard error goes to /dev/null, as only the exit status is tested. Status 99 marks
            // a failed set-up and 98 a failed execv; neither is the expected 5, so such trouble
            // cannot pass for a full output.
            if (full < 0 || quiet < 0 || ::dup2(full, STDOUT_FILENO) < 0 || ::dup2(quiet, STDERR_FILENO) < 0) ::_exit(99);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(98);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit status has a meaning only if the program ended by itself; one killed by a
        // signal stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), exitstatus::OutputFailed);
    }
}

}  // namespace
}  // namespace telvaran
