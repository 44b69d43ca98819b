// The image loading dialogue on the in-memory console with scripted keys, in a scratch
// folder that the test enters and leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/ImageCache.h"
#include "support/MemoryConsole.h"
#include "shell/App.h"
#include "shell/LoadDialogue.h"
#include "shell/ProgressBar.h"
#include "support/AppRoutines.h"
#include "support/Files.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"
#include "support/RecordingConsole.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using testing::NumberedDump;
using testing::NumberedRecord;
using testing::ReadFile;
using testing::RecordingConsole;
using testing::ScratchFolder;
using testing::WorkingFolder;
using testing::WriteText;

// Runs LoadImage from scripted keys to its LoadOutcome, then checks the screens, app.dump and the
// files left in the folder. A test writes its dumps and caches and pushes its keys before the
// call, because the dialogue takes a key as soon as it waits for one. screenText() gives the
// screen after the call, while screenWith() finds one kept at an earlier key wait. Members stand
// in order of dependence: inside needs folder.path and app needs console, and destruction in
// reverse leaves the working folder before the scratch folder goes. The progress bar test needs no
// files and draws on a console of its own.
struct LoaderTest : ::testing::Test {
    ScratchFolder folder;
    WorkingFolder inside{folder.path};
    // Keeps the screen as it stood at every key wait, so the notices that the next round
    // wipes can still be asserted.
    RecordingConsole console;
    App app{console};

    LoaderTest() { console.setAttr(app.scheme.NormalColors()); }

