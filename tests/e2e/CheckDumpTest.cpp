// --check of HEX dumps that load wrongly or not at all: characters that are no
// upper-case hexadecimal digits, records missing or out of order, cut-off downloads.
// Each dump gives its fault lines, its summary and its exit status, and the summary's
// verdict agrees with what the loader does with the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

struct CheckRun {
    int status;
    std::vector<std::string> lines;
    std::string err;
};

CheckRun CheckOf(const std::string& path) {
    CommandLine command = ParseCommandLine({"--check", path});
    command.executablePath = BuildPath("telvaran");
    std::ostringstream out, err;
    const int status = RunCommandLine(command, out, err);
    return {status, SplitLines(out.str()), err.str()};
}

// Lines back into a dump, each ended by CR LF as the controller sends them.
std::string Joined(const std::vector<std::string>& lines) {
    std::string dump;
    for (const std::string& line : lines) dump += line + "\r\n";
    return dump;
}

// A numbered dump of `records` records, changed line by line (lines from 1).
template <typename Change>
std::string Edited(int records, Change change) {
    std::vector<std::string> lines = SplitLines(NumberedDump(records, "\n"));
    change(lines);
    return Joined(lines);
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

const std::string Incomplete383 = ": 383 records of 384: the download is incomplete";
const std::string Standard = "a standard image of 384 rows";
const std::string Faulty = "a standard image of 384 rows, with the faults above";
const std::string WouldNotLoad = "the dump would not load";

TEST(CheckDump, NamesWhatIsReallyWrongWithADump) {
    struct Case {
        const char* what;
        std::string dump;                 // the file's text; empty: the sample named below
        std::string sample;               // "standard" or "expanded"
        std::vector<std::string> output;  // each line after the file's name
        int status;
    };
    const Case cases[] = {
        {"a complete dump", NumberedDump(384), "", {": 385 lines, 384 records: " + Standard}, exitstatus::Success},
        {"the standard sample", "", "standard", {": 385 lines, 384 records: " + Standard}, exitstatus::Success},
        {"the expanded sample", "", "expanded",
         {": 513 lines, 512 records: an expanded image of 512 rows"}, exitstatus::Success},

        // Digits. A record written in lower case reads as other values: it is named for its
        // digits, whatever its checksum; a record whose only lower case is its checksum
        // keeps the checksum's text.
        {"a record in lower case", Edited(384, [](auto& lines) {
             lines[1] = LowerCase(HexRecord(0x0010, {0xAB, 0xCD, 0xEF}));
         }), "",
         {", line 2: lower-case hexadecimal digits; the controller writes upper case",
          ": 385 lines, 384 records, 1 with bad digits: " + WouldNotLoad},
         exitstatus::Differs},
        {"a checksum in lower case", Edited(384, [](auto& lines) {
             lines[1] = HexRecord(0x0010, {0x01});  // checksum DF
             lines[1].replace(41, 2, "df");
         }), "",
         {", line 2: checksum df is written in lower case (expected DF)",
          ": 385 lines, 384 records, 1 checksum error: " + WouldNotLoad},
         exitstatus::Differs},
        // The G in place of a high digit 0 reads as 16, which the sum does not see: the
        // loader takes the record, with a byte of its own invention.
        {"a stray G", Edited(384, [](auto& lines) { lines[6][11] = 'G'; }), "",
         {", line 7, column 12: 'G' is not a hexadecimal digit", ": 385 lines, 384 records, 1 with bad digits: " + Faulty},
         exitstatus::Differs},
        {"a control character in the checksum, lower case before it", Edited(384, [](auto& lines) {
             lines[2] = LowerCase(HexRecord(0x0020, {0xAB}));
             lines[2][42] = '\a';
         }), "",
         {", line 3, column 43: '\\x07' is not a hexadecimal digit",
          ": 385 lines, 384 records, 1 with bad digits: " + WouldNotLoad},
         exitstatus::Differs},

        // Order. One missing record is one fault, also when the records go on past it.
        {"one record deleted", Edited(384, [](auto& lines) { lines.erase(lines.begin() + 49); }), "",
         {", line 50: address 0320, expected 0310: a record is missing or out of order", Incomplete383,
          ": 384 lines, 383 records, 1 out of sequence: " + Faulty},
         exitstatus::Differs},
        {"one record deleted from an expanded dump", Edited(512, [](auto& lines) { lines.erase(lines.begin() + 399); }),
         "",
         {", line 400: address 1900, expected 18F0: a record is missing or out of order",
          ": 512 lines, 511 records, 1 out of sequence: an expanded image of 512 rows, with the faults above"},
         exitstatus::Differs},
        {"one record twice", Edited(384, [](auto& lines) { lines.insert(lines.begin() + 50, lines[49]); }), "",
         {", line 51: address 0310, expected 0320: a record is missing or out of order",
          ": 386 lines, 385 records, 1 out of sequence: " + Faulty},
         exitstatus::Differs},
        // Each of the two is not where the one before leads, nor is the next record.
        {"two records swapped", Edited(384, [](auto& lines) { std::swap(lines[49], lines[50]); }), "",
         {", line 50: address 0320, expected 0310: a record is missing or out of order",
          ", line 51: address 0310, expected 0330: a record is missing or out of order",
          ", line 52: address 0330, expected 0320: a record is missing or out of order",
          ": 385 lines, 384 records, 3 out of sequence: " + Faulty},
         exitstatus::Differs},
        // The loader skips a record that lost a character, so it is missing too.
        {"a record one character short", Edited(384, [](auto& lines) { lines[19].erase(20, 1); }), "",
         {", line 20: skipped: not a record (42 characters, a record has 43)",
          ", line 21: address 0140, expected 0130: a record is missing or out of order", Incomplete383,
          ": 385 lines, 383 records, 1 out of sequence: " + Faulty},
         exitstatus::Differs},
        // The loader reads on past an end record: one with records after it is named (two
        // downloads joined into one file, most likely); the last one counts as the end.
        {"an end record in the middle", Edited(384, [](auto& lines) { lines.insert(lines.begin() + 200, ":00000001FF"); }),
         "",
         {", line 201: end record in the middle of the dump: the records after it are read too",
          ": 386 lines, 384 records, 1 end record in the middle: " + Faulty},
         exitstatus::Differs},
        // A line skipped after it is named after the end record, in line order.
        {"an end record then a skipped line in the middle",
         Edited(384, [](auto& lines) {
             lines.insert(lines.begin() + 200, "");
             lines.insert(lines.begin() + 200, ":00000001FF");
         }),
         "",
         {", line 201: end record in the middle of the dump: the records after it are read too",
          ", line 202: skipped: an empty line", ": 387 lines, 384 records, 1 end record in the middle: " + Faulty},
         exitstatus::Differs},
        {"two end records at the end", Edited(384, [](auto& lines) { lines.push_back(":00000001FF"); }), "",
         {": 386 lines, 384 records: " + Standard}, exitstatus::Success},
        // A line the loader skips without taking a record's place is named, but no fault.
        {"an empty line among the records", Edited(384, [](auto& lines) { lines.insert(lines.begin() + 99, ""); }), "",
         {", line 100: skipped: an empty line", ": 386 lines, 384 records: " + Standard}, exitstatus::Success},
        // A damaged address fails the checksum; the record is taken as in its place, so
        // the next record is in order.
        {"an address digit changed", Edited(384, [](auto& lines) { lines[9][5] = '8'; }), "",
         {", line 10: checksum error: expected DA, found CA", ": 385 lines, 384 records, 1 checksum error: " + WouldNotLoad},
         exitstatus::Differs},

        // Cut-off downloads.
        {"200 records", NumberedDump(200), "",
         {": 200 records of 384: the download is incomplete", ": 201 lines, 200 records: " + Faulty},
         exitstatus::Differs},
        {"no end record", Edited(384, [](auto& lines) { lines.pop_back(); }), "",
         {": no end record", ": 384 lines, 384 records: " + Faulty}, exitstatus::Differs},
        {"200 records and no end record", Edited(200, [](auto& lines) { lines.pop_back(); }), "",
         {": 200 records of 384: the download is incomplete", ": no end record", ": 200 lines, 200 records: " + Faulty},
         exitstatus::Differs},
        {"one record", NumberedDump(1), "",
         {": 1 record of 384: the download is incomplete", ": 2 lines, 1 record: " + Faulty}, exitstatus::Differs},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Sample(c.sample);
        if (c.sample.empty()) {
            path = (folder / "E2PROM.HEX").string();
            WriteText(path, c.dump);
        }
        const CheckRun run = CheckOf(path);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
        std::vector<std::string> expected;
        for (const std::string& line : c.output) expected.push_back(path + line);
        EXPECT_EQ(run.lines, expected);

        // The verdict is the loader's.
        ConfigImage image;
        const bool loads = ReadHexDump(path, image).status == HexStatus::Loaded;
        const std::string summary = run.lines.empty() ? "" : run.lines.back();
        EXPECT_EQ(loads, !summary.ends_with(WouldNotLoad)) << summary;
    }
}

}  // namespace
}  // namespace telvaran::testing
