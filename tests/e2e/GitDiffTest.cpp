// git's external diff of a dump, in a real repository made by the test: git diff, git log
// and git show name each changed setting, an added dump has every setting added, and a
// damaged one is shown by its faults while the diff goes on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

struct ShellRun {
    int status = -1;
    std::string out;  // standard output and standard error, as a terminal shows them
};

// A repository of the test's own, out of reach of the user's and the system's git
// settings.
class GitRepository {
public:
    GitRepository() {
        EXPECT_EQ(Run("git init -q . && git config user.name Test && git config user.email test@example.org").status, 0);
    }

    ShellRun Run(const std::string& command) const {
        const std::string line = "cd " + ShellQuoted(folder_.path.string()) + " && HOME=" +
                                 ShellQuoted(folder_.path.string()) +
                                 " GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_PAGER=cat LC_ALL=C " + "sh -c " +
                                 ShellQuoted(command) + " 2>&1";
        ShellRun run;
        FILE* pipe = ::popen(line.c_str(), "r");
        if (pipe == nullptr) return run;
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // Sets the driver up with the lines telvaran --git-setup prints: the git config lines
    // run, the others (less comments) into .gitattributes.
    void SetUpDriver() const {
        const CliRun setup = Telvaran({"--git-setup"});
        ASSERT_EQ(setup.status, 0) << setup.err;
        std::string attributes;
        for (const std::string& line : SplitLines(setup.out)) {
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("git ", 0) == 0) EXPECT_EQ(Run(line).status, 0) << line;
            else attributes += line + "\n";
        }
        WriteText(folder_ / ".gitattributes", attributes);
    }

    std::string Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((folder_ / name).parent_path());
        WriteText(folder_ / name, text);
        return name;
    }

private:
    ScratchFolder folder_;
};

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(text))
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

const std::string InitialIdChange = "Timers: Initial ID: 600 sec. -> 300 sec.";

// The Initial ID timer at 300 s.
std::string ChangedSample() { return DumpWithBytes(ReadFile(Sample("standard")), 0x034D, {0x30, 0x2A}); }

TEST(GitDiff, ShowsTheChangedSettingInDiffLogAndShow) {
    GitRepository git;
    git.SetUpDriver();
    git.Write("north/E2PROM.HEX", ReadFile(Sample("standard")));
    ASSERT_EQ(git.Run("git add -A && git commit -q -m sample").status, 0);
    git.Write("north/E2PROM.HEX", ChangedSample());
    ASSERT_EQ(git.Run("git commit -q -am 'Initial ID 300 s'").status, 0);

    const ShellRun diff = git.Run("git diff HEAD~1");
    EXPECT_EQ(diff.status, 0) << diff.out;
    EXPECT_EQ(diff.out, "diff --telvaran a/north/E2PROM.HEX b/north/E2PROM.HEX\n" + InitialIdChange + "\n");

    // git log and git show run an external diff when asked to.
    for (const char* command : {"git log -p --ext-diff -1", "git show --ext-diff HEAD"}) {
        const ShellRun shown = git.Run(command);
        EXPECT_EQ(shown.status, 0) << command << "\n" << shown.out;
        EXPECT_EQ(LinesWith(shown.out, "Timers:"), std::vector<std::string>{InitialIdChange}) << command << "\n" << shown.out;
    }
    // Without the external diff, git compares the report lines --textconv gives.
    for (const char* command : {"git log -p -1", "git diff --no-ext-diff --textconv HEAD~1"}) {
        const ShellRun lines = git.Run(command);
        EXPECT_EQ(lines.status, 0) << command << "\n" << lines.out;
        const std::vector<std::string> changed = LinesWith(lines.out, "Initial ID....");
        ASSERT_EQ(changed.size(), 2u) << command << "\n" << lines.out;
        EXPECT_TRUE(changed[0].starts_with("-") && changed[0].ends_with(" 600 sec.")) << changed[0];
        EXPECT_TRUE(changed[1].starts_with("+") && changed[1].ends_with(" 300 sec.")) << changed[1];
    }
    // The first commit added the dump: every one of its settings is added.
    const ShellRun first = git.Run("git show --ext-diff HEAD~1");
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(LinesWith(first.out, "Timers: Initial ID: ").size(), 1u) << first.out;
    EXPECT_NE(first.out.find("Timers: Initial ID: added 600 sec.\n"), std::string::npos);
}

