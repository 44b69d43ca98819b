// --plain output to be read (a "=== TITLE" line per title, no blanks at line ends) and
// --diff hunks headed by where their change stands.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/PageText.h"

namespace telvaran {
namespace {

using testing::CliRun;
using testing::LinesStartingWith;
using testing::ReadFile;
using testing::Sample;
using testing::SplitLines;
using testing::Telvaran;

// The titles of a golden page file, once per run of pages under the same title.
std::vector<std::string> GoldenPageTitles(const std::string& golden) {
    std::vector<std::string> titles;
    for (const std::string& line : LinesStartingWith(ReadFile(testing::SourcePath("tests/golden/" + golden)),
                                                     "      Report: ")) {
        const std::string title = "=== " + line.substr(14);
        if (titles.empty() || titles.back() != title) titles.push_back(title);
    }
    return titles;
}

TEST(PlainOutput, AllReportsMarkEveryTitleOnceAndNoLineEndsInBlanks) {
    for (const char* sample : {"standard", "expanded"}) {
        SCOPED_TRACE(sample);
        const CliRun all = Telvaran({"--report", "p", "--plain", Sample(sample)});
        ASSERT_EQ(all.status, 0) << all.err;
        // Each title of the printed pages (their "Report:" lines) is marked once, in order.
        const std::vector<std::string> marks = LinesStartingWith(all.out, "=== ");
        EXPECT_EQ(marks, GoldenPageTitles(std::string("print-all-") + sample + ".txt"));
        EXPECT_GT(marks.size(), 30u);
        // The pages' lines end in blanks where the reports wrote them; the plain ones never do.
        EXPECT_NE(ReadFile(testing::SourcePath(std::string("tests/golden/print-all-") + sample + ".txt")).find(" \n"),
                  std::string::npos);
        for (const std::string& line : SplitLines(all.out)) EXPECT_FALSE(line.ends_with(" ")) << "[" << line << "]";

        // Nothing else is added or lost: less the marks, the run is its reports one by one.
        std::string expected, got;
        for (char letter = 'a'; letter <= 'o'; ++letter) {
            const CliRun one = Telvaran({"--report", std::string(1, letter), "--plain", Sample(sample)});
            for (const std::string& line : SplitLines(one.out))
                if (line.rfind("=== ", 0) != 0) expected += line + "\n";
        }
        for (const std::string& line : SplitLines(all.out))
            if (line.rfind("=== ", 0) != 0) got += line + "\n";
        EXPECT_EQ(got, expected);
    }
}

TEST(PlainOutput, ALoneTitleStaysBareAndEveryOtherRunIsMarked) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> marks;
    };
    const Case cases[] = {
        {{"--report", "e"}, {}},
        {{"--report", "i", "--macro-set", "3"}, {}},
        {{"--report", "l", "--toll", "L"},
         {"=== Permitted Local Telephone Prefixes", "=== Permitted Adjacent Telephone Prefixes"}},
        {{"--report", "ee"}, {"=== Timers", "=== Timers"}},  // two reports, though of one title
        {{"--report", "ei", "--macro-set", "3"}, {"=== Timers", "=== Macro set 3"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--plain", Sample("standard")});
        const CliRun run = Telvaran(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(LinesStartingWith(run.out, "=== "), c.marks) << arguments[1];
        if (c.marks.empty()) {
            EXPECT_NE(SplitLines(run.out).at(0).find_first_not_of(' '), 0u) << "a bare run starts with its report";
        } else {
            EXPECT_EQ(SplitLines(run.out).at(0), c.marks.front()) << "the first title is marked too";
        }
    }
}

// The report lines of a golden page file: the first page's lines under its header, less
// the margin.
std::string GoldenFirstPageLines(const std::string& golden) {
    const std::vector<std::string> lines = SplitLines(ReadFile(testing::SourcePath("tests/golden/" + golden)));
    std::string text;
    for (size_t index = 6; index < lines.size() && !lines[index].empty(); ++index)
        text += lines[index].substr(5) + "\n";
    return text;
}

TEST(PlainOutput, TheTimersAreTheBytesTheyAlwaysWere) {
    for (const char* sample : {"standard", "expanded"}) {
        const CliRun timers = Telvaran({"--report", "e", "--plain", Sample(sample)});
        EXPECT_EQ(timers.status, 0) << timers.err;
        EXPECT_EQ(SplitLines(timers.out).size(), 27u);
        EXPECT_EQ(timers.out, GoldenFirstPageLines(std::string("timers-") + sample + ".txt")) << sample;
    }
}

// A scratch folder of the test's own, removed at the end.
struct Scratch {
    Scratch() {
        path = std::filesystem::temp_directory_path() /
               ("telvaran-plain-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// A dump's text with bits of one byte flipped (row and offset from 1, as the image counts
// them) and its record's checksum made right.
std::string WithBitsFlipped(std::string dump, int row, int offset, int bits) {
    size_t start = 0;
    for (int line = 1; line < row; ++line) start = dump.find('\n', start) + 1;
    const size_t at = start + 9 + 2 * static_cast<size_t>(offset - 1);
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", std::stoi(dump.substr(at, 2), nullptr, 16) ^ bits);
    dump.replace(at, 2, pair);
    int sum = 0;
    for (size_t i = 0; i < 20; ++i) sum += std::stoi(dump.substr(start + 1 + 2 * i, 2), nullptr, 16);
    std::snprintf(pair, sizeof pair, "%02X", (256 - (sum & 0xFF)) & 0xFF);
    dump.replace(start + 41, 2, pair);
    return dump;
}

std::string Written(const Scratch& scratch, const std::string& name, const std::string& text) {
    const std::string path = scratch.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<std::string> HunkHeaders(const std::string& diff) { return LinesStartingWith(diff, "@@ "); }

// The numbers of a hunk header "@@ -a,b +c,d @@ ...": a and c.
std::pair<int, int> HunkStarts(const std::string& header) {
    int oldStart = 0, oldCount = 0, newStart = 0, newCount = 0;
    EXPECT_EQ(std::sscanf(header.c_str(), "@@ -%d,%d +%d,%d @@", &oldStart, &oldCount, &newStart, &newCount), 4)
        << header;
    return {oldStart, newStart};
}

TEST(DiffOutput, TheHunkHeaderNamesTheMacroSetAndItsFeatureGroup) {
    Scratch scratch;
    // Bit 7 of macro set 3's first byte: its speech mode.
    constexpr int SetRow = 141, SetOffset = 16;
    const std::string standard =
        Written(scratch, "STANDARD.HEX", WithBitsFlipped(ReadFile(Sample("standard")), SetRow, SetOffset, 0x80));

    const CliRun diff = Telvaran({"--diff", Sample("standard"), standard});
    EXPECT_EQ(diff.status, exitstatus::Differs) << diff.err;
    const std::vector<std::string> lines = SplitLines(diff.out);
    ASSERT_EQ(lines.size(), 7u) << diff.out;
    EXPECT_EQ(lines[0], "=== Macro Sets");
    EXPECT_TRUE(lines[1].ends_with(" @@ Macro set 3")) << lines[1];
    // The line numbers are those of the report as --report i --plain writes it.
    const auto [oldStart, newStart] = HunkStarts(lines[1]);
    EXPECT_EQ(oldStart, newStart);
    const std::vector<std::string> report = SplitLines(Telvaran({"--report", "i", "--plain", Sample("standard")}).out);
    ASSERT_GE(report.size(), static_cast<size_t>(oldStart + 2));
    EXPECT_EQ(lines[2], " " + report[oldStart - 1]);
    EXPECT_EQ(lines[3], "-" + report[oldStart]);
    EXPECT_NE(lines[3].find("Speech "), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4][0], '+');
    EXPECT_EQ(lines[6], "2 changed lines (1 removed, 1 added) in 1 report");

    // Under --macro-set the report holds that set alone, bare; another set shows no change.
    const CliRun one = Telvaran({"--diff", "--macro-set=3", Sample("standard"), standard});
    EXPECT_EQ(one.status, exitstatus::Differs) << one.err;
    EXPECT_EQ(HunkHeaders(one.out), std::vector<std::string>{"@@ -4,3 +4,3 @@ Macro set 3"}) << one.out;
    const CliRun other = Telvaran({"--diff", "--macro-set", "2", Sample("standard"), standard});
    EXPECT_EQ(other.status, exitstatus::Success) << other.out;
    EXPECT_EQ(other.out, "");

    // The expanded set's extension row is listed under its TM274 group heading; the
    // header names the group of a change there, and only there.
    const std::string expanded = Written(
        scratch, "EXPANDED.HEX",
        WithBitsFlipped(WithBitsFlipped(ReadFile(Sample("expanded")), SetRow, SetOffset, 0x80), 457 + 3, 1, 0x01));
    const CliRun grouped = Telvaran({"--diff", "--macro-set", "3", Sample("expanded"), expanded});
    EXPECT_EQ(grouped.status, exitstatus::Differs) << grouped.err;
    const std::vector<std::string> headers = HunkHeaders(grouped.out);
    ASSERT_EQ(headers.size(), 2u) << grouped.out;
    EXPECT_EQ(headers[0], "@@ -4,3 +4,3 @@ Macro set 3");
    EXPECT_TRUE(headers[1].ends_with(" @@ Macro set 3: TM274 Information")) << headers[1];
}

// Redacted, the lines are compared as they are shown: a secret whose digits changed is
// no change (the diff of a dump and of its twin that differs in its secrets alone is the
// same), and a change beside it on another line is shown as ever.
TEST(DiffOutput, RedactedComparesOnlyWhatIsShown) {
    Scratch scratch;
    // Emergency autodial 1 (555-0100) at 0x0406: its first digit 5 becomes 4; and the
    // Forced CW ID timer's low byte at 0x034F (row 53, byte 16).
    const std::string secretOnly =
        Written(scratch, "SECRET.HEX", WithBitsFlipped(ReadFile(Sample("standard")), 65, 7, 0x01));
    const std::string changed = Written(scratch, "CHANGED.HEX", WithBitsFlipped(ReadFile(secretOnly), 53, 16, 0x01));
    const CliRun whole = Telvaran({"--diff", Sample("standard"), changed});
    ASSERT_EQ(whole.status, exitstatus::Differs) << whole.err;
    ASSERT_NE(whole.out.find("+Emergency Autodial #  1...... 455-0100"), std::string::npos) << whole.out;

    const CliRun redacted = Telvaran({"--diff", "--redact", Sample("standard"), changed});
    EXPECT_EQ(redacted.status, exitstatus::Differs) << redacted.err;
    for (const char* value : {"555-0100", "455-0100", "0100", "Emergency Autodial", "withheld", "\x1F"})
        EXPECT_EQ(redacted.out.find(value), std::string::npos) << value << " in\n" << redacted.out;
    // The timer's change reads as without --redact.
    EXPECT_EQ(LinesStartingWith(redacted.out, "+").size(), 1u) << redacted.out;
    EXPECT_EQ(SplitLines(redacted.out).back(), "2 changed lines (1 removed, 1 added) in 1 report");
    const CliRun twin = Telvaran({"--diff", "--redact", secretOnly, changed});
    EXPECT_EQ(twin.out, redacted.out);

    // A secret changed alone: nothing to say.
    const CliRun secret = Telvaran({"--diff", "--redact", Sample("standard"), secretOnly});
    EXPECT_EQ(secret.status, exitstatus::Success) << secret.out;
    EXPECT_EQ(secret.out, "");

    // Nothing changed: nothing to say, redacted or not.
    const CliRun same = Telvaran({"--diff", "--redact", Sample("standard"), Sample("standard")});
    EXPECT_EQ(same.status, exitstatus::Success);
    EXPECT_EQ(same.out, "");
}

TEST(DiffOutput, ARemoteBaseTypeComparesOnlyItsOwnPages) {
    Scratch scratch;
    // The tens of kHz of remote base 1's first memory: on the BCD (type 1) pages, and
    // carried into the TM-274 (type 2) ones.
    const std::string changed =
        Written(scratch, "CHANGED.HEX", WithBitsFlipped(ReadFile(Sample("expanded")), 125, 12, 0x01));
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> reports;  // the "=== " lines
        std::vector<std::string> headings;  // what follows each hunk's "@@"
    };
    const Case cases[] = {
        {{},
         {"=== Remote Base/Link (type 1)", "=== Remote Base/Link (type 2)"},
         {"Remote Base/Link & TM-274 Data: Remote Base 1 Memories",
          "Remote Base/Link & TM-274 Data: TM-274 Remote Base # 1 Memories"}},
        {{"--remote-base-type", "1"},
         {"=== Remote Base/Link (type 1)"},
         {"Remote Base/Link & TM-274 Data: Remote Base 1 Memories"}},
        {{"--remote-base-type=2"},
         {"=== Remote Base/Link (type 2)"},
         {"Remote Base/Link & TM-274 Data: TM-274 Remote Base # 1 Memories"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--diff"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {Sample("expanded"), changed});
        const CliRun diff = Telvaran(arguments);
        SCOPED_TRACE(c.options.empty() ? "both types" : c.options.back());
        EXPECT_EQ(diff.status, exitstatus::Differs) << diff.err;
        EXPECT_EQ(LinesStartingWith(diff.out, "=== "), c.reports) << diff.out;
        std::vector<std::string> headings;
        for (const std::string& header : HunkHeaders(diff.out))
            headings.push_back(header.substr(header.find(" @@ ") + 4));
        EXPECT_EQ(headings, c.headings) << diff.out;
    }
}

// The "=== " line of each report that differs with the hunk headers under it, one text.
std::vector<std::string> ReportsAndHunkHeaders(const std::string& diff) {
    std::vector<std::string> kept;
    for (const std::string& line : SplitLines(diff))
        if (line.rfind("=== ", 0) == 0 || line.rfind("@@ ", 0) == 0) kept.push_back(line);
    return kept;
}

// A listing only one side has (a standard image lists the remote base once, an expanded
// one once per type) is all removed or all added, and its header takes its heading from
// that side: the other side holds no line to name one.
TEST(DiffOutput, AListingOnlyOneSideHasIsHeadedFromThatSide) {
    struct Case {
        const char* oldSample;
        const char* newSample;
        std::vector<std::string> remoteBase;  // from the first remote base listing on
    };
    const Case cases[] = {
        {"standard", "expanded",
         {"=== Remote Base/Link", "@@ -1,44 +0,0 @@ Remote Base/Link",
          "=== Remote Base/Link (type 1)", "@@ -0,0 +1,44 @@ Remote Base/Link & TM-274 Data",
          "=== Remote Base/Link (type 2)", "@@ -0,0 +1,44 @@ Remote Base/Link & TM-274 Data"}},
        {"expanded", "standard",
         {"=== Remote Base/Link (type 1)", "@@ -1,44 +0,0 @@ Remote Base/Link & TM-274 Data",
          "=== Remote Base/Link (type 2)", "@@ -1,44 +0,0 @@ Remote Base/Link & TM-274 Data",
          "=== Remote Base/Link", "@@ -0,0 +1,44 @@ Remote Base/Link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldSample) + " against " + c.newSample);
        const CliRun diff = Telvaran({"--diff", Sample(c.oldSample), Sample(c.newSample)});
        EXPECT_EQ(diff.status, exitstatus::Differs) << diff.err;
        const std::vector<std::string> kept = ReportsAndHunkHeaders(diff.out);
        const auto remoteBase = std::find_if(kept.begin(), kept.end(),
                                             [](const std::string& line) { return line.starts_with("=== Remote Base"); });
        EXPECT_EQ(std::vector<std::string>(remoteBase, kept.end()), c.remoteBase) << diff.out;
    }
}

TEST(DiffOutput, TheTollAnswerPicksTheListsCompared) {
    Scratch scratch;
    // Prefix 200 of the adjacent table turns from disallowed to permitted.
    constexpr int AdjacentTableRow = 0x0A20 / 16 + 1;
    const std::string changed =
        Written(scratch, "CHANGED.HEX", WithBitsFlipped(ReadFile(Sample("standard")), AdjacentTableRow, 1, 0x01));
    const CliRun disallowed = Telvaran({"--diff", Sample("standard"), changed});
    EXPECT_EQ(disallowed.status, exitstatus::Differs) << disallowed.err;
    const std::vector<std::string> headers = HunkHeaders(disallowed.out);
    ASSERT_EQ(headers.size(), 1u) << disallowed.out;
    EXPECT_TRUE(headers[0].ends_with(" @@ Disallowed Adjacent Telephone Prefixes")) << headers[0];

    const CliRun permitted = Telvaran({"--diff", "--toll", "L", Sample("standard"), changed});
    EXPECT_EQ(permitted.status, exitstatus::Differs) << permitted.err;
    const std::vector<std::string> lines = SplitLines(permitted.out);
    ASSERT_EQ(lines.size(), 6u) << permitted.out;
    EXPECT_EQ(lines[0], "=== Toll Restrict Mode/Tables");
    EXPECT_TRUE(lines[1].ends_with(" @@ Permitted Adjacent Telephone Prefixes")) << lines[1];
    EXPECT_EQ(lines[4].substr(0, 10), "+200  230 ");
}

TEST(DiffOutput, TakesTheReportsAnswersButNotWhereTheyAreWritten) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--diff", "--macro-set=3", "--toll=L", "--remote-base-type=1", "A.HEX", "B.HEX"}, ""},
        {{"--diff", "A.HEX", "B.HEX", "--toll", "d"}, ""},
        {{"--diff", "--plain", "A.HEX", "B.HEX"}, "--plain goes with --report or --find"},
        {{"--diff", "--output=D.PRT", "A.HEX", "B.HEX"}, "--output goes with --report or --find"},
        {{"--compare", "--output=D.PRT", "--plain", "A.HEX", "B.HEX"}, "--output goes with --report or --find"},
        {{"--compare", "--plain", "A.HEX", "B.HEX"}, "--plain goes with --report or --find"},
        {{"--check", "--macro-set=3", "A.HEX"},
         "--macro-set goes with --report, --find or --diff"},
        {{"--convert", "--plain", "--toll=L", "A.HEX"}, "--plain goes with --report or --find"},
    };
    for (const Case& c : cases) {
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.error, c.error) << c.arguments[1];
    }
    const CommandLine diff = ParseCommandLine(cases[0].arguments);
    EXPECT_EQ(diff.mode, CliMode::Diff);
    EXPECT_EQ(diff.macroSet, 3);
    EXPECT_EQ(diff.toll, 'L');
    EXPECT_EQ(diff.remoteBaseType, 1);
}

}  // namespace
}  // namespace telvaran
