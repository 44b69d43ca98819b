// The main menu run through the whole program on the in-memory console.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"
#include "support/Golden.h"
#include "support/PageText.h"
#include "support/SpoolerScript.h"

namespace telvaran::testing {
namespace {

constexpr int HangUpStatus = 128 + 1;  // the memory console's exhausted script counts as SIGHUP

class MenuTest : public ProgramTest {
protected:
    MenuTest() { PreloadImage(ConfigImage::StandardRows); }
};

TEST_F(MenuTest, ShowsTheCategoriesAndTheStatusBarOfAStandardImage) {
    console.pushKeys("x");
    EXPECT_EQ(Run(), 0);
    const Snapshot& menu = ScreenAtKey(0);
    EXPECT_EQ(menu.row(1).substr(0, 42), "                     Quorvane Inc.        ");
    EXPECT_EQ(menu.row(4).substr(0, 32), "                     Version 2.2");
    EXPECT_EQ(menu.row(7), "    " + std::string(70, '\xC4') + "      ");
    const std::string heading = "           A V A I L A B L E    R E P O R T    C A T E G O R I E S";
    EXPECT_EQ(menu.row(11), heading + std::string(80 - heading.size(), ' '));
    const std::string remoteBase = "      g: Patch Utilities                o: Remote Base/Link";
    EXPECT_EQ(menu.row(19), remoteBase + std::string(80 - remoteBase.size(), ' '));
    EXPECT_EQ(menu.row(21).substr(0, 60), "                                        p: Print ALL Reports");
    EXPECT_EQ(menu.row(23).substr(0, 47), "      What is your choice               x: EXIT");
    EXPECT_EQ(menu.row(25), "[STD]    Input File: E2PROM.HEX" + std::string(35, ' ') + "10:00:00      ");

    const ScreenScheme& scheme = app.scheme;
    EXPECT_EQ(menu.at(11, 20).attr, scheme.BoxColors());
    EXPECT_EQ(menu.at(13, 7).attr, scheme.NormalColors());
    for (int column : {1, 40, 67, 80}) EXPECT_EQ(menu.at(25, column).attr, scheme.StatusColors()) << column;
    // The choice field: one cell in the bar colours with the cursor shown on it.
    EXPECT_EQ(menu.at(23, 27).attr, scheme.BarColors());
    EXPECT_EQ(menu.cursor, (CursorPos{23, 27}));
    EXPECT_TRUE(menu.cursorVisible);
}

TEST_F(MenuTest, AnExpandedImageShowsExpAndNamesTheTm274) {
    PreloadImage(ConfigImage::ExpandedRows, "BIG.DAT");
    console.pushKeys("x");
    EXPECT_EQ(Run(), 0);
    const Snapshot& menu = ScreenAtKey(0);
    EXPECT_EQ(menu.row(19).substr(0, 73), "      g: Patch Utilities                o: Remote Base/Link & TM-274 Data");
    EXPECT_EQ(menu.row(25).substr(0, 28), "[EXP]    Input File: BIG.DAT");
}

TEST_F(MenuTest, XEndsTheProgramOnAScreenClearedWhiteOnBlack) {
    console.pushKeys("x");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(console.tones(), 0);
    for (int row = 1; row <= Console::Rows; ++row)
        for (int column = 1; column <= Console::Columns; ++column)
            ASSERT_EQ(console.cellAt(row, column), (Cell{' ', TextAttr{7, 0, false}})) << row << "," << column;
}

TEST_F(MenuTest, RefusedChoiceKeysSoundTheToneAndAskAgain) {
    console.pushKeys("1");
    console.pushKey(std::string(1, keys::Escape));
    console.pushKey(keys::Left);
    console.pushKeys("q ");
    console.pushKey(std::string(1, keys::Enter));
    console.pushKeys("X");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(console.tones(), 6);
    // Each refusal leaves the menu as it was: the field again, and no highlight.
    EXPECT_EQ(ScreenAtKey(6).tones, 6);
    EXPECT_EQ(ScreenAtKey(6).cursor, (CursorPos{23, 27}));
    EXPECT_EQ(ScreenAtKey(6).row(23).substr(0, 47), "      What is your choice               x: EXIT");
}

TEST_F(MenuTest, HiddenToolKeysAreAcceptedInEitherCaseAndShowTheCursor) {
    for (const char* key : {"y", "Y", "z", "Z"}) {
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys(key);
        screen.pushKeys("1");  // the tool's first key
        RunProgram(run);
        EXPECT_EQ(screen.tones(), 0) << key;
        ASSERT_EQ(screen.snapshots.size(), 2u) << key;
        const Snapshot& tool = screen.snapshots[1];
        EXPECT_NE(tool.row(23).substr(0, 25), "      What is your choice") << key << ": the tool reads the key";
        EXPECT_TRUE(tool.cursorVisible) << key;
    }
}

// The menu line of each report letter, redrawn in the highlight colours from the screen.
TEST_F(MenuTest, TheChosenLineIsHighlightedFromWhatTheScreenShows) {
    struct Case { const char* key; int row; int firstColumn; int lastColumn; };
    for (const Case& c : {Case{"a", 13, 6, 36}, Case{"H", 20, 6, 36}, Case{"i", 13, 40, 73},
                          Case{"o", 19, 40, 73}, Case{"p", 21, 40, 73}}) {
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys(c.key);
        screen.pushKey(std::string(1, keys::Escape));  // at the destination prompt: nothing happens
        RunProgram(run);
        ASSERT_EQ(screen.snapshots.size(), 2u) << c.key;
        const Snapshot& prompt = screen.snapshots[1];
        for (int column = c.firstColumn; column <= c.lastColumn; ++column)
            EXPECT_EQ(prompt.at(c.row, column).attr, run.scheme.HighlightColors()) << c.key << " column " << column;
        EXPECT_EQ(prompt.at(c.row, c.firstColumn - 1).attr, run.scheme.NormalColors()) << c.key;
        EXPECT_EQ(prompt.at(c.row, c.lastColumn + 1).attr, run.scheme.NormalColors()) << c.key;
        // The text itself is unchanged.
        EXPECT_EQ(prompt.row(c.row), screen.snapshots[0].row(c.row)) << c.key;
        EXPECT_EQ(screen.tones(), 0) << c.key;
    }
}

TEST_F(MenuTest, DestinationPromptAcceptsScreenPrinterFileAndDefaults) {
    struct Case {
        const char* keys;
        const char* prompt;
        int tones;
        int pageLength;   // the writer's settings the destination left behind
        int leftMargin;
        const char* then; // a key after the round: the prefix field or the next menu reads it
        bool asksPrefix;
    };
    const char* normal = "(S)creen  (P)rinter  or  (F)ile  (Screen=Default): ";
    const char* printAll = "(P)rinter  or  (F)ile   (Printer=Default): ";
    for (const Case& c : {
             Case{"es", normal, 0, 22, 0, "", false},
             Case{"e\r", normal, 0, 22, 0, "", false},   // ENTER: the screen
             Case{"e ", normal, 0, 22, 0, "", false},    // the space bar counts as ENTER
             Case{"eP", normal, 0, 51, 5, "x", false},
             Case{"e?p", normal, 1, 51, 5, "x", false},
             Case{"ef", normal, 0, 51, 5, "\x1b", true},
             Case{"p\r", printAll, 0, 51, 5, "x", false},  // print-all: ENTER means the printer
             Case{"pssp", printAll, 2, 51, 5, "x", false},  // print-all: the screen is refused
             Case{"pf", printAll, 0, 51, 5, "\x1b", true},
         }) {
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys(c.keys);
        screen.pushKeys(c.then);
        RunProgram(run);
        ASSERT_GE(screen.snapshots.size(), 2u) << c.keys;
        const Snapshot& prompt = screen.snapshots[1];
        EXPECT_EQ(prompt.row(23).substr(6, std::string(c.prompt).size()), c.prompt) << c.keys;
        const int fieldColumn = 7 + static_cast<int>(std::string(c.prompt).size());
        EXPECT_EQ(prompt.cursor, (CursorPos{23, fieldColumn})) << c.keys;
        EXPECT_EQ(prompt.at(23, fieldColumn).attr, run.scheme.BarColors()) << c.keys;
        EXPECT_EQ(screen.tones(), c.tones) << c.keys;
        EXPECT_EQ(run.writer.PageLength(), c.pageLength) << c.keys;
        EXPECT_EQ(run.writer.LeftMargin(), c.leftMargin) << c.keys;
        if (*c.then) {
            const Snapshot& after = screen.snapshots.back();
            const bool prefixShown = after.row(23).substr(6, 23) == "Enter filename prefix: ";
            EXPECT_EQ(prefixShown, c.asksPrefix) << c.keys;
        }
    }
}

TEST_F(MenuTest, EscAtTheDestinationPromptIsIgnoredSilently) {
    console.pushKeys("e");
    console.pushKey(std::string(1, keys::Escape));
    console.pushKey(std::string(1, keys::Escape));
    EXPECT_EQ(Run(), HangUpStatus);
    EXPECT_EQ(console.tones(), 0);
    ASSERT_EQ(console.snapshots.size(), 3u);
    EXPECT_EQ(console.snapshots[2].row(23).substr(6, 8), "(S)creen");
}

TEST_F(MenuTest, ThePrefixMayHoldLettersDigitsBlanksAndUnderscores) {
    struct Case { const char* typed; int tones; const char* file; };
    for (const Case& c : {
             Case{"a b\r", 0, "A B.PRT"},      // a blank inside is kept, the letters upper-cased
             Case{"\r", 0, ".PRT"},            // all blank: the name is the extension alone
             Case{"r_2\r", 0, "R_2.PRT"},
             Case{"a-b\rok\r", 1, "OK.PRT"},   // a hyphen is refused and the field offered again
             Case{"a.b\rok\r", 1, "OK.PRT"},
         }) {
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys("ef");
        screen.pushKeys(c.typed);
        RunProgram(run);
        EXPECT_EQ(screen.tones(), c.tones) << c.typed;
        EXPECT_TRUE(FileExists(c.file)) << c.typed << " should create " << c.file;
        std::filesystem::remove(folder / c.file);
    }
}

TEST_F(MenuTest, ARefusedPrefixIsOfferedAgainBlank) {
    console.pushKeys("efa-b\r");
    console.pushKey(std::string(1, keys::Escape));
    Run();
    ASSERT_EQ(console.snapshots.size(), 7u);
    const Snapshot& again = console.snapshots[6];
    EXPECT_EQ(again.tones, 1);
    EXPECT_EQ(again.row(23).substr(6, 31), "Enter filename prefix:         ");
    EXPECT_EQ(again.cursor, (CursorPos{23, 30}));
    for (int column = 30; column <= 37; ++column) EXPECT_EQ(again.at(23, column).attr, app.scheme.BarColors());
}

TEST_F(MenuTest, EscInThePrefixReturnsToTheMenuWithoutAFile) {
    console.pushKeys("efab");
    console.pushKey(std::string(1, keys::Escape));
    console.pushKeys("x");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(console.tones(), 0);
    ASSERT_EQ(console.snapshots.size(), 6u);
    EXPECT_EQ(console.snapshots[5].row(23).substr(0, 47), "      What is your choice               x: EXIT");
    // An existing report of the typed name is left alone.
    EXPECT_FALSE(FileExists("AB.PRT"));
}

TEST_F(MenuTest, EscInThePrefixKeepsAnExistingReportOfThatName) {
    std::ofstream(folder / "AB.PRT") << "last week's report\n";
    console.pushKeys("efab");
    console.pushKey(std::string(1, keys::Escape));
    Run();
    EXPECT_EQ(ReadFile((folder / "AB.PRT").string()), "last week's report\n");
}

TEST_F(MenuTest, AReportFileThatCannotBeCreatedShowsTheErrorCode) {
    std::filesystem::create_directory(folder / "BUSY.PRT");
    console.pushKeys("efbusy\r");
    console.pushKeys("k");  // the key the error report waits for
    Run();
    ASSERT_EQ(console.snapshots.size(), 8u);
    const Snapshot& error = console.snapshots[7];
    EXPECT_EQ(error.row(12).substr(19, 20), "ERROR OCCURRED:  75 ");
    EXPECT_EQ(error.at(12, 20).attr, app.scheme.BarColors());
}

// A spooler that fails: the round's job ends with an error, for one report and for print-all.
TEST_F(MenuTest, AFailedPrintJobShowsTheErrorCodeAndTheMenuFollows) {
    for (const char* keys : {"eP", "p\r"}) {
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.settings.printer = "/bin/false";  // a program that takes nothing and fails
        run.dump = app.dump;
        screen.pushKeys(keys);
        screen.pushKeys("kx");
        EXPECT_EQ(RunProgram(run), 0) << keys;
        ASSERT_EQ(screen.snapshots.size(), 4u) << keys;
        const Snapshot& error = screen.snapshots[2];
        EXPECT_EQ(error.row(12).substr(19, 19), "ERROR OCCURRED:  25") << keys;
        EXPECT_EQ(error.at(12, 20).attr, run.scheme.BarColors()) << keys;
        EXPECT_EQ(screen.snapshots[3].row(23).substr(0, 25), "      What is your choice") << keys;
    }
}

// Which words ask for it is the command line's rule (CommandLineParseTest).
TEST_F(MenuTest, TheSchemeComesFromTheCommandLineOrNoColor) {
    struct Case { bool commandLine; bool noColor; bool monochrome; };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}}) {
        MemoryConsole quiet;
        App run(quiet);
        run.settings = app.settings;
        run.settings.monochrome = c.commandLine;
        run.settings.noColor = c.noColor;
        run.dump = app.dump;
        quiet.pushKeys("x");
        RunProgram(run);
        EXPECT_EQ(run.scheme.monochrome, c.monochrome) << c.commandLine << c.noColor;
    }
}

