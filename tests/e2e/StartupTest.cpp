// Start-up through the whole program on the in-memory console.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"
#include "shell/Splash.h"
#include "support/AppRoutines.h"
#include "support/Golden.h"

namespace telvaran::testing {
namespace {

// Runs the whole program with scripted keys on an in-memory console, then checks its exit status,
// the screens recorded on the way, the keys left unread and the final screen. One fixture starts
// with a dump already loaded and makes the vocabulary file missing, empty or malformed, so the run
// stops at a notice. The other starts without a dump and goes through the file-name dialogue
// first. Surplus keys are queued on purpose: one still pending afterwards proves that the menu was
// not reached. The splash is drawn on its own, without the program around it.
class StartupTest : public ProgramTest {
protected:
    // With an image in place the file-name dialogue is not shown, so the vocabulary notice is the
    // first and only snapshot.
    StartupTest() { PreloadImage(ConfigImage::StandardRows); }
};

TEST_F(StartupTest, AMissingOrEmptyVocabularyEndsTheProgramAfterItsNotice) {
    for (bool empty : {false, true}) {
        std::filesystem::remove(folder / "speech.dat");
        // The unnamed stream creates a zero-length file and closes it at once, before the program
        // looks for it.
        if (empty) std::ofstream(folder / "speech.dat");
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys("ax");
        EXPECT_EQ(RunProgram(run), 0) << empty;
        // One key ends it: the menu's x is never read.
        ASSERT_EQ(screen.snapshots.size(), 1u) << empty;
        EXPECT_EQ(screen.pendingKeys(), 1u) << empty;
        const Snapshot& notice = screen.snapshots[0];
        // Offsets into a row count from 0 but screen columns from 1: offset 29 here is column 30
        // in the attribute check below.
        EXPECT_EQ(notice.row(12).substr(29, 27), "Can't Find SPEECH.DAT File ") << empty;
        EXPECT_EQ(notice.at(12, 30).attr, run.scheme.BlinkColors()) << empty;
        EXPECT_EQ(notice.row(14).substr(31, 22), "Touch ANY Key To Exit ") << empty;
        EXPECT_EQ(notice.at(14, 32).attr, run.scheme.NormalColors()) << empty;
        EXPECT_EQ(notice.row(1), std::string(80, ' ')) << empty << ": the splash is cleared away";
        // The snapshot holds the notice while it was shown; the console itself holds what is left
        // after the exit, so the same cell must now be blank.
        EXPECT_EQ(screen.cellAt(12, 30), (Cell{' ', TextAttr{7, 0, false}})) << empty << ": the exit screen";
    }
}

// A speech.dat that is there but no vocabulary (a report written under its name, a file
// cut short) is refused naming it and what is wrong, instead of speaking garbage.
TEST_F(StartupTest, AVocabularyThatIsNoVocabularyIsRefusedNamingIt) {
    // Each entry fails a different check. 15 + 5 = 20 bytes leaves a remainder of 5 over whole
    // records. The second text is exactly 15 bytes (13 letters and space, then two control bytes),
    // so it passes the length check and is refused for its content, at the first bad byte.
    const struct {
        std::string bytes;
        std::string why;
    } files[] = {
        {std::string(15, 'A') + "SHORT", "It is no vocabulary: 20 bytes, not a whole number of 15-byte records."},
        {"Timers report\n\f", "It is no vocabulary: record 1 holds the byte 0x0A, which no text holds."},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.why);
        WriteText(folder / "speech.dat", file.bytes);
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys("ax");
        EXPECT_EQ(RunProgram(run), 0);
        ASSERT_EQ(screen.snapshots.size(), 1u) << "one key ends it";
        const Snapshot& notice = screen.snapshots[0];
        EXPECT_EQ(notice.row(12).substr(29, 26), "Can't Use SPEECH.DAT File ");
        EXPECT_EQ(notice.at(12, 30).attr, run.scheme.BlinkColors());
        EXPECT_EQ(notice.row(14).substr(31, 22), "Touch ANY Key To Exit ");
        EXPECT_NE(notice.row(17).find("File speech.dat"), std::string::npos) << notice.row(17);
        EXPECT_NE(notice.row(18).find(file.why), std::string::npos) << notice.row(18);
    }
}

TEST(Splash, EndsWithTheNameFramedAndNothingLeftOfTheAnimation) {
    MemoryConsole console;
    App app(console);
    app.settings.splashPauseMs = 0;
    ShowSplash(app);
    const std::string blank(80, ' ');
    // Rows 11 and 17 touch the frame, which fills rows 12 to 16; the others sample the area
    // further out.
    for (int row : {1, 2, 11, 17, 24, 25}) EXPECT_EQ(console.rowText(row), blank) << row;
    EXPECT_EQ(console.rowText(12).substr(27, 25), "\xC9" + std::string(23, '\xCD') + "\xBB");
    EXPECT_EQ(console.rowText(13).substr(27, 25), "\xBA    T e l v a r a n    \xBA");
    EXPECT_EQ(console.rowText(14).substr(27, 25), "\xBA  \x10 Program Loading \x11  \xBA");
    EXPECT_EQ(console.rowText(15).substr(27, 25), "\xBA        Ver 2.2        \xBA");
    EXPECT_EQ(console.rowText(16).substr(27, 25), "\xC8" + std::string(23, '\xCD') + "\xBC");
    EXPECT_EQ(console.rowText(15).substr(0, 27), std::string(27, ' ')) << "the version moved right leaving blanks";
    // Column 28 is the frame's left edge, so the two arrow characters fall on columns 31 and 49
    // and the text between them starts at column 33. Only the arrows blink.
    EXPECT_EQ(console.attrAt(14, 31), app.scheme.BlinkColors());
    EXPECT_EQ(console.attrAt(14, 49), app.scheme.BlinkColors());
    EXPECT_EQ(console.attrAt(14, 33), app.scheme.NormalColors());
    EXPECT_FALSE(console.cursorVisible());
}

// The whole road: the file-name dialogue on a sample dump, then the menu.
class StartupRoadTest : public ProgramTest {
protected:
    // Enter alone accepts the name the dialogue offers, so the sample must be copied in first. The
    // status must be five characters long: 5 + 26 for the rest makes the 31 compared.
    void ExpectMenuAfterDialogue(const std::string& sample, const std::string& status) {
        CopySample(sample);
        console.pushKey(std::string(1, keys::Enter));
        console.pushKeys("x");
        EXPECT_EQ(Run(), 0);
        ASSERT_EQ(console.snapshots.size(), 2u);
        const Snapshot& menu = console.snapshots[1];
        EXPECT_EQ(menu.row(25).substr(0, 31), status + "    Input File: E2PROM.HEX");
        EXPECT_EQ(menu.row(23).substr(0, 25), "      What is your choice");
        // Loading also leaves a cache file beside the dump.
        EXPECT_TRUE(std::filesystem::exists(folder / "E2PROM.DAT"));
    }
};

TEST_F(StartupRoadTest, TheStandardDumpLoadsAndTheMenuShowsStd) { ExpectMenuAfterDialogue("standard", "[STD]"); }
TEST_F(StartupRoadTest, TheExpandedDumpLoadsAndTheMenuShowsExp) { ExpectMenuAfterDialogue("expanded", "[EXP]"); }

TEST_F(StartupRoadTest, EscInTheFileDialogueEndsTheProgramWithoutTheMenu) {
    CopySample("standard");
    console.pushKey(std::string(1, keys::Escape));
    console.pushKeys("x");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(console.pendingKeys(), 1u);  // the menu never asked
    EXPECT_EQ(console.cellAt(1, 1), (Cell{' ', TextAttr{7, 0, false}}));
}

TEST_F(StartupRoadTest, AChecksumErrorEndsTheProgramThroughTheNormalExitWithStatus4) {
    std::string dump = ReadFile(BuildPath("samples/standard/E2PROM.HEX"));
    // The replacement is still a hex digit, so the record stays well formed. It shifts the byte by
    // a multiple of 16 between 16 and 240, which a checksum modulo 256 cannot miss.
    dump[9] = dump[9] == '0' ? '1' : '0';  // the first data digit of line 1
    std::ofstream(folder / "E2PROM.HEX", std::ios::binary) << dump;
    console.pushKey(std::string(1, keys::Enter));
    // The k dismisses the error notice, and the x would be the menu's. Snapshot 0 is the dialogue
    // and snapshot 1 the notice.
    console.pushKeys("kx");
    EXPECT_EQ(Run(), 4);  // the command line's status for the same dump
    ASSERT_EQ(console.snapshots.size(), 2u);
    EXPECT_EQ(console.snapshots[1].row(14).substr(19, 26), "Checksum error in LINE  1 ");
    EXPECT_EQ(console.pendingKeys(), 1u);  // the menu never asked
    EXPECT_EQ(console.cellAt(14, 20), (Cell{' ', TextAttr{7, 0, false}}));
}

}  // namespace
}  // namespace telvaran::testing
