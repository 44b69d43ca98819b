// The command line over several dumps a call, a dump on standard input, the previous
// download kept beside a replaced cache, and the text git compares dumps by.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cli/CommandLine.h"
#include "e2e/ProgramFixture.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"
#include "tables/Decoders.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string Shown(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) shown += " " + argument;
    return shown;
}

// Initial ID, a timer of two bytes at 034D: 21600 (600 sec.) in the sample, 10800 (300 sec.) here.
std::string WithInitialId300(const std::string& dump) { return DumpWithBytes(dump, 0x034D, {0x30, 0x2A}); }

// The same arguments with standard input reading the file.
CliRun TelvaranReading(const fs::path& input, const std::vector<std::string>& arguments) {
    const StandardInputFile redirected(input);
    return Telvaran(arguments);
}

CliRun TelvaranShowingProgress(const std::vector<std::string>& arguments) {
    CommandLine command = ParseCommandLine(arguments);
    command.executablePath = BuildPath("telvaran");
    command.errorOnTerminal = true;
    std::ostringstream out, err;
    const int status = RunCommandLine(command, out, err);
    return {status, out.str(), err.str()};
}

// Four sites in a scratch folder that is the working folder: three whole dumps and one
// cut off after 200 records, each E2PROM.HEX in a folder of its own.
struct Sites {
    Sites() {
        const std::string sample = ReadFile(Sample("standard"));
        for (const char* site : {"north", "east", "west"}) {
            fs::create_directory(scratch / site);
            WriteText(scratch / site / "E2PROM.HEX", sample);
        }
        fs::create_directory(scratch / "cut");
        size_t end = 0;
        for (int line = 0; line < 200; ++line) end = sample.find("\r\n", end) + 2;
        WriteText(scratch / "cut/E2PROM.HEX", sample.substr(0, end));
        fs::create_directory(scratch / "bad");
        std::string bad = sample;
        bad[bad.find("\r\n") - 1] ^= 1;  // the first record's checksum
        WriteText(scratch / "bad/E2PROM.HEX", bad);
    }
    ScratchFolder scratch;
    WorkingFolder inside{scratch.path};
};

TEST(ManyDumps, CheckSaysEachDumpUnderItsNameAndEndsWithTheWorstStatus) {
    const Sites sites;
    struct Case {
        std::vector<std::string> dumps;
        std::vector<std::string> summaries;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"north/E2PROM.HEX", "east/E2PROM.HEX", "west/E2PROM.HEX", "cut/E2PROM.HEX"},
         {"north/E2PROM.HEX: ok", "east/E2PROM.HEX: ok", "west/E2PROM.HEX: ok", "cut/E2PROM.HEX: 2 faults"},
         exitstatus::Differs, ""},
        // A missing dump is named and skipped; the ones after it are still checked.
        {{"north/E2PROM.HEX", "gone/E2PROM.HEX", "bad/E2PROM.HEX", "east/E2PROM"},
         {"north/E2PROM.HEX: ok", "gone/E2PROM.HEX: cannot be read", "bad/E2PROM.HEX: 1 fault", "east/E2PROM.HEX: ok"},
         exitstatus::Unreadable, "telvaran: gone/E2PROM.HEX: No such file or directory\n"},
        {{"north/E2PROM.HEX", "east/E2PROM.HEX"}, {"north/E2PROM.HEX: ok", "east/E2PROM.HEX: ok"}, exitstatus::Success, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--check"};
        arguments.insert(arguments.end(), c.dumps.begin(), c.dumps.end());
        const CliRun run = Telvaran(arguments);
        SCOPED_TRACE(run.out);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        // Each dump's part: its heading, its own lines, and its summary last.
        std::vector<std::string> summaries;
        std::string current;
        for (const std::string& line : SplitLines(run.out)) {
            if (line.rfind("==> ", 0) == 0) {
                EXPECT_TRUE(current.empty()) << "no summary before " << line;
                current = line.substr(4, line.size() - 8);
                continue;
            }
            if (line.empty()) continue;
            ASSERT_FALSE(current.empty()) << line;
            EXPECT_EQ(line.rfind(current + ": ", 0) == 0 || line.rfind(current + ", line", 0) == 0, true) << line;
            const std::string verdict = line.substr(current.size() + 2);
            if (verdict == "ok" || verdict == "cannot be read" || verdict.find("fault") == verdict.size() - 5 ||
                verdict.find("faults") == verdict.size() - 6) {
                summaries.push_back(line);
                current.clear();
            }
        }
        EXPECT_EQ(summaries, c.summaries);
    }
    // One dump keeps the check's own form: no heading, no summary.
    const CliRun one = Telvaran({"--check", "north/E2PROM.HEX"});
    EXPECT_EQ(one.out, "north/E2PROM.HEX: 385 lines, 384 records: a standard image of 384 rows\n");
}