TEST_F(MenuTest, MonochromeMenuIsBrightWhiteOnBlack) {
    console.pushKeys("x");
    app.settings.monochrome = true;
    Run();
    EXPECT_EQ(ScreenAtKey(0).at(13, 7).attr, (TextAttr{15, 0, false}));
    EXPECT_EQ(ScreenAtKey(0).at(25, 1).attr, (TextAttr{0, 15, false}));
}

TEST_F(MenuTest, AnEndedKeyScriptEndsTheProgramLikeAHangUp) {
    console.pushKeys("e");
    EXPECT_EQ(Run(), HangUpStatus);
}

// The menu's row 24 after a round: a written report file or a printed round is confirmed
// there until the next key; every other round leaves it blank.
class FileNoticeTest : public ProgramTest {
protected:
    FileNoticeTest() { CopySample("standard"); }
    // A run of its own on the standard sample, loaded through the dialogue (the first key
    // takes the offered name), with these keys after it.
    int RunOnTheSample(RecordingConsole& screen, const std::vector<std::string>& keys) {
        App run(screen);
        run.settings = app.settings;
        screen.pushKey(std::string(1, keys::Enter));
        for (const std::string& typed : keys) screen.pushKeys(typed);
        return RunProgram(run);
    }
    void ExpectRow24(const Snapshot& menu, const std::string& text) const {
        ASSERT_EQ(menu.row(23).substr(0, 25), "      What is your choice") << "not the menu";
        EXPECT_EQ(menu.row(24), std::string(6, ' ') + text + std::string(74 - text.size(), ' '));
        for (int column = 1; column <= Console::Columns; ++column)
            ASSERT_EQ(menu.at(24, column).attr, app.scheme.NormalColors()) << "column " << column;
    }
};