    // Row text from the column on (1-based), trailing blanks removed.
    static std::string At(const std::string& screen, int row, int column) {
        // Both at() and substr() throw when the row or column lies outside the screen text, so a
        // wrong position fails the test instead of reading as blank.
        std::string line = testing::SplitLines(screen).at(row - 1).substr(column - 1);
        // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
        // is an empty string.
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    // A cache that reads back as rows full of `value`.
    static void WriteCache(const std::string& name, int value, int rows = 384) {
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // runs on.
        ASSERT_EQ(testing::WriteFilledCache(name, rows, value), 0);
    }
};

TEST_F(LoaderTest, EnterTakesTheOfferedDumpConvertsItAndWritesTheCache) {
    WriteText("E2PROM.HEX", NumberedDump(400));
    console.pushKeys("\r");
    ASSERT_EQ(LoadImage(app), LoadOutcome::Loaded);

    const std::string dialogue = console.screenWith("Please enter filename: ");
    ASSERT_FALSE(dialogue.empty());
    EXPECT_EQ(At(dialogue, 1, 25), "QUORVANE INC");
    EXPECT_EQ(At(dialogue, 4, 1), "         This program will read information from a file sent by the");
    EXPECT_EQ(At(dialogue, 9, 1), "         DOS filename format [drive: \\filename.ext]");
    EXPECT_EQ(At(dialogue, 15, 10), "Please enter filename: E2PROM.HEX");
    EXPECT_EQ(At(dialogue, 24, 30), "[Touch ESC to abort]");

    EXPECT_EQ(app.dump.name, "E2PROM.HEX");
    // 400 records do not fit the standard 384 rows, so the image takes 512, and its cache is 512 *
    // 64 = 32768 bytes.
    EXPECT_EQ(app.dump.image.RowCount(), 512);
    EXPECT_EQ(app.dump.image.ImageByte(400, 2), 400 & 0xFF);
    EXPECT_EQ(ReadFile("E2PROM.DAT").size(), 32768u);

    EXPECT_EQ(At(console.screenText(), 3, 15), "             Processing file...");
    EXPECT_EQ(At(console.screenText(), 15, 10), "Writing Data File: E2PROM.DAT");
    // Columns 34 to 47 of row 13 must be blank, the same fourteen columns in which row 17 shows
    // its words.
    EXPECT_EQ(console.rowText(13).substr(33, 14), std::string(14, ' '));
    EXPECT_EQ(At(console.screenText(), 17, 34), "Please Standby");
    EXPECT_TRUE(console.attrAt(17, 34).blink);
    // Both framed bars drawn and advanced in the progress colour (401 lines: interval 5).
    for (const int row : {7, 19}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(console.codeAt(row - 1, 5), 218);
        EXPECT_EQ(console.codeAt(row, 5), 179);
        EXPECT_EQ(console.codeAt(row, 77), 179);
        // Column 6 is the first cell inside the frame, whose sides stand in columns 5 and 77.
        EXPECT_EQ(console.codeAt(row, 6), 219);
        EXPECT_EQ(console.attrAt(row, 6).foreground, app.scheme.ProgressForeground());
    }
}

TEST_F(LoaderTest, TypingTheBareNameLoadsTheCacheWithoutTouchingTheDump) {
    // Parsing this text could not give a loaded image, so the outcome below proves that the cache
    // was taken.
    WriteText("E2PROM.HEX", "corrupt, and never read\r\n");
    WriteCache("E2PROM.DAT", 9, 512);
    console.pushKeys("e2prom\r");
    ASSERT_EQ(LoadImage(app), LoadOutcome::Loaded);
    EXPECT_EQ(app.dump.name, "E2PROM.DAT");
    EXPECT_TRUE(app.dump.image.Expanded());
    EXPECT_EQ(app.dump.image.ImageByte(512, 16), 9);
    EXPECT_EQ(At(console.screenText(), 15, 10), "Reading Data File: E2PROM.DAT");
    EXPECT_EQ(console.codeAt(21, 6), 219);
}

TEST_F(LoaderTest, TypingTheDumpNameParsesItAndRewritesTheCache) {
    WriteText("E2PROM.HEX", NumberedDump(384));
    WriteCache("E2PROM.DAT", 9, 512);
    console.pushKeys("E2PROM.HEX\r");
    ASSERT_EQ(LoadImage(app), LoadOutcome::Loaded);
    // The low byte of 384 is 128, whereas the old cache would give 9 here.
    EXPECT_EQ(app.dump.image.ImageByte(384, 2), 384 & 0xFF);
    // 384 * 64 bytes: the longer cache of 512 rows was replaced whole, with no tail of it left.
    EXPECT_EQ(ReadFile("E2PROM.DAT").size(), 24576u);
}

TEST_F(LoaderTest, RefusedNamesShowTheirNoticeAndTheDialogueAsksAgain) {
    WriteText("EMPTY.HEX", "");
    WriteText("NOTES.TXT", NumberedDump(3));
    WriteText("NOTES", NumberedDump(3));
    fs::create_directory("DUMPS.HEX");
    // A lone end-of-file record: well formed, but without data.
    WriteText("BLANK.HEX", ":00000001FF\r\n");
    WriteCache("BLANK.DAT", 9);
    // One byte less than the 24576 of a cache of 384 rows, the nearest length that must be
    // refused.
    WriteText("SHORT.DAT", std::string(24575, '\0'));
    WriteText("E2PROM.HEX", NumberedDump(1));  // so ESC on the offered name leaves at once
    struct Case {
        std::string typed;
        int row, column;
        std::string notice;
        int keyRow, keyColumn;
    };
    const std::vector<Case> cases{
        {"MISSING.HEX", 15, 32, "Invalid File Name", 17, 34},
        {"NOTES.TXT", 15, 32, "Invalid File Name", 17, 34},
        {"NOTES", 15, 32, "Invalid File Name", 17, 34},
        {"DUMPS.HEX", 15, 32, "Invalid File Name", 17, 34},
        {"EMPTY.HEX", 15, 15, "File EMPTY.HEX not found.", 17, 15},
        {"BLANK.HEX", 15, 15, "No data records in BLANK.HEX", 17, 15},
        {"SHORT.DAT", 15, 15, "File SHORT.DAT is damaged (too short).", 17, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Several cases share a notice, so a snapshot from an earlier case could satisfy
        // screenWith() for this one.
        console.snapshots.clear();
        // The name, a key for the notice, then ESC in the offered field to leave.
        console.pushKeys(c.typed + "\r" + " " + "\x1b");
        EXPECT_EQ(LoadImage(app), LoadOutcome::Aborted);
        const std::string shown = console.screenWith(c.notice);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(At(shown, c.row, c.column), c.notice);
        EXPECT_EQ(At(shown, c.keyRow, c.keyColumn), "Touch Any Key");
        // After the notice the dialogue came back with the default name.
        EXPECT_EQ(At(console.snapshots.back().text(), 15, 10), "Please enter filename: E2PROM.HEX");
        EXPECT_EQ(console.pendingKeys(), 0u);
        // Leaving by ESC is no hang-up, unlike a key script that runs out.
        EXPECT_EQ(app.shell.TerminationSignal, 0);
    }
    // Nothing was written over the good cache when its dump held no records.
    ConfigImage image;
    ASSERT_TRUE(ReadImageCache("BLANK.DAT", image).ok);
    EXPECT_EQ(image.ImageByte(1, 1), 9);
}

TEST_F(LoaderTest, EscStillTestsTheNameThenEndsTheProgram) {
    WriteText("E2PROM.HEX", NumberedDump(384));
    console.pushKeys("\x1b");
    EXPECT_EQ(LoadImage(app), LoadOutcome::Aborted);
    EXPECT_FALSE(fs::exists("E2PROM.DAT"));

    console.snapshots.clear();
    // ESC ends the typed name, which is still looked up; the blank after it answers the notice
    // that GONE brings.
    console.pushKeys("GONE\x1b ");
    EXPECT_EQ(LoadImage(app), LoadOutcome::Aborted);
    EXPECT_FALSE(console.screenWith("Invalid File Name").empty());
    EXPECT_EQ(console.pendingKeys(), 0u);
}

TEST_F(LoaderTest, AChecksumErrorShowsTheLineAndEndsTheLoadWithoutACache) {
    std::string bad = NumberedRecord(2);
    // Swapping to 1 or 0 by the present digit guarantees a change; a fixed digit might already be
    // there and leave the record valid.
    bad[42] = bad[42] == '0' ? '1' : '0';
    WriteText("E2PROM.HEX", NumberedRecord(1) + "\r\n\r\n" + bad + "\r\n" + NumberedRecord(3) + "\r\n");
    console.pushKeys("\r ");
    ASSERT_EQ(LoadImage(app), LoadOutcome::ChecksumFailed);
    const std::string screen = console.screenText();
    EXPECT_EQ(At(screen, 14, 20), "Checksum error in LINE  3");
    EXPECT_EQ(At(screen, 16, 20), "Your downloaded file has been corrupted!");
    EXPECT_EQ(At(screen, 18, 20), "Please erase E2PROM.HEX now, and try");
    // "Please erase " is 13 characters from column 20, so the name fills columns 33 to 42 in the
    // bar colours and column 43 is normal again.
    EXPECT_EQ(console.attrAt(18, 33), app.scheme.BarColors());
    EXPECT_EQ(console.attrAt(18, 43), app.scheme.NormalColors());
    EXPECT_EQ(At(screen, 19, 20), "your download again.");
    EXPECT_EQ(At(screen, 25, 28), "PRESS ANY KEY TO CONTINUE");
    EXPECT_EQ(console.pendingKeys(), 0u);
    EXPECT_FALSE(fs::exists("E2PROM.DAT"));
}

TEST_F(LoaderTest, ACacheThatCannotBeWrittenIsReportedAndTheImageStaysLoaded) {
    WriteText("E2PROM.HEX", NumberedDump(384));
    fs::create_directory("E2PROM.DAT");
    // A file inside keeps the directory from being removed or replaced as an empty one, and its
    // survival is checked at the end.
    WriteText("E2PROM.DAT/keep", "x");
    console.pushKeys("\r ");
    ASSERT_EQ(LoadImage(app), LoadOutcome::Loaded);
    EXPECT_FALSE(console.screenWith("ERROR OCCURRED:  75").empty());
    EXPECT_EQ(app.dump.image.ImageByte(384, 2), 384 & 0xFF);
    // The name stays that of the dump, since no cache came of it.
    EXPECT_EQ(app.dump.name, "E2PROM.HEX");
    EXPECT_TRUE(fs::exists("E2PROM.DAT/keep"));
}

TEST_F(LoaderTest, ARunOutKeyScriptEndsTheDialogue) {
    console.pushKeys("NONE.HEX\r");  // the notice's key wait finds no key: a hang-up
    EXPECT_EQ(LoadImage(app), LoadOutcome::Aborted);
    EXPECT_NE(app.shell.TerminationSignal, 0);
}

TEST(ProgressBar, FillsOneCellPerIntervalAndNeverPassesTheFrame) {
    struct Case {
        int total;
        int filled;
    };
    // 770 lines: interval 11, 70 cells; 139 lines (interval 1) would fill 139 cells and
    // must stop at the last of the 71; a total below the width leaves the bar empty.
    for (const Case c : {Case{770, 70}, Case{139, 71}, Case{20, 0}, Case{70, 70}}) {
        // The interval is the total divided by 70 in whole numbers: 20 gives 0, which must not be
        // used as a divisor, and 70 gives 1, leaving the last of the 71 cells blank.
        SCOPED_TRACE(c.total);
        MemoryConsole console;
        App app{console};
        DrawProgressBar(app, 6, 5, 70, true);
        // Offset 4 is column 5, and 73 characters take in both corners and the 71 cells between
        // them.
        EXPECT_EQ(console.rowText(6).substr(4, 73),
                  "\xDA" + std::string(71, '\xC4') + "\xBF");
        EXPECT_EQ(console.rowText(8).substr(4, 73), "\xC0" + std::string(71, '\xC4') + "\xD9");
        // ProgressStep is given no position, so the cursor has to stand on the first inner cell
        // before the first step.
        console.setCursor(7, 6);
        for (int line = 1; line <= c.total; ++line) ProgressStep(app, c.total, line);
        const std::string bar = console.rowText(7).substr(4, 73);
        EXPECT_EQ(std::count(bar.begin(), bar.end(), '\xDB'), c.filled);
        EXPECT_EQ(bar.front(), '\xB3');
        // With 139 steps an unchecked bar would run over this side of the frame.
        EXPECT_EQ(bar.back(), '\xB3');
    }
}

}  // namespace
}  // namespace telvaran