TEST(ManyDumps, AProgressCountOnlyWhereStandardErrorIsATerminal) {
    const Sites sites;
    const std::vector<std::string> arguments{"--check", "north/E2PROM.HEX", "gone/E2PROM.HEX", "east/E2PROM.HEX"};
    const CliRun piped = Telvaran(arguments);
    const CliRun shown = TelvaranShowingProgress(arguments);
    EXPECT_EQ(shown.out, piped.out);
    EXPECT_EQ(shown.status, piped.status);
    EXPECT_EQ(piped.err.find("checked"), std::string::npos);
    // Rewritten in place, and wiped before the missing dump's error and at the end.
    const std::string blank = "\r" + std::string(14, ' ') + "\r";  // as long as "checked 1 of 3"
    EXPECT_EQ(shown.err, "\rchecked 1 of 3" + blank + "telvaran: gone/E2PROM.HEX: No such file or directory\n" +
                             "\rchecked 2 of 3" + blank + "\rchecked 3 of 3" + blank);
}

TEST(ManyDumps, ReportsAndFindNameEachDump) {
    const Sites sites;
    WriteText("east/E2PROM.HEX", WithInitialId300(ReadFile("east/E2PROM.HEX")));
    const std::vector<std::string> dumps{"north/E2PROM.HEX", "east/E2PROM.HEX"};

    const CliRun jsonl = Telvaran({"--report", "e", "--format=jsonl", dumps[0], dumps[1]});
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    std::map<std::string, std::string> initialIds;
    int headers = 0;
    for (const std::string& line : SplitLines(jsonl.out)) {
        const Json record = Json::parse(line);
        ASSERT_TRUE(record.contains("dump")) << line;
        if (record["type"] == "header") ++headers;
        else if (record["key"] == "initial_id") initialIds[record["dump"]] = record["text"];
    }
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(initialIds, (std::map<std::string, std::string>{{dumps[0], "600 sec."}, {dumps[1], "300 sec."}}));

    // One table: the header row once, the dump in the first column of every row.
    const CliRun csv = Telvaran({"--report", "e", "--format=csv", dumps[0], dumps[1]});
    const std::vector<std::string> rows = SplitLines(csv.out);
    ASSERT_EQ(rows.size(), 1u + 2 * 27);
    EXPECT_EQ(rows[0].rfind("dump,report,section,", 0), 0u);
    EXPECT_EQ(LinesStartingWith(csv.out, "north/E2PROM.HEX,timers,").size(), 27u);
    EXPECT_EQ(LinesStartingWith(csv.out, "east/E2PROM.HEX,timers,").size(), 27u);

    // Text under each dump's heading, as the lines of that dump alone; a missing one is
    // said and the status is the worst.
    const CliRun plain = Telvaran({"--report", "e", "--plain", dumps[0], "gone.HEX", dumps[1]});
    EXPECT_EQ(plain.status, exitstatus::Unreadable);
    EXPECT_EQ(plain.err, "telvaran: gone.HEX: No such file or directory\n");
    EXPECT_EQ(plain.out, "==> north/E2PROM.HEX <==\n" + Telvaran({"--report", "e", "--plain", dumps[0]}).out +
                             "\n==> east/E2PROM.HEX <==\n" + Telvaran({"--report", "e", "--plain", dumps[1]}).out);

    const CliRun found = Telvaran({"--find", "initial id", "--report", "e", dumps[0], dumps[1]});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "==> north/E2PROM.HEX <==\ne Timers: Initial ID = 600 sec.\n\n"
                         "==> east/E2PROM.HEX <==\ne Timers: Initial ID = 300 sec.\n");
    EXPECT_EQ(Telvaran({"--find", "nosuchword", dumps[0], dumps[1]}).status, exitstatus::Differs);
}