// The page count is the file's own: its form feeds, and those of the golden pages.
TEST_F(FileNoticeTest, AWrittenReportFileIsConfirmedWithItsPageCount) {
    const struct {
        const char* keys;
        const char* file;
        const char* golden;
        const char* notice;
    } cases[] = {
        {"aFMSG\r", "MSG.PRT", "messages-standard.txt", "Wrote MSG.PRT: 5 pages."},
        {"eFT\r", "T.PRT", "timers-standard.txt", "Wrote T.PRT: 1 page."},
        {"pFALL\r", "ALL.PRT", "print-all-standard.txt", "Wrote ALL.PRT: 70 pages."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        RecordingConsole screen;
        ASSERT_EQ(RunOnTheSample(screen, {c.keys, "x"}), 0);
        const std::string written = ReadFile((folder / c.file).string());
        const std::string pages = std::to_string(FormFeeds(written));
        EXPECT_NE(std::string(c.notice).find(": " + pages + " page"), std::string::npos) << pages << " pages written";
        EXPECT_EQ(FormFeeds(written), FormFeeds(GoldenText(c.golden)));
        ExpectRow24(screen.snapshots.back(), c.notice);
    }
}

// A printer round that went whole names what it handed over and to whom: the default
// spooler as lp, any other printer as TELVARAN_PRINTER names it.
TEST_F(FileNoticeTest, APrintedRoundSaysHowManyPagesWentToWhichPrinter) {
    const std::string printed = (folder / "printer.out").string();
    const struct {
        const char* keys;
        std::string setting;  // empty: lp, a stand-in found first in PATH
        const char* golden;
        std::string notice;
    } cases[] = {
        {"eP", printed, "timers-standard.txt", "Sent 1 page to " + printed + "."},
        {"aP", "", "messages-standard.txt", "Sent 5 pages to lp."},
        {"pP", "cat >> '" + printed + "'", "print-all-standard.txt", "Sent 70 pages to cat >> '" + printed + "'."},
    };
    const FakeLp lp(folder.string(), "cat >> '" + printed + "'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        WriteText(printed, "");
        RecordingConsole screen;
        app.settings.printer = c.setting;
        ASSERT_EQ(RunOnTheSample(screen, {c.keys, "x"}), 0);
        EXPECT_EQ(FormFeeds(ReadFile(printed)), FormFeeds(GoldenText(c.golden)));
        ExpectRow24(screen.snapshots.back(), c.notice);
    }
}

// The next key read at the menu takes the notice away, whether the menu refuses it or
// goes on to the destination prompt.
TEST_F(FileNoticeTest, TheNextKeyAtTheMenuClearsTheNotice) {
    for (const char* next : {"1", "b"}) {
        SCOPED_TRACE(next);
        RecordingConsole screen;
        // ESC after it: refused at the menu, ignored at the destination prompt.
        RunOnTheSample(screen, {"eFT\r", next, "\x1b"});
        ASSERT_GE(screen.snapshots.size(), 2u);
        const Snapshot& before = screen.snapshots[screen.snapshots.size() - 2];
        const Snapshot& after = screen.snapshots.back();
        ExpectRow24(before, "Wrote T.PRT: 1 page.");
        EXPECT_EQ(after.row(24), std::string(80, ' '));
        for (int column = 1; column <= Console::Columns; ++column)
            ASSERT_EQ(after.at(24, column).attr, app.scheme.NormalColors()) << "column " << column;
        // The key was taken as without a notice: the field again, or the prompt.
        EXPECT_EQ(after.cursor, *next == '1' ? (CursorPos{23, 27}) : (CursorPos{23, 58}));
        EXPECT_EQ(after.tones, *next == '1' ? 1 : 0);
    }
}

// A file that was refused, failed or never created, and a round on the screen: the menu
// after them has nothing on row 24.
TEST_F(FileNoticeTest, NoOtherRoundLeavesANotice) {
    PreloadImage(ConfigImage::StandardRows);
    std::filesystem::create_directory(folder / "BUSY.PRT");
    std::filesystem::create_symlink("speech.dat", folder / "VOCAB.PRT");
    const struct {
        const char* what;
        std::vector<std::string> keys;  // up to the menu after the round
        bool fullDisk = false;
    } cases[] = {
        {"a file that cannot be created", {"efbusy\r", "k"}},
        {"a file that is the vocabulary", {"pfvocab\r", "k"}},
        {"a disk full in print-all", {"pfall\r", "k"}, true},
        {"ESC in the prefix", {"efab", "\x1b"}},
        {"the screen", {"e ", "kk"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        for (const std::string& keys : c.keys) screen.pushKeys(keys);
        screen.pushKeys("x");
        int status = -1;
        {
            std::optional<FileSizeLimit> limit;  // stands in for a full disk
            if (c.fullDisk) {
                limit.emplace(4096);
                ASSERT_TRUE(limit->applied);
            }
            status = RunProgram(run);
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(screen.pendingKeys(), 0u);
        const Snapshot& menu = screen.snapshots.back();
        EXPECT_EQ(menu.row(23).substr(0, 25), "      What is your choice");
        EXPECT_EQ(menu.row(24), std::string(80, ' '));
    }
    EXPECT_FALSE(FileExists("ALL.PRT"));
    EXPECT_FALSE(FileExists("AB.PRT"));
}

}  // namespace
}  // namespace telvaran::testing