TEST(GitDiff, ANewDumpHasEverySettingAdded) {
    GitRepository git;
    git.SetUpDriver();
    git.Write("README", "sites\n");
    ASSERT_EQ(git.Run("git add -A && git commit -q -m start").status, 0);
    git.Write("east/E2PROM.HEX", ReadFile(Sample("standard")));
    ASSERT_EQ(git.Run("git add -N east/E2PROM.HEX").status, 0);

    const ShellRun diff = git.Run("git diff");
    EXPECT_EQ(diff.status, 0) << diff.out;
    // As many added lines as the dump has settings, counted from its export.
    const size_t settings = SplitLines(Telvaran({"--report=p", "--format=csv", Sample("standard")}).out).size() - 1;
    const std::vector<std::string> lines = SplitLines(diff.out);
    ASSERT_GE(lines.size(), 2u) << diff.out;
    EXPECT_EQ(lines[0], "diff --telvaran a/east/E2PROM.HEX b/east/E2PROM.HEX");
    EXPECT_EQ(LinesWith(diff.out, ": added ").size() + LinesWith(diff.out, ": added (withheld)").size(), settings);
    EXPECT_EQ(LinesWith(diff.out, " -> ").size(), 0u);

    // Deleted, every setting is removed.
    ASSERT_EQ(git.Run("git add east/E2PROM.HEX && git commit -q -m east && git rm -q east/E2PROM.HEX").status, 0);
    const ShellRun removed = git.Run("git diff --cached");
    EXPECT_EQ(removed.status, 0) << removed.out;
    EXPECT_EQ(LinesWith(removed.out, ": removed ").size(), settings);
}

TEST(GitDiff, ADamagedDumpShowsItsFaultAndTheDiffGoesOn) {
    GitRepository git;
    git.SetUpDriver();
    git.Write("a-damaged/E2PROM.HEX", ReadFile(Sample("standard")));
    git.Write("b-sound/E2PROM.HEX", ReadFile(Sample("standard")));
    ASSERT_EQ(git.Run("git add -A && git commit -q -m sites").status, 0);
    // Line 53's checksum spoilt; the other site's Initial ID changed.
    std::string damaged = ReadFile(Sample("standard"));
    const size_t line53 = [&] {
        size_t at = 0;
        for (int line = 1; line < 53; ++line) at = damaged.find('\n', at) + 1;
        return at;
    }();
    damaged[line53 + 41] = damaged[line53 + 41] == '0' ? '1' : '0';
    git.Write("a-damaged/E2PROM.HEX", damaged);
    git.Write("b-sound/E2PROM.HEX", ChangedSample());
    ASSERT_EQ(git.Run("git commit -q -am 'one damaged, one changed'").status, 0);

    for (const char* command : {"git diff HEAD~1", "git show --ext-diff HEAD"}) {
        const ShellRun diff = git.Run(command);
        EXPECT_EQ(diff.status, 0) << command << "\n" << diff.out;
        const std::vector<std::string> faults = LinesWith(diff.out, "b/a-damaged/E2PROM.HEX, line 53: ");
        EXPECT_EQ(faults.size(), 1u) << diff.out;
        EXPECT_NE(diff.out.find("b/a-damaged/E2PROM.HEX: the dump does not load; its settings are not compared\n"),
                  std::string::npos)
            << diff.out;
        EXPECT_EQ(LinesWith(diff.out, "Timers:"), std::vector<std::string>{InitialIdChange}) << diff.out;
    }
}

// A damaged record that holds a secret: its checksum and the one expected follow from the
// secret's digits, so a redacted driver says the fault without them, and a dump whose
// damaged record holds other digits shows the same; without --redact the sums show.
TEST(GitDiff, RedactedFaultLinesWithholdTheChecksums) {
    ScratchFolder scratch;
    constexpr int FirstPrefixBlock = 0x0380;  // line 57: the first command prefixes' digits
    const auto damaged = [](std::string dump) {
        size_t at = 0;
        for (int line = 1; line < 57; ++line) at = dump.find('\n', at) + 1;
        dump[at + 41] = dump[at + 41] == '0' ? '1' : '0';
        return dump;
    };
    const std::string sample = ReadFile(Sample("standard"));
    const std::string one = scratch.File("one.HEX"), other = scratch.File("other.HEX");
    WriteText(one, damaged(sample));
    const int firstByte = std::stoi(SplitLines(sample)[56].substr(9, 2), nullptr, 16);
    WriteText(other, damaged(DumpWithBytes(sample, FirstPrefixBlock, {firstByte ^ 0x01})));
    for (const bool redact : {true, false}) {
        std::vector<std::string> texts, diffs;
        for (const std::string& dump : {one, other}) {
            std::vector<std::string> arguments{"--textconv", dump};
            if (redact) arguments.insert(arguments.begin(), "--redact");
            const CliRun text = Telvaran(arguments);
            EXPECT_EQ(text.status, 0) << text.err;
            texts.push_back(text.out);
            arguments = {"--git-diff", "E2PROM.HEX", Sample("standard"), "1", "100644", dump, "2", "100644"};
            if (redact) arguments.insert(arguments.begin() + 1, "--redact");
            diffs.push_back(Telvaran(arguments).out);
        }
        const std::vector<std::string> faults = LinesWith(texts[0], "line 57: ");
        ASSERT_EQ(faults.size(), 1u) << texts[0];
        EXPECT_EQ(LinesWith(diffs[0], "line 57: ").size(), 1u) << diffs[0];
        if (redact) {
            EXPECT_TRUE(faults[0].ends_with(": checksum error (its checksums withheld)")) << faults[0];
            EXPECT_EQ(texts[0], texts[1]);
            EXPECT_EQ(diffs[0], diffs[1]);
        } else {
            EXPECT_NE(faults[0].find("checksum error: expected "), std::string::npos) << faults[0];
            EXPECT_NE(texts[0], texts[1]);
            EXPECT_NE(diffs[0], diffs[1]);
        }
    }
}