// Of several dumps the worst status stands, not the last failure's: a checksum error (4)
// before a missing dump (3), the good dump after them still reported.
TEST(ManyDumps, ReportsAndFindEndWithTheWorstStatus) {
    const Sites sites;
    const std::string err =
        "telvaran: bad/E2PROM.HEX, line 1: checksum error: expected 00, found 01\n"
        "telvaran: gone/E2PROM.HEX: No such file or directory\n";
    const CliRun report = Telvaran({"--report", "e", "--plain", "bad/E2PROM.HEX", "gone/E2PROM.HEX", "north/E2PROM.HEX"});
    EXPECT_EQ(report.status, exitstatus::Checksum);
    EXPECT_EQ(report.err, err);
    EXPECT_EQ(report.out, "==> north/E2PROM.HEX <==\n" + Telvaran({"--report", "e", "--plain", "north/E2PROM.HEX"}).out);
    const CliRun found =
        Telvaran({"--find", "initial id", "--report", "e", "bad/E2PROM.HEX", "gone/E2PROM.HEX", "north/E2PROM.HEX"});
    EXPECT_EQ(found.status, exitstatus::Checksum);
    EXPECT_EQ(found.err, err);
    EXPECT_EQ(found.out, "==> north/E2PROM.HEX <==\ne Timers: Initial ID = 600 sec.\n");
}

TEST(StandardInput, ADumpOnStandardInputIsReadAsTheFileIs) {
    ScratchFolder scratch;
    WorkingFolder inside(scratch.path);
    fs::copy_file(Sample("standard"), "E2PROM.HEX");
    ASSERT_EQ(Telvaran({"--convert", "E2PROM.HEX"}).status, 0);
    WriteText("CHANGED.HEX", WithInitialId300(ReadFile("E2PROM.HEX")));

    struct Case {
        std::string input;  // what standard input reads
        std::vector<std::string> arguments;  // "-" among them
    };
    const Case cases[] = {
        {"E2PROM.HEX", {"--report", "e", "--format=jsonl", "-"}},
        {"E2PROM.HEX", {"--report", "p", "--plain", "-"}},
        {"E2PROM.DAT", {"--report", "e", "--format=csv", "-"}},  // a cache, told by its content
        {"E2PROM.HEX", {"--check", "-"}},
        {"E2PROM.DAT", {"--check", "-"}},
        {"E2PROM.HEX", {"--diff", "-", "CHANGED.HEX"}},
        {"E2PROM.HEX", {"--find", "timeout", "-"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> named = c.arguments;
        std::replace(named.begin(), named.end(), std::string("-"), c.input);
        const CliRun fromFile = Telvaran(named);
        const CliRun fromInput = TelvaranReading(c.input, c.arguments);
        SCOPED_TRACE(Shown(c.arguments) + " < " + c.input);
        EXPECT_FALSE(fromFile.out.empty());
        EXPECT_EQ(fromInput.status, fromFile.status) << fromInput.err;
        // The dump's name aside, the same bytes.
        std::string expected = fromFile.out;
        for (size_t at; (at = expected.find(c.input)) != std::string::npos;) expected.replace(at, c.input.size(), "standard input");
        EXPECT_EQ(fromInput.out, expected);
    }
}

TEST(StandardInput, WhatIsNoDumpIsRefusedAsAFileOfItWouldBe) {
    ScratchFolder scratch;
    WorkingFolder inside(scratch.path);
    struct Case {
        std::string content;
        std::string file;  // a file of the same content, named as its content makes it
    };
    const Case cases[] = {
        {"hello\n", "X.HEX"},
        {"", "X.HEX"},
        {std::string("\x01\x00\x02\x03", 4), "X.DAT"},
        {std::string(CacheFileBytes(384), '\x7f') + std::string(4, '\0'), "X.DAT"},
    };
    for (const Case& c : cases) {
        WriteText("INPUT", c.content);
        WriteText(c.file, c.content);
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{"--report", "e"}, std::vector<std::string>{"--check"}}) {
            std::vector<std::string> fromInput = mode, fromFile = mode;
            fromInput.push_back("-");
            fromFile.push_back(c.file);
            const CliRun input = TelvaranReading("INPUT", fromInput), file = Telvaran(fromFile);
            SCOPED_TRACE(Shown(fromFile));
            EXPECT_NE(file.status, 0);
            EXPECT_EQ(input.status, file.status);
            std::string expectedErr = file.err, expectedOut = file.out;
            for (std::string* text : {&expectedErr, &expectedOut})
                for (size_t at; (at = text->find(c.file)) != std::string::npos;) text->replace(at, c.file.size(), "standard input");
            EXPECT_EQ(input.err, expectedErr);
            EXPECT_EQ(input.out, expectedOut);
        }
    }
    // Standard input holds one dump, and has no folder for a cache.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--check", "-", "-"}, "telvaran: - (standard input) stands for one dump only"},
        {{"--convert", "-"}, "telvaran: --convert writes the cache beside its dump; standard input has no place"},
        {{"-"}, "telvaran: - (standard input) is a dump only for the modes of the command line"},
    };
    for (const auto& [arguments, error] : refused) {
        const CliRun run = Telvaran(arguments);
        EXPECT_EQ(run.status, exitstatus::Usage);
        EXPECT_EQ(SplitLines(run.err).front(), error);
    }
}

