// Report files through the menu: an old report is replaced only by a complete one, and
// never by a round that failed or was ended by a signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

constexpr char Esc[] = "\x1b";
constexpr char OldReport[] = "last week's report, every page of it\n\f";

class ReportFileMenuTest : public ProgramTest {
protected:
    ReportFileMenuTest() { PreloadImage(ConfigImage::StandardRows); }
    void Write(const fs::path& name, const std::string& text) const {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    bool TemporaryLeft() const { return !TemporaryReports(folder).empty(); }
    // Print-all into ALL.PRT through the menu, on a fresh program state; returns the status.
    int PrintAllToFile(RecordingConsole& screen, const std::string& afterwards = "x") {
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys("pFALL\r");
        screen.pushKeys(afterwards);
        return RunProgram(run);
    }
};

// The disk fills in the middle of print-all (a file-size limit stands in for a full disk;
// it works for every user): the old report stays whole, no temporary is left, and the
// code is on the screen before the menu returns.
TEST_F(ReportFileMenuTest, AFullDiskKeepsTheOldReportAndShowsTheCode) {
    Write("ALL.PRT", OldReport);
    RecordingConsole screen;
    int status = -1;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.applied);
        status = PrintAllToFile(screen, "kx");
    }

    EXPECT_EQ(status, 0);
    EXPECT_NE(screen.showing("ERROR OCCURRED:  57", 12), nullptr) << "a file too large for the limit is a device input/output error";
    EXPECT_EQ(ReadFile((folder / "ALL.PRT").string()), OldReport);
    EXPECT_FALSE(TemporaryLeft());
    EXPECT_NE(screen.snapshots.back().row(23).find("What is your choice"), std::string::npos);
}

// Reports SIGTERM from the moment the printing notice is on the screen, so the signal
// arrives while a report is being written to the file.
class SignalAtNoticeConsole : public RecordingConsole {
public:
    int pendingSignal() const override {
        if (!signalled_) {
            std::string row;
            for (int column = 34; column < 46; ++column) row += static_cast<char>(codeAt(12, column));
            signalled_ = row == "NOW PRINTING";
        }
        return signalled_ ? SIGTERM : RecordingConsole::pendingSignal();
    }

private:
    mutable bool signalled_ = false;
};

TEST_F(ReportFileMenuTest, ASignalDuringTheRoundKeepsTheOldReport) {
    for (const char* keys : {"eF", "pF"}) {  // one report, and print-all
        SCOPED_TRACE(keys);
        Write("ALL.PRT", OldReport);
        SignalAtNoticeConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.dump = app.dump;
        screen.pushKeys(keys);
        screen.pushKeys("ALL\r");
        EXPECT_EQ(RunProgram(run), 128 + SIGTERM);
        EXPECT_EQ(ReadFile((folder / "ALL.PRT").string()), OldReport);
        EXPECT_FALSE(TemporaryLeft());
    }
}

// ESC taken while the access codes are scanned stops the report, not the round: what was
// written, ended by its page end, replaces the old report.
TEST_F(ReportFileMenuTest, EscDuringAScanKeepsWhatWasWritten) {
    Write("AC.PRT", OldReport);
    console.pushKeys("kFAC\r");
    console.pushPollKey(Esc);
    console.pushKeys("x");
    EXPECT_EQ(Run(), 0);
    const std::string written = ReadFile((folder / "AC.PRT").string());
    EXPECT_NE(written, OldReport);
    EXPECT_NE(written.find("[Input File: E2PROM.HEX]"), std::string::npos);
    EXPECT_EQ(written.back(), '\f');
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(ReportFileMenuTest, AReportFileThatIsALinkStaysALinkAndItsTargetHoldsTheReport) {
    RecordingConsole plainScreen;
    ASSERT_EQ(PrintAllToFile(plainScreen), 0);
    const std::string expected = ReadFile((folder / "ALL.PRT").string());
    ASSERT_FALSE(expected.empty());
    fs::remove(folder / "ALL.PRT");

    fs::create_directory(folder / "archive");
    Write("archive/LAST.PRT", OldReport);
    fs::create_symlink("archive/LAST.PRT", folder / "ALL.PRT");
    RecordingConsole linkScreen;
    ASSERT_EQ(PrintAllToFile(linkScreen), 0);
    EXPECT_TRUE(fs::is_symlink(folder / "ALL.PRT"));
    EXPECT_EQ(fs::read_symlink(folder / "ALL.PRT"), "archive/LAST.PRT");
    EXPECT_EQ(ReadFile((folder / "archive/LAST.PRT").string()), expected);
    EXPECT_FALSE(TemporaryLeft());
}

// A prefix + ".PRT" is never the dump's own name, but it can be a link to the dump, its
// cache or the vocabulary: refused as an existing file, with nothing written.
TEST_F(ReportFileMenuTest, AReportFileThatIsTheDumpItsCacheOrTheVocabularyIsRefused) {
    const std::string speech = ReadFile((folder / "speech.dat").string());
    Write("E2PROM.HEX", ":dump lines\r\n");
    // The cache in another case is the one the loader would find, there or not.
    for (const char* target : {"E2PROM.HEX", "E2PROM.DAT", "speech.dat", "e2prom.dat", "e2prom.hex"}) {
        SCOPED_TRACE(target);
        fs::remove(folder / "ALL.PRT");
        fs::create_symlink(target, folder / "ALL.PRT");
        RecordingConsole screen;
        EXPECT_EQ(PrintAllToFile(screen, "kx"), 0);
        EXPECT_NE(screen.showing("ERROR OCCURRED:  58", 12), nullptr);
        EXPECT_TRUE(fs::is_symlink(folder / "ALL.PRT"));
        EXPECT_FALSE(TemporaryLeft());
    }
    EXPECT_EQ(ReadFile((folder / "E2PROM.HEX").string()), ":dump lines\r\n");
    EXPECT_FALSE(fs::exists(folder / "E2PROM.DAT")) << "a report stands where the cache would go";
    EXPECT_FALSE(fs::exists(folder / "e2prom.dat"));
    EXPECT_FALSE(fs::exists(folder / "e2prom.hex"));
    EXPECT_EQ(ReadFile((folder / "speech.dat").string()), speech);
}

// A printer path is appended to: naming the dump, its cache (in any case, there or not)
// or the vocabulary, it is refused as an existing file before anything is written.
TEST_F(ReportFileMenuTest, APrinterPathThatIsTheDumpItsCacheOrTheVocabularyIsRefused) {
    const std::string speech = ReadFile((folder / "speech.dat").string());
    Write("E2PROM.HEX", ":dump lines\r\n");
    for (const char* name : {"E2PROM.HEX", "E2PROM.DAT", "e2prom.dat", "speech.dat"}) {
        SCOPED_TRACE(name);
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.settings.printer = (folder / name).string();
        run.dump = app.dump;
        screen.pushKeys("eP");
        screen.pushKeys("kx");
        EXPECT_EQ(RunProgram(run), 0);
        EXPECT_NE(screen.showing("ERROR OCCURRED:  58", 12), nullptr);
    }
    EXPECT_EQ(ReadFile((folder / "E2PROM.HEX").string()), ":dump lines\r\n");
    EXPECT_FALSE(fs::exists(folder / "E2PROM.DAT"));
    EXPECT_FALSE(fs::exists(folder / "e2prom.dat"));
    EXPECT_EQ(ReadFile((folder / "speech.dat").string()), speech);
}

}  // namespace
}  // namespace telvaran::testing
