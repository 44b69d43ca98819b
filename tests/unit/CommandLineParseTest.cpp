/*
 * Pins what a command line does at two levels. Telvaran runs a whole command and gives back its
 * status, output text and error text, while ParseCommandLine stops at the parsed CommandLine,
 * whose error lacks the "telvaran: " prefix and the hint seen in a run. Tables of cases feed both,
 * and the helpers below shape the expected text and the failure messages. Runs whose pages carry a
 * date depend on SOURCE_DATE_EPOCH, so a SourceDateVariable has to be alive before they start.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/SourceDate.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/PageText.h"

namespace telvaran {
namespace {

using testing::BuildPath;
using testing::CliRun;
using testing::ScratchFolder;
using testing::SourceDateVariable;
using testing::Telvaran;
using testing::WorkingFolder;

// Without a newline, find gives npos and substr returns the whole text, so empty error text yields
// an empty first line. That is what lets an empty firstError stand for silence.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Brackets each argument so that a failure message shows where one ends and the next begins:
// "--report", "e" prints as [--report] [e], which a plain join would blur.
std::string Shown(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) shown += "[" + argument + "] ";
    return shown;
}

// The second line of a usage error, without its newline; the comparison adds that.
const std::string TryHelp = "Try 'telvaran --help'.";

TEST(CommandLineParse, OptionFormsHaveTheirStatusAndFirstErrorLine) {
    // The working folder, so that a dump can be named by a relative name that starts with '-'.
    ScratchFolder folder;
    // Declared after folder, so it is destroyed before it. The relative names in the table,
    // OUT.PRT included, resolve against this folder.
    WorkingFolder inside(folder.path);
    const std::string sample = BuildPath("samples/standard/E2PROM.HEX");
    // copy_file without an error code throws on failure, so a missing sample ends the test here
    // instead of showing up as wrong statuses in the table.
    std::filesystem::copy_file(sample, "D.HEX");
    std::filesystem::copy_file(sample, "-x.HEX");
    // Report pages carry a date. With the clock held, the two runs compared at the end of the test
    // can be equal byte for byte.
    SourceDateVariable fixedClock("1797933600");

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string firstError;  // the first line of standard error; empty: nothing there
    };
    // Each row pins which complaint comes first as well as the status. E.HEX is never created, yet
    // its row expects a usage error and not an unreadable file, so the arguments are judged before
    // a dump is opened. An option's value is left out of the unknown option message:
    // --frobnicate=1 is reported as --frobnicate.
    const Case cases[] = {
        {{"--report=e", "--plain", "D.HEX"}, exitstatus::Success, ""},
        {{"--report", "e", "--plain", "D.HEX"}, exitstatus::Success, ""},
        {{"D.HEX", "--plain", "--report=e"}, exitstatus::Success, ""},  // options after the dump
        {{"--rep=e", "--pl", "D.HEX"}, exitstatus::Success, ""},        // shortened, unambiguous
        {{"--report=i", "--macro-set=3", "--toll=L", "--remote-base-type=1", "--output=OUT.PRT", "D.HEX"},
         exitstatus::Success, ""},
        {{"--report", "e", "/mono", "D.HEX"}, exitstatus::Success, ""},  // "/mono" is no dump
        {{"--check", "--", "-x.HEX"}, exitstatus::Success, ""},
        {{"--", "D.HEX", "--check"}, exitstatus::Usage, "telvaran: unexpected argument --check"},
        {{"--check", "-x.HEX"}, exitstatus::Usage, "telvaran: unknown option -x"},
        {{"--report", "e", "--", "/mono"}, exitstatus::Unreadable, "telvaran: /mono: No such file or directory"},
        {{"--frobnicate"}, exitstatus::Usage, "telvaran: unknown option --frobnicate"},
        {{"--frobnicate=1", "D.HEX"}, exitstatus::Usage, "telvaran: unknown option --frobnicate"},
        {{"--re=e", "D.HEX"}, exitstatus::Usage, "telvaran: option --re is ambiguous (--report, --remote-base-type, --redact)"},
        {{"--plain=yes", "--report", "e", "D.HEX"}, exitstatus::Usage, "telvaran: --plain takes no value"},
        {{"--report"}, exitstatus::Usage, "telvaran: --report needs report letters a to p"},
        {{"--report=", "D.HEX"}, exitstatus::Usage, "telvaran: --report needs report letters a to p"},
        {{"--report=q", "D.HEX"}, exitstatus::Usage, "telvaran: --report needs report letters a to p, not q"},
        {{"--report", "e", "D.HEX", "--output"}, exitstatus::Usage, "telvaran: --output needs a file name"},
        {{"--report", "e", "--output=", "D.HEX"}, exitstatus::Usage, "telvaran: --output needs a file name"},
        {{"--report=e", "--macro-set=10", "D.HEX"}, exitstatus::Usage, "telvaran: --macro-set needs a number from 0 to 9, not 10"},
        {{"--report=e", "--toll", "X", "D.HEX"}, exitstatus::Usage, "telvaran: --toll needs L or D, not X"},
        {{"--report=e", "--remote-base-type"}, exitstatus::Usage, "telvaran: --remote-base-type needs 1 or 2"},
        {{"--report=e", "--check", "D.HEX"}, exitstatus::Usage, "telvaran: --report goes with --find, --diff or --compare, or alone"},
        {{"--report=e"}, exitstatus::Usage, "telvaran: --report needs a dump"},
        {{"--diff", "D.HEX"}, exitstatus::Usage, "telvaran: --diff needs two dumps"},
        {{"--check", "--plain", "D.HEX"}, exitstatus::Usage, "telvaran: --plain goes with --report or --find"},
        {{"D.HEX", "E.HEX"}, exitstatus::Usage, "telvaran: unexpected argument E.HEX"},
        {{"-h", "--bogus"}, exitstatus::Success, ""},
        {{"--vers"}, exitstatus::Success, ""},
        // git's modes take --redact in any order, and nothing else of the reports'.
        {{"--textconv", "--redact", "D.HEX"}, exitstatus::Success, ""},
        {{"D.HEX", "--redact", "--textconv"}, exitstatus::Success, ""},
        {{"--git-setup", "--redact"}, exitstatus::Success, ""},
        {{"--redact", "--git-setup"}, exitstatus::Success, ""},
        {{"--textconv", "--plain", "D.HEX"}, exitstatus::Usage, "telvaran: --plain goes with --report or --find"},
        {{"--git-setup", "--macro-set=3"}, exitstatus::Usage,
         "telvaran: --macro-set goes with --report, --find or --diff"},
    };
    for (const Case& c : cases) {
        const CliRun run = Telvaran(c.arguments);
        EXPECT_EQ(run.status, c.status) << Shown(c.arguments) << "\n" << run.err;
        // Success rows expect an empty first line. For the unreadable dump only this line is
        // pinned, since the stricter check below covers usage errors alone.
        EXPECT_EQ(FirstLine(run.err), c.firstError) << Shown(c.arguments);
        // A usage error is one line and the hint, never the whole usage text.
        if (c.status == exitstatus::Usage) {
            // Compares the whole text, so "--report=e" without a dump must give exactly "telvaran:
            // --report needs a dump", the hint, and nothing after it.
            EXPECT_EQ(run.err, c.firstError + "\n" + TryHelp + "\n") << Shown(c.arguments);
            EXPECT_TRUE(run.out.empty()) << Shown(c.arguments);
        }
    }
    // Both forms of a value are the same request.
    const CliRun joined = Telvaran({"--report=e", "--plain", "D.HEX"});
    // Rules out an empty match: without it, two runs that both print nothing would pass the next
    // comparison.
    EXPECT_FALSE(joined.out.empty());
    EXPECT_EQ(Telvaran({"--report", "e", "--plain", "D.HEX"}).out, joined.out);
    // Written by the one row above that gives --output=OUT.PRT, so this check has to stay after
    // the loop.
    EXPECT_TRUE(std::filesystem::is_regular_file("OUT.PRT"));
}

// The setup of a redacted driver names --redact in both of git's commands; the usual one
// offers it.
TEST(CommandLineParse, GitSetupWithRedactSetsUpTheRedactedDriver) {
    const std::string program = BuildPath("telvaran");
    const CliRun redacted = Telvaran({"--git-setup", "--redact"});
    EXPECT_EQ(redacted.status, 0);
    // The closing quote and newline belong to the sought text, so --redact must be the last word
    // of the command.
    EXPECT_NE(redacted.out.find("git config diff.telvaran.command '" + program + " --git-diff --redact'\n"),
              std::string::npos)
        << redacted.out;
    EXPECT_NE(redacted.out.find("git config diff.telvaran.textconv '" + program + " --textconv --redact'\n"),
              std::string::npos)
        << redacted.out;
    const CliRun usual = Telvaran({"--git-setup"});
    // The quote straight after --git-diff shows that the usual driver does not carry --redact.
    EXPECT_NE(usual.out.find("git config diff.telvaran.command '" + program + " --git-diff'\n"), std::string::npos);
    EXPECT_NE(usual.out.find(program + " --git-setup --redact\n"), std::string::npos) << usual.out;
    // Git hands an external diff command seven arguments: path, then file, hash and mode for the
    // old and the new side. --redact stands before them and is taken as an option; the seven must
    // come through in order, with nothing dropped.
    const CommandLine driver = ParseCommandLine({"--git-diff", "--redact", "P", "A", "1", "100644", "B", "2", "100644"});
    EXPECT_EQ(driver.error, "");
    EXPECT_TRUE(driver.redact);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(driver.files, (std::vector<std::string>{"P", "A", "1", "100644", "B", "2", "100644"}));
}

TEST(CommandLineParse, ValuesAndDumpsLandWhereTheyBelong) {
    const CommandLine report = ParseCommandLine(
        {"--report=aP", "--toll=l", "--macro-set=3", "--remote-base-type=1", "--output=/MONO.PRT", "D", "/MonO"});
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.mode, CliMode::Report);
    // Report letters are folded to lower case, so "aP" becomes "ap", whereas the toll letter on
    // the next line is folded to upper case.
    EXPECT_EQ(report.letters, "ap");
    EXPECT_EQ(report.toll, 'L');
    EXPECT_EQ(report.macroSet, 3);
    EXPECT_EQ(report.remoteBaseType, 1);
    EXPECT_EQ(report.output, "/MONO.PRT");  // a value is never taken for "/MONO"
    // The exact list also shows that "/MonO" was taken out as the switch and not kept as a second
    // dump.
    EXPECT_EQ(report.files, std::vector<std::string>{"D"});
    EXPECT_TRUE(report.mono);

    // A value that looks like an option is still the value.
    EXPECT_EQ(ParseCommandLine({"--report", "e", "--output", "--plain", "D"}).output, "--plain");

    // After "--" every argument is a dump, "/MONO" and "-" included.
    const CommandLine check = ParseCommandLine({"--diff", "--", "-x.HEX", "/MONO/E2PROM.HEX"});
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.files, (std::vector<std::string>{"-x.HEX", "/MONO/E2PROM.HEX"}));
    EXPECT_FALSE(check.mono);
    // A lone "-" is a dump even without "--", unlike "-x.HEX", which is then read as the unknown
    // option -x.
    EXPECT_EQ(ParseCommandLine({"--check", "-"}).files, std::vector<std::string>{"-"});

    // The interactive program: "/MONO" in any case, "--mono" and its short form.
    for (const std::vector<std::string>& mono :
         {std::vector<std::string>{"/mono"}, {"/MoNo"}, {"--mono"}, {"--mo"}, {"/MONO", "--mono"}}) {
        const CommandLine command = ParseCommandLine(mono);
        EXPECT_EQ(command.error, "") << Shown(mono);
        EXPECT_EQ(command.mode, CliMode::Interactive) << Shown(mono);
        EXPECT_TRUE(command.mono) << Shown(mono);
    }
    // "/" separates folders: "/MONO" inside a path is part of the dump's name.
    for (const char* path : {"./monolith/E2PROM.HEX", "A/MoNoB", "/MONO/E2PROM.HEX", "x/mono", "/MONO.HEX"}) {
        // The switch must be the whole argument. These paths hold the word at the start, in the
        // middle or at the end, and each has to stay a file name.
        const CommandLine check = ParseCommandLine({"--check", path});
        EXPECT_EQ(check.error, "") << path;
        EXPECT_EQ(check.files, std::vector<std::string>{path});
        EXPECT_FALSE(check.mono) << path;
        // The same path without --check goes to the interactive mode, where the switch would
        // matter.
        EXPECT_FALSE(ParseCommandLine({path}).mono) << path;
    }
    EXPECT_FALSE(ParseCommandLine({}).mono);
    EXPECT_EQ(ParseCommandLine({"--mono=1"}).error, "--mono takes no value");
    // One dash starts a group of short options, so the complaint names the first letter and not
    // the word.
    EXPECT_EQ(ParseCommandLine({"-mono"}).error, "unknown option -m");
    EXPECT_FALSE(ParseCommandLine({"/MON", "O"}).mono) << "the word is not made of two arguments";
    // One dump opens the interactive program on it; "/MONO" and "--mono" still count beside it.
    for (const std::vector<std::string>& withDump :
         {std::vector<std::string>{"dumps/e2prom.hex"}, {"/mono", "dumps/e2prom.hex"}, {"dumps/e2prom.hex", "--mono"}}) {
        const CommandLine command = ParseCommandLine(withDump);
        EXPECT_EQ(command.error, "") << Shown(withDump);
        EXPECT_EQ(command.mode, CliMode::Interactive) << Shown(withDump);
        EXPECT_EQ(command.files, std::vector<std::string>{"dumps/e2prom.hex"}) << Shown(withDump);
        // In this table a second argument is always the switch, so a size of 2 stands for mono
        // being set. A new row with two arguments but no switch would break this.
        EXPECT_EQ(command.mono, withDump.size() == 2) << Shown(withDump);
    }
    // After "--" even the exact word names a dump, also in the interactive mode.
    const CommandLine named = ParseCommandLine({"--", "/mono"});
    EXPECT_EQ(named.error, "");
    EXPECT_EQ(named.files, std::vector<std::string>{"/mono"});
    EXPECT_FALSE(named.mono);
    EXPECT_EQ(ParseCommandLine({"A.HEX", "B.HEX"}).error, "unexpected argument B.HEX");
    EXPECT_EQ(ParseCommandLine({"--plain", "A.HEX"}).error, "--plain goes with --report or --find");
}

// The parser keeps its state in the C library; each parse must start from nothing, even
// after one that stopped inside a group of short options (the sanitizer build sees a
// read of the freed arguments otherwise).
TEST(CommandLineParse, EachParseStartsAfresh) {
    // Repeating the sequence lets the last parse of one round precede the first of the next, so
    // leftovers are caught in that direction too.
    for (int round = 0; round < 3; ++round) {
        // Parsing stops at x with h still unread in the group. Were that h carried over, the next
        // parse could take it for the help option.
        EXPECT_EQ(ParseCommandLine({"-xh", "D"}).error, "unknown option -x");
        const CommandLine next = ParseCommandLine({"--check", "D"});
        EXPECT_EQ(next.error, "");
        EXPECT_EQ(next.files, std::vector<std::string>{"D"});
        // Fails if the dump D of the parse before were still in the list; likewise the next line
        // fails if the letter e survived.
        EXPECT_EQ(ParseCommandLine({"--report", "e"}).error, "--report needs a dump");
        EXPECT_EQ(ParseCommandLine({"--report"}).error, "--report needs report letters a to p");
    }
}

TEST(CommandLineParse, SourceDateEpochIsAWholeNumberOfSeconds) {
    struct Case {
        // A pointer, so that an unset variable (null) and an empty one are separate cases.
        const char* text;
        // Zero is a valid time, so a refusal needs nullopt and cannot be signalled by 0.
        std::optional<std::time_t> seconds;
    };
    // Leading zeros change nothing, and the text must be digits from end to end: signs, blanks, a
    // trailing newline, fractions and exponents are refused. The 26-digit number does not fit in
    // 64 bits and must be refused, not wrapped or clamped to the latest date.
    const Case cases[] = {
        {"0", 0},
        {"1797933600", 1797933600},
        {"0001797933600", 1797933600},
        {"253402300799", LatestSourceDate},  // 12-31-9999 23:59:59
        {"253402300800", std::nullopt},      // a five-digit year
        {"99999999999999999999999999", std::nullopt},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"12x", std::nullopt},
        {"1.5", std::nullopt},
        {"1e9", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5\n", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSourceDateEpoch(c.text), c.seconds) << (c.text ? c.text : "(unset)");
}

TEST(CommandLineParse, AWrongSourceDateEpochStopsTheReportsAlone) {
    const std::string dump = BuildPath("samples/standard/E2PROM.HEX");
    struct Case {
        const char* value;
        int status;
        std::string err;
    };
    // Ends in a newline because the error text is compared whole below.
    const std::string range = ": not a whole number of seconds from 0 to 253402300799\n";
    const Case cases[] = {
        {"12x", exitstatus::Usage, "telvaran: SOURCE_DATE_EPOCH=12x" + range},
        {"1.5", exitstatus::Usage, "telvaran: SOURCE_DATE_EPOCH=1.5" + range},
        {"-86400", exitstatus::Usage, "telvaran: SOURCE_DATE_EPOCH=-86400" + range},
        {"99999999999999999999", exitstatus::Usage, "telvaran: SOURCE_DATE_EPOCH=99999999999999999999" + range},
        {"1\n2", exitstatus::Usage, "telvaran: SOURCE_DATE_EPOCH=1?2" + range},  // one line whatever it holds
        {"86400", exitstatus::Success, ""},
        {"", exitstatus::Success, ""},  // empty counts as unset: the local time
        {nullptr, exitstatus::Success, ""},
    };
    for (const Case& c : cases) {
        SourceDateVariable variable(c.value);
        const char* shown = c.value ? c.value : "(unset)";
        const CliRun pages = Telvaran({"--report", "e", dump});
        EXPECT_EQ(pages.status, c.status) << shown;
        // Unlike the usage errors of the option table, this one expects its single line without
        // the hint, although the status is the same.
        EXPECT_EQ(pages.err, c.err) << shown;
        if (c.status != exitstatus::Success) {
            EXPECT_TRUE(pages.out.empty()) << shown;
        }
        // Plain pages depend on the variable too, so a wrong value must stop them with the same
        // status.
        const CliRun plain = Telvaran({"--report", "e", "--plain", dump});
        EXPECT_EQ(plain.status, c.status) << shown;
        // The other modes write no date and do not read it.
        EXPECT_EQ(Telvaran({"--check", dump}).status, exitstatus::Success) << shown;
    }
    // 86400 seconds are exactly one day after 01-01-1970 00:00:00 UTC. A page written in a local
    // time zone away from UTC would show another hour and fail below.
    SourceDateVariable dayOne("86400");
    const std::vector<std::string> lines = testing::SplitLines(Telvaran({"--report", "e", dump}).out);
    // Asserts, because the lines below index lines[1] and must not run on a shorter page.
    ASSERT_GE(lines.size(), 2u);
    // Skips the leading blanks and takes ten characters, the length of month-day-year; the time is
    // then read from the last eight characters of the same line.
    EXPECT_EQ(lines[1].substr(lines[1].find_first_not_of(' '), 10), "01-02-1970") << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 8), "00:00:00") << lines[1];
}

}  // namespace
}  // namespace telvaran