// The settings of a --format=json document by (report, section, index, key): their text
// and stored bytes. Read from the export itself, not from the program's own comparison.
using SettingIdentity = std::tuple<std::string, std::string, std::string, std::string>;
std::map<SettingIdentity, std::pair<std::string, std::string>> ExportedSettings(const std::string& dump) {
    const CliRun run = Telvaran({"--report", "p", "--format=json", dump});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<SettingIdentity, std::pair<std::string, std::string>> settings;
    const Json document = Json::parse(run.out);
    for (const Json& report : document["reports"])
        for (const Json& setting : report["settings"])
            settings[{setting["report"].dump(), setting["section"].dump(), setting["index"].dump(), setting["key"].dump()}] =
                {setting["text"], setting["raw"]};
    return settings;
}

int CountChanged(const std::string& before, const std::string& after) {
    const auto old = ExportedSettings(before), next = ExportedSettings(after);
    int changed = 0;
    for (const auto& [identity, shown] : old)
        if (!next.contains(identity) || next.at(identity) != shown) ++changed;
    for (const auto& [identity, shown] : next) changed += old.contains(identity) ? 0 : 1;
    return changed;
}

TEST(PreviousDownload, ConvertKeepsTheReplacedCacheOfAnotherImageAndCountsTheChangedSettings) {
    ScratchFolder scratch;
    WorkingFolder inside(scratch.path);
    fs::copy_file(Sample("standard"), "E2PROM.HEX");
    const CliRun first = Telvaran({"--convert", "E2PROM.HEX"});
    EXPECT_EQ(first.err, "");  // no cache before it
    EXPECT_FALSE(fs::exists("E2PROM.PREV.DAT"));
    ::chmod("E2PROM.DAT", 0640);
    const std::string oldCache = ReadFile("E2PROM.DAT");

    WriteText("E2PROM.HEX", WithInitialId300(ReadFile("E2PROM.HEX")));
    const CliRun changed = Telvaran({"--convert", "E2PROM.HEX"});
    EXPECT_EQ(changed.status, 0);
    const int count = CountChanged("E2PROM.PREV.DAT", "E2PROM.HEX");
    EXPECT_GE(count, 1);
    EXPECT_EQ(changed.err, "telvaran: " + std::to_string(count) + (count == 1 ? " setting" : " settings") +
                               " changed since the last download (see --diff E2PROM.PREV.DAT E2PROM.HEX)\n");
    // The old cache whole, with its mode; read as a cache by every mode, and the names
    // without "." still find the new cache.
    EXPECT_EQ(ReadFile("E2PROM.PREV.DAT"), oldCache);
    struct stat info {};
    ASSERT_EQ(::stat("E2PROM.PREV.DAT", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Telvaran({"--check", "E2PROM.PREV.DAT"}).out, "E2PROM.PREV.DAT: a cache of a standard image of 384 rows\n");
    EXPECT_EQ(Telvaran({"--find", "initial id", "--report", "e", "E2PROM.PREV.DAT"}).out, "e Timers: Initial ID = 600 sec.\n");
    EXPECT_EQ(Telvaran({"--find", "initial id", "--report", "e", "E2PROM"}).out, "e Timers: Initial ID = 300 sec.\n");
    const CliRun diff = Telvaran({"--diff", "E2PROM.PREV.DAT", "E2PROM.HEX"});
    EXPECT_EQ(diff.status, exitstatus::Differs);
    EXPECT_NE(diff.out.find("300 sec."), std::string::npos);

    // The same download again: its cache holds the same image, so nothing is kept or said.
    const std::string previous = ReadFile("E2PROM.PREV.DAT");
    ::chmod("E2PROM.DAT", 0600);
    const CliRun again = Telvaran({"--convert", "E2PROM.HEX"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(ReadFile("E2PROM.PREV.DAT"), previous);
    ASSERT_EQ(::stat("E2PROM.PREV.DAT", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

using PreviousDownloadDialogue = ProgramTest;

TEST_F(PreviousDownloadDialogue, ANewDownloadOfAnotherImageSaysItsChangedSettingsBeforeTheMenu) {
    CopySample("standard");
    ASSERT_EQ(Telvaran({"--convert", "E2PROM.HEX"}).status, 0);
    const std::string oldCache = ReadFile(folder / "E2PROM.DAT");
    WriteText(folder / "E2PROM.HEX", WithInitialId300(ReadFile(folder / "E2PROM.HEX")));
    console.pushKeys("\r");  // the field's E2PROM.HEX
    console.pushKeys(" ");   // the notice
    console.pushKeys("x");
    ASSERT_EQ(Run(), 0);
    const Snapshot* notice = nullptr;
    for (const Snapshot& shot : console.snapshots)
        if (shot.row(15).find("since the last download") != std::string::npos) notice = &shot;
    ASSERT_NE(notice, nullptr);
    const int count = CountChanged("E2PROM.PREV.DAT", "E2PROM.HEX");
    // Broken before the parenthesis, the rest on the next row.
    EXPECT_EQ(TrimRight(notice->row(15)), std::string(14, ' ') + std::to_string(count) +
                                              (count == 1 ? " setting" : " settings") +
                                              " changed since the last download");
    EXPECT_EQ(TrimRight(notice->row(16)), std::string(14, ' ') + "(see --diff E2PROM.PREV.DAT E2PROM.HEX)");
    EXPECT_EQ(ReadFile(folder / "E2PROM.PREV.DAT"), oldCache);
    EXPECT_EQ(app.dump.image.ImageByte(MemoryAddress{0x034D}), 0x30);
}

TEST(GitText, TextConversionShowsEveryFileAndExitsZero) {
    const Sites sites;
    WriteText("empty.HEX", "");
    const std::string plain = Telvaran({"--report", "p", "--plain", "north/E2PROM.HEX"}).out;
    const std::string cutPlain = Telvaran({"--report", "p", "--plain", "cut/E2PROM.HEX"}).out;
    const std::string asTheyStand = "the reports below read every record as it stands, its checksum aside\n";
    struct Case {
        std::string file;
        std::string out;
    };
    const Case cases[] = {
        {"north/E2PROM.HEX", plain},
        // A cut-off dump: its faults, then the reports of what arrived.
        {"cut/E2PROM.HEX",
         "=== Faults\n200 records of 384: the download is incomplete\nno end record\n"
         "200 lines, 200 records: a standard image of 384 rows, with the faults above\n" +
             cutPlain},
        // A checksum error stops the load: its faults, then the reports of its records as
        // they stand, here the sample's own.
        {"bad/E2PROM.HEX",
         "=== Faults\nline 1: checksum error: expected 00, found 01\n"
         "385 lines, 384 records, 1 checksum error: the dump would not load\n" +
             asTheyStand + plain},
        {"gone/E2PROM.HEX", "=== Faults\nNo such file or directory\n"},
        {"/dev/null", ""},
        {"empty.HEX", ""},
    };
    for (const Case& c : cases) {
        const CliRun run = Telvaran({"--textconv", c.file});
        EXPECT_EQ(run.status, 0) << c.file;
        EXPECT_EQ(run.out, c.out) << c.file;
    }
    EXPECT_NE(cutPlain.find("=== Timers"), std::string::npos);
}

// git stores a textconv's text by the file's content and hands it a temporary file of a
// new name each time: the same damaged content under two names gives the same text, and
// a changed setting in a damaged dump still changes it.
TEST(GitText, TextConversionDependsOnTheContentAlone) {
    const Sites sites;
    const std::string bad = ReadFile("bad/E2PROM.HEX");
    WriteText("Xb3kQ1_E2PROM.HEX", bad);
    const CliRun one = Telvaran({"--textconv", "bad/E2PROM.HEX"});
    const CliRun other = Telvaran({"--textconv", "Xb3kQ1_E2PROM.HEX"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, other.out);
    EXPECT_EQ(one.out.find("E2PROM"), std::string::npos) << one.out;

    // The Initial ID at 300 s in a dump whose first checksum stays broken.
    std::string changed = DumpWithBytes(ReadFile(Sample("standard")), 0x034D, {0x30, 0x2A});
    changed[changed.find("\r\n") - 1] ^= 1;
    WriteText("changed.HEX", changed);
    const CliRun shown = Telvaran({"--textconv", "changed.HEX"});
    EXPECT_EQ(shown.status, 0);
    // The timer's line, the one line of the text that changed.
    const std::vector<std::string> before = SplitLines(one.out), after = SplitLines(shown.out);
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::pair<std::string, std::string>> differing;
    for (size_t line = 0; line < before.size(); ++line)
        if (before[line] != after[line]) differing.emplace_back(before[line], after[line]);
    ASSERT_EQ(differing.size(), 1u) << shown.out;
    EXPECT_TRUE(differing[0].first.find("Initial ID") != std::string::npos && differing[0].first.ends_with(" 600 sec."))
        << differing[0].first;
    EXPECT_TRUE(differing[0].second.ends_with(" 300 sec.")) << differing[0].second;
}

}  // namespace
}  // namespace telvaran::testing