// git log -p --ext-diff | head: the driver meets the closed pipe in the middle of an
// added dump's settings and ends with 0, git ends at its own next write, and nothing is
// said: no "external diff died".
TEST(GitDiff, AReaderThatGoesAwayEndsTheLogQuietly) {
    GitRepository git;
    git.SetUpDriver();
    git.Write("README", "sites\n");
    ASSERT_EQ(git.Run("git add -A && git commit -q -m start").status, 0);
    git.Write("north/E2PROM.HEX", ReadFile(Sample("standard")));
    ASSERT_EQ(git.Run("git add -A && git commit -q -m north").status, 0);
    const ShellRun log = git.Run("git log -p --ext-diff | head -1");
    EXPECT_EQ(log.status, 0);
    EXPECT_TRUE(log.out.starts_with("commit ")) << log.out;
    EXPECT_EQ(SplitLines(log.out).size(), 1u) << log.out;
}

// git passes the path alone for an unmerged file, nine arguments for a rename; an equal
// content (another line end) changes no setting. Always exit 0.
TEST(GitDiff, TheArgumentsGitPasses) {
    ScratchFolder scratch;
    const std::string sample = Sample("standard");
    const std::string crlfLess = scratch.File("E2PROM.HEX");
    std::string text = ReadFile(sample);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    WriteText(crlfLess, text);
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    const Case cases[] = {
        {{"north/E2PROM.HEX"}, "* Unmerged path north/E2PROM.HEX\n"},
        {{"north/E2PROM.HEX", sample, "1111111", "100644", crlfLess, "2222222", "100644"},
         "diff --telvaran a/north/E2PROM.HEX b/north/E2PROM.HEX\nno setting changed\n"},
        {{"north/E2PROM.HEX", sample, "1111111", "100644", crlfLess, "2222222", "100755", "south/E2PROM.HEX",
          "similarity index 90%\n"},
         "diff --telvaran a/north/E2PROM.HEX b/south/E2PROM.HEX\nold mode 100644\nnew mode 100755\nno setting changed\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--git-diff"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CliRun run = Telvaran(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // An added dump has git's /dev/null and "." for its old side, a deleted one for its new:
    // the header says which, and every setting follows as added or removed.
    struct Header {
        std::vector<std::string> arguments;
        std::string header;
        std::string change;  // what every line after the header says
    };
    const Header headers[] = {
        {{"east/E2PROM.HEX", "/dev/null", ".", ".", sample, "2222222", "100644"},
         "diff --telvaran a/east/E2PROM.HEX b/east/E2PROM.HEX\nnew file mode 100644\n", ": added"},
        {{"east/E2PROM.HEX", sample, "1111111", "100755", "/dev/null", ".", "."},
         "diff --telvaran a/east/E2PROM.HEX b/east/E2PROM.HEX\ndeleted file mode 100755\n", ": removed"},
    };
    for (const Header& c : headers) {
        std::vector<std::string> arguments{"--git-diff"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CliRun run = Telvaran(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.out.starts_with(c.header)) << run.out.substr(0, 200);
        const std::vector<std::string> lines = SplitLines(run.out.substr(c.header.size()));
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) EXPECT_NE(line.find(c.change), std::string::npos) << line;
    }
    // The redacted driver's own --redact, before or after --git-diff, is no path of git's;
    // a path named --redact stays a path.
    const std::vector<std::string> gitWords = {"north/E2PROM.HEX", sample, "1111111", "100644", crlfLess, "2222222", "100644"};
    for (const std::vector<std::string>& driver : {std::vector<std::string>{"--git-diff", "--redact"},
                                                    std::vector<std::string>{"--redact", "--git-diff"}}) {
        std::vector<std::string> arguments = driver;
        arguments.insert(arguments.end(), gitWords.begin(), gitWords.end());
        const CliRun run = Telvaran(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "diff --telvaran a/north/E2PROM.HEX b/north/E2PROM.HEX\nno setting changed\n");
    }
    EXPECT_EQ(Telvaran({"--git-diff", "--redact"}).out, "* Unmerged path --redact\n");

    // What follows --git-diff is git's, even what looks like an option.
    const CliRun optionLike = Telvaran({"--git-diff", "--report", "/dev/null", ".", ".", "/dev/null", ".", "."});
    EXPECT_EQ(optionLike.status, 0) << optionLike.err;
    EXPECT_TRUE(optionLike.out.starts_with("diff --telvaran a/--report b/--report\n")) << optionLike.out;
}

}  // namespace
}  // namespace telvaran::testing
