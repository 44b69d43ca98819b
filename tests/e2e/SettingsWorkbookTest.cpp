// --format=xlsx on the command line: where the workbook's bytes may go, that they are the
// same for the same dump, and that no temporary folder is needed for them. What the
// workbook holds is read back by a spreadsheet library and program in
// tests/scripts/settings-workbook.py.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"

namespace telvaran::testing {
namespace {

// A zip archive's first bytes: a local file header.
bool IsZipArchive(const std::string& bytes) { return bytes.compare(0, 4, "PK\x03\x04", 4) == 0; }

// TMPDIR as a test wants it, and as it was afterwards.
struct TemporaryFolderVariable {
    explicit TemporaryFolderVariable(const char* value) {
        if (const char* old = std::getenv("TMPDIR")) previous = old;
        ::setenv("TMPDIR", value, 1);
    }
    ~TemporaryFolderVariable() {
        if (previous) ::setenv("TMPDIR", previous->c_str(), 1); else ::unsetenv("TMPDIR");
    }
    TemporaryFolderVariable(const TemporaryFolderVariable&) = delete;
    TemporaryFolderVariable& operator=(const TemporaryFolderVariable&) = delete;

    std::optional<std::string> previous;
};

TEST(SettingsWorkbook, TheSameDumpGivesTheSameBytesToStandardOutputOrAFile) {
    ScratchFolder scratch;
    const SourceDateVariable unset(nullptr);
    const CliRun first = Telvaran({"--report", "p", "--format=xlsx", Sample("expanded")});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(IsZipArchive(first.out));
    EXPECT_EQ(first.err, "");
    const std::string file = scratch.File("sites.xlsx");
    const CliRun second = Telvaran({"--report", "p", "--format=xlsx", "--output=" + file, Sample("expanded")});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(ReadFile(file) == first.out) << "the file differs from standard output's bytes";
    // The one date inside is SOURCE_DATE_EPOCH's where it is set.
    const SourceDateVariable moment(GoldenMoment);
    const CliRun dated = Telvaran({"--report", "p", "--format=xlsx", Sample("expanded")});
    ASSERT_EQ(dated.status, 0) << dated.err;
    EXPECT_FALSE(dated.out == first.out);
    EXPECT_TRUE(Telvaran({"--report", "p", "--format=xlsx", Sample("expanded")}).out == dated.out);
}

// A workbook goes to a program that opens it, never to a terminal; a file named by
// --output is fine from a terminal too.
TEST(SettingsWorkbook, ATerminalAsStandardOutputIsRefused) {
    ScratchFolder scratch;
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const std::string refusal =
        "telvaran: --format=xlsx writes a workbook, not text for a terminal: give --output=FILE or send standard "
        "output to a file or pipe\n";
    const Case cases[] = {
        {{"--report", "e", "--format=xlsx", Sample("standard")}, exitstatus::Usage},
        {{"--report", "e", "--format=xlsx", "--output=-", Sample("standard")}, exitstatus::Usage},
        {{"--compare", "--format=xlsx", Sample("standard"), Sample("expanded")}, exitstatus::Usage},
        {{"--report", "e", "--format=xlsx", "--output=" + scratch.File("e.xlsx"), Sample("standard")},
         exitstatus::Success},
    };
    for (const Case& c : cases) {
        CommandLine command = ParseCommandLine(c.arguments);
        command.executablePath = BuildPath("telvaran");
        command.outputOnTerminal = true;
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(command, out, err), c.status) << c.arguments.back();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), c.status == exitstatus::Usage ? refusal : "") << c.arguments[0];
    }
    EXPECT_TRUE(IsZipArchive(ReadFile(scratch / "e.xlsx")));
}

// The workbook is made in memory: a temporary folder that is not there changes nothing,
// and the --output file is replaced by the same bytes standard output gets.
TEST(SettingsWorkbook, AWorkbookNeedsNoTemporaryFolder) {
    ScratchFolder scratch;
    const SourceDateVariable unset(nullptr);
    const CliRun plain = Telvaran({"--report", "e", "--format=xlsx", Sample("standard")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string file = scratch.File("old.xlsx");
    WriteText(file, "the old workbook");
    const std::string missing = scratch.File("no-such-folder");
    const TemporaryFolderVariable folder(missing.c_str());
    const CliRun toFile = Telvaran({"--report", "e", "--format=xlsx", "--output=" + file, Sample("standard")});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.err, "");
    EXPECT_TRUE(ReadFile(file) == plain.out) << "the file is not the workbook standard output gets";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--report", "e", "--format=xlsx", Sample("standard")},
          std::vector<std::string>{"--compare", "--format=xlsx", Sample("standard"), Sample("expanded")}}) {
        const CliRun run = Telvaran(arguments);
        EXPECT_EQ(run.err, "") << arguments[0];
        EXPECT_TRUE(IsZipArchive(run.out)) << arguments[0];
    }
}

// --compare writes a workbook whether or not the dumps differ; the status says which.
TEST(SettingsWorkbook, CompareWritesAWorkbookAndSaysByItsStatusWhetherTheDumpsDiffer) {
    const CliRun same = Telvaran({"--compare", "--format=xlsx", Sample("standard"), Sample("standard")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_TRUE(IsZipArchive(same.out));
    const CliRun differ = Telvaran({"--compare", "--format=xlsx", Sample("standard"), Sample("expanded")});
    EXPECT_EQ(differ.status, 1) << differ.err;
    EXPECT_TRUE(IsZipArchive(differ.out));
    EXPECT_GT(differ.out.size(), same.out.size());
}

}  // namespace
}  // namespace telvaran::testing
