// --report's settings as data (--format), --find and --schema on the command line:
// the records a script reads, the usage errors, and bad dumps met as --report meets them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/PageText.h"
#include "tables/Decoders.h"

namespace telvaran::testing {
namespace {

using Json = nlohmann::ordered_json;

// Parses each line on its own, so a line that is not a whole JSON value throws and fails the
// calling test. Json is the ordered variant, which keeps keys in the order they were written; the
// exact dump() comparisons below depend on that.
std::vector<Json> JsonLinesOf(const std::string& text) {
    std::vector<Json> records;
    for (const std::string& line : SplitLines(text)) records.push_back(Json::parse(line));
    return records;
}

TEST(SettingsFormats, TheInitialIdTimerAsAScriptReadsIt) {
    const CliRun run = Telvaran({"--report", "e", "--format=jsonl", Sample("standard")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json> records = JsonLinesOf(run.out);
    ASSERT_EQ(records.size(), 28u);  // the header and the 27 timers
    // Compared as text, so the order of the header's keys is pinned along with their values. The
    // 384 rows hold 16 bytes each, 6144 bytes in all.
    EXPECT_EQ(records[0].dump(), "{\"type\":\"header\",\"schema_version\":2,\"program\":\"telvaran " TELVARAN_VERSION
                                 "\",\"dump\":\"" + Sample("standard") +
                                     "\",\"rows\":384,\"expanded\":false,\"incomplete\":false}");
    // Points into records, so that vector must not be changed while the pointer is in use. The
    // header has no "key"; value() then yields the empty default instead of throwing, so the loop
    // needs no special case for it.
    const Json* initialId = nullptr;
    for (const Json& record : records)
        if (record.value("key", "") == "initial_id") initialId = &record;
    ASSERT_NE(initialId, nullptr);
    // The braces build a JSON array of four scalars, not an object, so the expected text below is
    // a bracketed list. Value stays a number and address a string of hex digits.
    const Json picked = {(*initialId)["value"], (*initialId)["unit"], (*initialId)["text"], (*initialId)["address"]};
    EXPECT_EQ(picked.dump(), "[600,\"s\",\"600 sec.\",\"034D\"]");
    // The byte viewer's row 53, offset 14 is that address: 52 * 16 + 13.
    EXPECT_EQ(52 * 16 + 13, 0x034D);
}

TEST(SettingsFormats, EveryFormatGivesTheSameBytesEveryRunAndTheDocumentHoldsTheLines) {
    for (const char* format : {"--format=jsonl", "--format=json", "--format=csv"}) {
        const CliRun first = Telvaran({"--report", "p", format, Sample("expanded")});
        const CliRun second = Telvaran({"--report", "p", format, Sample("expanded")});
        // Asserting the first run's status is enough: the second has to match its output byte for
        // byte, and that output must not be empty.
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, second.out) << format;
        ASSERT_FALSE(first.out.empty());
        EXPECT_EQ(first.out.back(), '\n') << format;
    }
    // The same two reports are read in both forms. The letters' order "ei" is the order of the
    // document's reports, so index 0 is the timers and index 1 the macro sets.
    const std::vector<Json> lines = JsonLinesOf(Telvaran({"--report", "ei", "--format=jsonl", Sample("expanded")}).out);
    const Json document = Json::parse(Telvaran({"--report", "ei", "--format=json", Sample("expanded")}).out);
    ASSERT_EQ(document["reports"].size(), 2u);
    EXPECT_EQ(document["reports"][0]["letter"], "e");
    EXPECT_EQ(document["reports"][1]["report"], "macro_sets");
    // The expanded sample has 128 rows more than the standard one's 384, which is 2048 more bytes.
    EXPECT_EQ(document["rows"], 512);
    // Flattens the document report by report, in its own order, to get one list that can be set
    // against the lines.
    std::vector<Json> settings;
    for (const Json& report : document["reports"])
        for (const Json& setting : report["settings"]) settings.push_back(setting);
    // Skips the header, the first line, which has no counterpart among the settings. What remains
    // must agree in number, order and content, so a field added to one form has to be added to the
    // other.
    EXPECT_EQ(std::vector<Json>(lines.begin() + 1, lines.end()), settings);
    // --format=plain is --plain, --format=text the pages.
    EXPECT_EQ(Telvaran({"--report", "e", "--format=plain", Sample("standard")}).out,
              Telvaran({"--report", "e", "--plain", Sample("standard")}).out);
    // Stays in scope for both page runs that follow, so they run under the same conditions; the
    // plain comparison above does not have it.
    SourceDateVariable moment(GoldenMoment);
    EXPECT_EQ(Telvaran({"--report", "e", "--format=text", Sample("standard")}).out,
              Telvaran({"--report", "e", Sample("standard")}).out);
}

TEST(SettingsFind, ListsTheMatchingSettingsOrNothingWithStatusOne) {
    // The word is given in lower case while the setting is labelled "Timeout", so the search has
    // to ignore case. The loop below upper-cases each line for the same reason.
    const CliRun timeout = Telvaran({"--find", "timeout", Sample("standard")});
    EXPECT_EQ(timeout.status, 0) << timeout.err;
    const std::vector<std::string> lines = SplitLines(timeout.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "e Timers: Repeater Timeout LONG = 180 sec."), lines.end());
    for (const std::string& line : lines) EXPECT_NE(UpperCase(line).find("TIMEOUT"), std::string::npos) << line;

    // Two entries of one section are told apart by their number; a section that is the
    // entry itself says it already.
    const std::vector<std::string> memories = SplitLines(Telvaran({"--find", "freq", "--report=o", Sample("expanded")}).out);
    // Guards the two indexed reads below: with fewer lines the test stops here instead of reading
    // past the end.
    ASSERT_GE(memories.size(), 2u);
    EXPECT_EQ(memories[0], "o Remote Base/Link & TM-274 Data: TM-274 Remote Base # 1 Memories #1: Freq = 146.520 MHz.");
    EXPECT_EQ(memories[1], "o Remote Base/Link & TM-274 Data: TM-274 Remote Base # 1 Memories #2: Freq = 147.345 MHz.");
    for (const std::string& line : SplitLines(Telvaran({"--find", "segment 1 level", Sample("standard")}).out))
        EXPECT_EQ(line.find(" #"), std::string::npos) << line;

    // Status 1 with both streams empty means that nothing matched. A script can tell this from a
    // usage error, which is status 2 with a message. This call also covers the --find=WORD
    // spelling.
    const CliRun none = Telvaran({"--find=nosuchword", Sample("standard")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");

    // The data forms: the header and the matching records only.
    const std::vector<Json> records =
        JsonLinesOf(Telvaran({"--report", "e", "--find", "repeater timeout", "--format=jsonl", Sample("standard")}).out);
    // The header plus the LONG and SHORT timeouts. --report e limits the search to the timers.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["type"], "header");
    EXPECT_EQ(records[1]["key"], "repeater_timeout_long");
    EXPECT_EQ(records[2]["key"], "repeater_timeout_short");
    const CliRun csv = Telvaran({"--find", "initial", "--format=csv", "--csv-separator=;", Sample("standard")});
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")), "report;section;index;key;label;value;unit;text;address;bytes;raw;secret");
    // The line ends on both sides make this match a whole row. The two empty cells after timers
    // are section and index. The raw bytes 6054 are low byte first: 0x5460 is 21600 thirty-sixths
    // of a second, which gives the 600 s.
    EXPECT_NE(csv.out.find("\r\ntimers;;;initial_id;Initial ID;600;s;600 sec.;034D;2;6054;false\r\n"), std::string::npos);
}

TEST(SettingsUsage, WrongFormatsSeparatorsAndSchemaWithADumpAreUsageErrors) {
    constexpr const char* RedactModes =
        "--redact goes with --report, --find, --textconv, --git-setup, --diff, --compare or --git-diff";
    // The field error holds only the middle of the message; the loop adds the program's name
    // before it and the help hint after it.
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The test creates none of the dumps named here, so each refusal has to come from the
    // arguments alone. A rejected value is quoted back in the message: a blank one leaves two
    // spaces after "not", and a carriage return appears as "?".
    const Case cases[] = {
        {{"--report", "e", "--format=xml", "X.HEX"}, "--format needs text, plain, jsonl, json, csv, html, xlsx or summary, not xml"},
        {{"--report", "e", "--format=csv", "--csv-separator=;;", "X.HEX"},
         "--csv-separator needs a tab, a blank or one punctuation character other than a quote, not ;;"},
        {{"--report", "e", "--format=csv", "--csv-separator=\"", "X.HEX"},
         "--csv-separator needs a tab, a blank or one punctuation character other than a quote, not \""},
        {{"--report", "e", "--format=csv", "--csv-separator=a", "X.HEX"},
         "--csv-separator needs a tab, a blank or one punctuation character other than a quote, not a"},
        {{"--report", "e", "--format=csv", "--csv-separator=7", "X.HEX"},
         "--csv-separator needs a tab, a blank or one punctuation character other than a quote, not 7"},
        {{"--diff", "--format=csv", "--csv-separator=\xff", "A.HEX", "B.HEX"},
         "--csv-separator needs a tab, a blank or one punctuation character other than a quote, not \xff"},
        {{"--report", "e", "--format=csv", "--csv-separator=\r", "X.HEX"},
         "--csv-separator needs a tab, a blank or one punctuation character other than a quote, not ?"},
        {{"--report", "e", "--csv-separator=;", "X.HEX"}, "--csv-separator goes with --format=csv"},
        {{"--schema", "X.HEX"}, "--schema takes no dump"},
        {{"--report", "e", "--plain", "--format=jsonl", "X.HEX"}, "--plain goes with no other --format"},
        {{"--find", "id", "--format=json", "X.HEX"}, "--format=json goes with --report; --find takes --format=text, jsonl or csv"},
        {{"--diff", "--find", "id", "A.HEX", "B.HEX"}, "--find goes with no other mode"},
        {{"--format=jsonl", "X.HEX"}, "--format goes with --report, --find, --diff or --compare"},
        {{"--find", " ", "X.HEX"}, "--find needs words to look for, not  "},
        {{"--find", "id", "--format=html", "X.HEX"}, "--format=html goes with --report; --find takes --format=text, jsonl or csv"},
        {{"--check", "--redact", "X.HEX"}, RedactModes},
        {{"--redact", "X.HEX"}, RedactModes},
        {{"--report", "e", "--format=html", "X.HEX", "Y.HEX"}, "--format=html of several dumps needs --output=FOLDER/"},
        {{"--report", "e", "--format=xlsx", "X.HEX", "Y.HEX"},
         "--format=xlsx takes one dump (--compare --format=xlsx lines up several)"},
        {{"--find", "id", "--format=xlsx", "X.HEX"}, "--format=xlsx goes with --report or --compare; --find takes --format=text, jsonl or csv"},
        // Documents one after another would be no JSON a reader takes.
        {{"--report", "e", "--format=json", "X.HEX", "Y.HEX"}, "--format=json takes one dump; --format=jsonl takes several"},
        {{"--report", "e", "--title=North", "X.HEX"}, "--title and --addresses go with --format=html"},
        {{"--report", "e", "--format=csv", "--addresses", "X.HEX"}, "--title and --addresses go with --format=html"},
        {{"--report", "e", "--format=html", "--title=A", "--title=B", "X.HEX"},
         "--title names one dump each: more titles than dumps"},
        {{"--report", "e", "--format=html", "--title= ", "X.HEX"}, "--title needs the site's name, not  "},
    };
    for (const Case& c : cases) {
        const CliRun run = Telvaran(c.arguments);
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_EQ(run.err, std::string("telvaran: ") + c.error + "\nTry 'telvaran --help'.\n");
        EXPECT_EQ(run.out, "");
    }
    // Separators that must be accepted. The apostrophe is among them, so the "quote" that the
    // error text rules out is the double quote.
    for (const char* separator : {"\t", " ", "|", "_", "'"}) {
        const CliRun run = Telvaran({"--report", "e", "--format=csv", std::string("--csv-separator=") + separator,
                                     Sample("standard")});
        EXPECT_EQ(run.status, 0) << "separator " << separator << ": " << run.err;
        EXPECT_TRUE(run.out.starts_with(std::string("report") + separator + "section")) << separator;
    }
    const CliRun schema = Telvaran({"--schema"});
    EXPECT_EQ(schema.status, 0);
    // The printed schema must equal the documentation's file byte for byte, so a change to either
    // has to be made in both.
    EXPECT_EQ(schema.out, ReadFile(SourcePath("doc/settings.schema.json")));
    EXPECT_EQ(Json::parse(schema.out)["$schema"], "https://json-schema.org/draft/2020-12/schema");
}

// A damaged or cut-off dump gets the words and the status --report gives it.
TEST(SettingsFormats, BadDumpsAreRefusedOrWarnedAboutAsForReport) {
    ScratchFolder scratch;
    const std::vector<std::string> sample = SplitLines(ReadFile(Sample("standard")));
    std::string damaged = ReadFile(Sample("standard"));
    // Changes one digit in the second line: 20 past the first line feed is that line's character
    // 19, a data digit. Choosing 1 for a 0 and 0 for anything else guarantees a real change, and
    // the line keeps its length.
    damaged[damaged.find('\n') + 20] = damaged[damaged.find('\n') + 20] == '0' ? '1' : '0';
    std::string cutOff;
    // Keeps the first 300 of 384 records, so the dump ends early but what is there stays in order.
    for (size_t line = 0; line < 300; ++line) cutOff += sample[line] + "\r\n";
    WriteText(scratch.File("DAMAGED.HEX"), damaged);
    WriteText(scratch.File("CUT.HEX"), cutOff);
    WriteText(scratch.File("EMPTY.HEX"), "");
    // NONE.HEX is never written, which adds the case of a file that does not exist.
    for (const std::string& dump :
         {scratch.File("DAMAGED.HEX"), scratch.File("CUT.HEX"), scratch.File("EMPTY.HEX"), scratch.File("NONE.HEX")}) {
        // The plain report is the yardstick: the data forms are held to its status and messages,
        // not to values written here, so rewording a message does not break this test.
        const CliRun pages = Telvaran({"--report", "e", "--plain", dump});
        for (const char* format : {"--format=jsonl", "--format=json", "--format=csv"}) {
            const CliRun data = Telvaran({"--report", "e", format, dump});
            EXPECT_EQ(data.status, pages.status) << dump << " " << format;
            EXPECT_EQ(data.err, pages.err) << dump << " " << format;
        }
    }
    const CliRun cut = Telvaran({"--report", "e", "--format=jsonl", scratch.File("CUT.HEX")});
    // A cut-off dump still counts as a success, so a script has to look at the header's incomplete
    // field to notice it.
    ASSERT_EQ(cut.status, 0);
    const Json header = JsonLinesOf(cut.out).at(0);
    EXPECT_EQ(header["incomplete"], true);
    EXPECT_FALSE(header.contains("out_of_order")) << "a download in order says nothing of it";
}

// Records out of address order are said where the settings are read, not only on
// standard error: the JSON header (the lines' and the document's) and the page's header
// name the first record that breaks the order.
TEST(SettingsFormats, ADownloadOutOfOrderSaysSoInItsHeader) {
    ScratchFolder scratch;
    std::vector<std::string> lines;
    // Drops blank lines and a trailing carriage return, so that index n is record n and the
    // joining below puts exactly one line end after each.
    for (std::string& line : SplitLines(ReadFile(Sample("standard"))))
        if (!line.empty() && line != "\r") lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    std::swap(lines[49], lines[50]);
    std::string swapped;
    for (const std::string& line : lines) swapped += line + "\r\n";
    WriteText(scratch.File("SWAPPED.HEX"), swapped);
    const Json expected = {{"line", 50}, {"address", "0320"}, {"expected", "0310"}};

    const CliRun jsonl = Telvaran({"--report", "e", "--format=jsonl", scratch.File("SWAPPED.HEX")});
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    EXPECT_NE(jsonl.err.find("line 50"), std::string::npos) << jsonl.err;
    const Json header = JsonLinesOf(jsonl.out).at(0);
    EXPECT_EQ(header["out_of_order"], expected) << header.dump();
    // No record was lost, only moved, so the dump is out of order yet still complete; the two
    // fields are independent.
    EXPECT_EQ(header["incomplete"], false);
    const Json document = Json::parse(Telvaran({"--report", "e", "--format=json", scratch.File("SWAPPED.HEX")}).out);
    EXPECT_EQ(document["out_of_order"], expected);
    const std::string page = Telvaran({"--report", "e", "--format=html", scratch.File("SWAPPED.HEX")}).out;
    EXPECT_NE(page.find("<dd>complete, but out of order from line 50 (address 0320, expected 0310): the settings after "
                        "it are most likely shifted</dd>"),
              std::string::npos);
}

}  // namespace
}  // namespace telvaran::testing
