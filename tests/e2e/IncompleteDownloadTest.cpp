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

// The first 200 records, or every record without the end record.
std::string CutDump(int records, bool endRecord) {
    std::string dump = NumberedDump(records);
    if (!endRecord) dump.erase(dump.find(":00000001FF"));
    return dump;
}

struct Download {
    const char* name;
    int records;
    bool endRecord;
    const char* rows[2];  // what rows 16 and 17 say; nullptr: nothing
    const char* warning;  // the command line's line after the name, or "" for none
};

const Download Downloads[] = {
    {"200 records", 200, true, {"200 records of 384 were found.", nullptr}, ": 200 records of 384: the download looks incomplete"},
    {"no end record", 384, false, {"The end record :00000001FF is missing.", nullptr}, ": no end record: the download looks incomplete"},
    {"both", 200, false, {"200 records of 384 were found.", "The end record :00000001FF is missing."},
     ": 200 records of 384, no end record: the download looks incomplete"},
    {"whole", 384, true, {nullptr, nullptr}, ""},
};

class IncompleteDownloadTest : public ProgramTest {};

TEST_F(IncompleteDownloadTest, TheProgramNamesItThenShowsTheMenu) {
    for (const Download& download : Downloads) {
        SCOPED_TRACE(download.name);
        console.snapshots.clear();
        fs::remove(folder / "E2PROM.DAT");
        WriteText(folder / "E2PROM.HEX", CutDump(download.records, download.endRecord));
        const bool named = download.rows[0] != nullptr;
        console.pushKeys("\r");        // the offered E2PROM.HEX
        if (named) console.pushKeys(" ");  // the notice's key
        console.pushKeys("x");
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(FileExists("E2PROM.DAT")) << "the cache is written all the same";
        ASSERT_GE(console.snapshots.size(), named ? 3u : 2u);
        const Snapshot& menu = console.snapshots.back();
        EXPECT_EQ(menu.row(23).substr(0, 25), "      What is your choice");
        if (!named) continue;
        const Snapshot& notice = console.snapshots[console.snapshots.size() - 2];
        EXPECT_EQ(notice.row(15).substr(14, 33), "File E2PROM.HEX looks incomplete:");
        EXPECT_EQ(notice.at(15, 15).attr, app.scheme.BlinkColors());
        for (int row = 16; row <= 17; ++row) {
            const char* text = download.rows[row - 16];
            if (text) {
                EXPECT_EQ(notice.row(row).substr(14, std::string(text).size()), text) << row;
            }
        }
        EXPECT_NE(notice.text().find("The download was most likely cut off; load it again."), std::string::npos);
        EXPECT_NE(notice.text().find("Touch Any Key"), std::string::npos);
    }
}

TEST_F(IncompleteDownloadTest, TheCommandLineWarnsOnceAndGoesOn) {
    for (const Download& download : Downloads) {
        SCOPED_TRACE(download.name);
        const std::string dump = (folder / "CUT.HEX").string();
        WriteText(dump, CutDump(download.records, download.endRecord));
        const std::string warning = *download.warning ? "telvaran: " + dump + download.warning + "\n" : "";
        const CliRun report = Telvaran({"--report", "e", "--plain", dump});
        EXPECT_EQ(report.status, 0);
        EXPECT_EQ(report.err, warning);
        EXPECT_NE(report.out.find("Alarm Timeout"), std::string::npos) << "the report is written all the same";
        fs::remove(folder / "CUT.DAT");
        const CliRun convert = Telvaran({"--convert", dump});
        EXPECT_EQ(convert.status, 0);
        EXPECT_EQ(convert.err, warning);
        EXPECT_TRUE(fs::exists(folder / "CUT.DAT"));
    }
}

}  // namespace
}  // namespace telvaran::testing
