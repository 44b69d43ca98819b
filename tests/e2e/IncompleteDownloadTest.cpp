// A dump that loads but most likely did not arrive whole (fewer records than a standard
// image, or no end record) is named: a notice before the menu in the program, a warning
// line on the command line. A whole dump gets neither.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/ProgramFixture.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/ImageFiles.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

// The first `records` records, or every record without the end record.
std::string CutDump(int records, bool endRecord) {
    std::string dump = NumberedDump(records);
    if (!endRecord) dump.erase(dump.find(":00000001FF"));
    return dump;
}

// A whole dump whose lines `first` and `first` + 1 (from 1) changed places, checksums intact.
std::string SwappedDump(int first) {
    std::string dump;
    for (int n = 1; n <= ConfigImage::StandardRows; ++n)
        dump += NumberedRecord(n == first ? n + 1 : n == first + 1 ? n - 1 : n) + "\r\n";
    return dump + ":00000001FF\r\n";
}

// A whole dump but for its record `lost`.
std::string DumpWithout(int lost) {
    std::string dump = NumberedDump(ConfigImage::StandardRows);
    const std::string line = NumberedRecord(lost) + "\r\n";
    return dump.erase(dump.find(line), line.size());
}

struct Download {
    const char* name;
    std::string dump;
    const char* rows[4];  // what rows 16 on say; nullptr: nothing more
    const char* advice;   // the notice's advice, or nullptr for no notice
    const char* warning;  // the command line's lines after "telvaran: NAME", or "" for none
};

constexpr const char* CutOff = "The download was most likely cut off; load it again.";
constexpr const char* Shifted = "The settings after it are most likely shifted.";

const Download Downloads[] = {
    {"200 records", CutDump(200, true), {"200 records of 384 were found."}, CutOff,
     ": 200 records of 384: the download looks incomplete"},
    {"383 records", CutDump(383, true), {"383 records of 384 were found."}, CutOff,
     ": 383 records of 384: the download looks incomplete"},
    {"no end record", CutDump(384, false), {"The end record :00000001FF is missing."}, CutOff,
     ": no end record: the download looks incomplete"},
    {"both", CutDump(200, false), {"200 records of 384 were found.", "The end record :00000001FF is missing."}, CutOff,
     ": 200 records of 384, no end record: the download looks incomplete"},
    {"swapped", SwappedDump(10), {"Line 10 breaks the address order (00A0, expected 0090).", Shifted},
     "A record was most likely lost or moved; load it again.",
     ", line 10: address 00A0, expected 0090: a record is missing or out of order; the settings after it are most "
     "likely shifted"},
    {"missing in the middle", DumpWithout(17),
     {"383 records of 384 were found.", "Line 17 breaks the address order (0110, expected 0100).", Shifted}, CutOff,
     ": 383 records of 384: the download looks incomplete\ntelvaran: CUT.HEX, line 17: address 0110, expected 0100: a "
     "record is missing or out of order; the settings after it are most likely shifted"},
    {"whole", CutDump(384, true), {}, nullptr, ""},
};

class IncompleteDownloadTest : public ProgramTest {};

TEST_F(IncompleteDownloadTest, TheProgramNamesItThenShowsTheMenu) {
    for (const Download& download : Downloads) {
        SCOPED_TRACE(download.name);
        console.snapshots.clear();
        fs::remove(folder / "E2PROM.DAT");
        WriteText(folder / "E2PROM.HEX", download.dump);
        const bool named = download.advice != nullptr;
        console.pushKeys("\r");        // the offered E2PROM.HEX
        if (named) console.pushKeys(" ");  // the notice's key
        console.pushKeys("x");
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(FileExists("E2PROM.DAT")) << "the cache is written all the same";
        ASSERT_GE(console.snapshots.size(), named ? 3u : 2u);
        const Snapshot& menu = console.snapshots.back();
        EXPECT_EQ(menu.row(23).substr(0, 25), "      What is your choice");
        if (!named) {
            EXPECT_EQ(console.snapshots.size(), 2u) << "no notice";
            continue;
        }
        const Snapshot& notice = console.snapshots[console.snapshots.size() - 2];
        const std::string heading = download.advice == CutOff ? "File E2PROM.HEX looks incomplete:" : "File E2PROM.HEX is out of order:";
        EXPECT_EQ(notice.row(15).substr(14, heading.size()), heading);
        EXPECT_EQ(notice.at(15, 15).attr, app.scheme.BlinkColors());
        int row = 16;
        for (const char* text : download.rows) {
            if (!text) break;
            EXPECT_EQ(notice.row(row).substr(14, std::string(text).size()), text) << row;
            ++row;
        }
        EXPECT_EQ(notice.row(row + 1).substr(14, std::string(download.advice).size()), download.advice);
        EXPECT_EQ(notice.row(row + 3).substr(14, 13), "Touch Any Key");
    }
}

TEST_F(IncompleteDownloadTest, TheCommandLineWarnsOnceAndGoesOn) {
    for (const Download& download : Downloads) {
        SCOPED_TRACE(download.name);
        WriteText("CUT.HEX", download.dump);
        const std::string warning = *download.warning ? std::string("telvaran: CUT.HEX") + download.warning + "\n" : "";
        const CliRun report = Telvaran({"--report", "e", "--plain", "CUT.HEX"});
        EXPECT_EQ(report.status, 0);
        EXPECT_EQ(report.err, warning);
        EXPECT_NE(report.out.find("Alarm Timeout"), std::string::npos) << "the report is written all the same";
        fs::remove("CUT.DAT");
        const CliRun convert = Telvaran({"--convert", "CUT.HEX"});
        EXPECT_EQ(convert.status, 0);
        EXPECT_EQ(convert.err, warning);
        EXPECT_TRUE(fs::exists("CUT.DAT"));
    }
}

// The sample with two records changed places: its timers read from the wrong bytes, and
// the run says where the order breaks.
TEST_F(IncompleteDownloadTest, SwappedRecordsOfTheSampleAreNamedWhereTheyBegin) {
    CopySample("standard");
    const std::string sample = ReadFile("E2PROM.HEX");
    // Lines 5 and 6 (from 1) change places.
    size_t fifth = 0;
    for (int line = 1; line < 5; ++line) fifth = sample.find('\n', fifth) + 1;
    const size_t sixth = sample.find('\n', fifth) + 1, seventh = sample.find('\n', sixth) + 1;
    const std::string swapped = sample.substr(0, fifth) + sample.substr(sixth, seventh - sixth) +
                                sample.substr(fifth, sixth - fifth) + sample.substr(seventh);
    WriteText("E2PROM.HEX", swapped);
    const CliRun report = Telvaran({"--report", "e", "--plain", "E2PROM.HEX"});
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.err,
              "telvaran: E2PROM.HEX, line 5: address 0050, expected 0040: a record is missing or out of order; the "
              "settings after it are most likely shifted\n");
    EXPECT_EQ(Telvaran({"--check", "E2PROM.HEX"}).out.find("E2PROM.HEX, line 5: address 0050, expected 0040"), 0u);
}

}  // namespace
}  // namespace telvaran::testing
