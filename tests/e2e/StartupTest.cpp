// Start-up through the whole program on the in-memory console.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"
#include "shell/Splash.h"

namespace telvaran::testing {
namespace {

class StartupTest : public ProgramTest {
protected:
    StartupTest() { PreloadImage(ConfigImage::StandardRows); }
};

TEST_F(StartupTest, AMissingOrEmptyVocabularyEndsTheProgramAfterItsNotice) {
    for (bool empty : {false, true}) {
        std::filesystem::remove(folder / "speech.dat");
        if (empty) std::ofstream(folder / "speech.dat");
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.image = app.image;
        screen.pushKeys("ax");
        EXPECT_EQ(RunProgram(run, {}), 0) << empty;
        // One key ends it: the menu's x is never read.
        ASSERT_EQ(screen.snapshots.size(), 1u) << empty;
        EXPECT_EQ(screen.pendingKeys(), 1u) << empty;
        const Snapshot& notice = screen.snapshots[0];
        EXPECT_EQ(notice.row(12).substr(29, 27), "Can't Find SPEECH.DAT File ") << empty;
        EXPECT_EQ(notice.at(12, 30).attr, run.scheme.BlinkColors()) << empty;
        EXPECT_EQ(notice.row(14).substr(31, 22), "Touch ANY Key To Exit ") << empty;
        EXPECT_EQ(notice.at(14, 32).attr, run.scheme.NormalColors()) << empty;
        EXPECT_EQ(notice.row(1), std::string(80, ' ')) << empty << ": the splash is cleared away";
        EXPECT_EQ(screen.cellAt(12, 30), (Cell{' ', TextAttr{7, 0, false}})) << empty << ": the exit screen";
    }
}

TEST(Splash, EndsWithTheNameFramedAndNothingLeftOfTheAnimation) {
    MemoryConsole console;
    App app(console);
    app.settings.splashPauseMs = 0;
    ShowSplash(app);
    const std::string blank(80, ' ');
    for (int row : {1, 2, 11, 17, 24, 25}) EXPECT_EQ(console.rowText(row), blank) << row;
    EXPECT_EQ(console.rowText(12).substr(27, 25), "\xC9" + std::string(23, '\xCD') + "\xBB");
    EXPECT_EQ(console.rowText(13).substr(27, 25), "\xBA    T e l v a r a n    \xBA");
    EXPECT_EQ(console.rowText(14).substr(27, 25), "\xBA  \x10 Program Loading \x11  \xBA");
    EXPECT_EQ(console.rowText(15).substr(27, 25), "\xBA        Ver 2.2        \xBA");
    EXPECT_EQ(console.rowText(16).substr(27, 25), "\xC8" + std::string(23, '\xCD') + "\xBC");
    EXPECT_EQ(console.rowText(15).substr(0, 27), std::string(27, ' ')) << "the version moved right leaving blanks";
    EXPECT_EQ(console.attrAt(14, 31), app.scheme.BlinkColors());
    EXPECT_EQ(console.attrAt(14, 49), app.scheme.BlinkColors());
    EXPECT_EQ(console.attrAt(14, 33), app.scheme.NormalColors());
    EXPECT_FALSE(console.cursorVisible());
}

}  // namespace
}  // namespace telvaran::testing
