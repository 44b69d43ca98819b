// What the user sees when printing, a report file or the cache fails: the code on row 12
// as ever and, on rows 14 and 15, what failed and what to do, on a screen that holds
// nothing else (no piece of the printing notice, no menu line).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"
#include "support/ImageFiles.h"
#include "support/SpoolerScript.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

// The advice lines as the screen wraps them, from column 20 to at most column 80.
const std::vector<std::string> DefaultPrinterAdvice = {
    "Set a default printer, or set TELVARAN_PRINTER to a device, a", "file or a command."};
const std::vector<std::string> CommandAdvice = {"Check the printer command set in TELVARAN_PRINTER."};
const std::vector<std::string> PrinterPathAdvice = {"Check the printer, or set TELVARAN_PRINTER to a device, a",
                                                     "file or a command."};
const std::vector<std::string> kFolderAdvice = {"Choose another file name, or start Telvaran in a folder you",
                                                "may write to."};
const std::vector<std::string> kDiskAdvice = {"Make room on the disk, then write the report again."};
const std::vector<std::string> NoCacheAdvice = {"The dump is loaded all the same; the next start converts it",
                                                 "again."};

// A row as the error screen should hold it: the text from the column, blanks around it.
std::string RowWith(int column, const std::string& text) {
    std::string row(80, ' ');
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
}

// Permissions do not stop the superuser: the program then runs as an ordinary user while
// the object lives.
class OrdinaryUser {
public:
    OrdinaryUser() : dropped_(::geteuid() == 0 && ::seteuid(65534) == 0), failed_(::geteuid() == 0) {}
    ~OrdinaryUser() {
        if (dropped_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    bool failed() const { return failed_; }

private:
    bool dropped_;
    bool failed_;  // still the superuser
};

// Makes the folder readable and searchable, but not writable, by everyone.
void MakeReadOnly(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

class FailureWordsTest : public ProgramTest {
protected:
    FailureWordsTest() { previousPath_ = std::getenv("PATH") ? std::getenv("PATH") : ""; }
    ~FailureWordsTest() override {
        RestorePath();
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
    }

    // Runs the keys, then acknowledges the error screen and leaves; returns the error screen.
    Snapshot ErrorScreen(RecordingConsole& screen, const std::string& keys, bool preloaded = true) {
        App run(screen);
        run.settings = app.settings;
        if (preloaded) {
            run.settings.imagePreloaded = true;
            run.dump.image.SetRowCount(ConfigImage::StandardRows);
            run.dump.name = "E2PROM.HEX";
        }
        screen.pushKeys(keys);
        screen.pushKeys("kx");
        EXPECT_EQ(RunProgram(run), 0);
        EXPECT_EQ(screen.pendingKeys(), 0u) << "the program read fewer keys";
        for (const Snapshot& shot : screen.snapshots)
            if (shot.row(12).find("ERROR OCCURRED") != std::string::npos) return shot;
        ADD_FAILURE() << "no error screen";
        return {};
    }

    // The whole screen: the code on row 12 in the bar colours, below it from row 14 the
    // rows of what failed and then those of what to do, every one from the code's column
    // 20, and nothing else, every other cell a blank in the normal colours.
    void ExpectErrorScreen(const Snapshot& shot, int code, const std::vector<std::string>& reasonRows) {
        const std::string codeText = "ERROR OCCURRED:  " + std::to_string(code);
        EXPECT_EQ(shot.row(12), RowWith(20, codeText));
        const int lastReasonRow = 13 + static_cast<int>(reasonRows.size());
        for (int row = 14; row <= lastReasonRow; ++row)
            EXPECT_EQ(shot.row(row), RowWith(20, reasonRows[static_cast<size_t>(row - 14)])) << "row " << row;
        int otherColours = 0;
        std::string firstOther;
        for (int row = 1; row <= 25; ++row) {
            if (row != 12 && (row < 14 || row > lastReasonRow)) {
                EXPECT_EQ(shot.row(row), std::string(80, ' ')) << "row " << row;
            }
            for (int column = 1; column <= 80; ++column) {
                const bool codeCell = row == 12 && column >= 20 && column < 20 + static_cast<int>(codeText.size());
                if (shot.at(row, column).attr == (codeCell ? app.scheme.BarColors() : app.scheme.NormalColors())) continue;
                if (otherColours++ == 0) firstOther = "row " + std::to_string(row) + ", column " + std::to_string(column);
            }
        }
        EXPECT_EQ(otherColours, 0) << "cells in other colours, the first at " << firstOther;
    }
    // A line that fits a row and an advice of one or two rows.
    void ExpectErrorScreen(const Snapshot& shot, int code, const std::string& what, const std::vector<std::string>& advice) {
        std::vector<std::string> rows{what};
        rows.insert(rows.end(), advice.begin(), advice.end());
        ExpectErrorScreen(shot, code, rows);
    }

    // A spooler named lp, found first in PATH until the fixture ends or the next one.
    void UseFakeLp(const std::string& body) {
        fakeLp_.reset();
        fakeLp_.emplace(folder.string(), body);
    }

    void RestorePath() {
        fakeLp_.reset();
        ::setenv("PATH", previousPath_.c_str(), 1);
    }

private:
    std::string previousPath_;
    std::optional<FakeLp> fakeLp_;
};

// Printer rounds that fail after the printing notice was up, for one report and for
// print-all: the spooler's own line and the advice, and nothing of the notice.
TEST_F(FailureWordsTest, AFailedPrintJobShowsTheCodeTheSpoolersLineAndWhatToDo) {
    const struct {
        const char* what;
        std::function<std::string()> prepare;  // gives the setting; empty: the default lp
        const char* keys;
        int code;
        std::string line;
        std::vector<std::string> advice;
    } cases[] = {
        {"no default destination, one report",
         [this] {
             UseFakeLp("cat >/dev/null; echo 'lp: Error - No default destination.' >&2; exit 1");
             return std::string();
         },
         "eP", 25, "lp: Error - No default destination.", DefaultPrinterAdvice},
        {"no default destination, print-all, lp reading nothing",
         [this] {
             UseFakeLp("echo 'lp: Error - No default destination.' >&2; exit 1");
             return std::string();
         },
         "p\r", 25, "lp: Error - No default destination.", DefaultPrinterAdvice},
        {"a queue that rejects jobs",
         [this] {
             UseFakeLp("cat >/dev/null; echo 'lp: Destination \"club\" is not accepting jobs.' >&2; exit 1");
             return std::string();
         },
         "eP", 25, "lp: Destination \"club\" is not accepting jobs.",
         {"Check the print queue, or set TELVARAN_PRINTER to a device, a", "file or a command."}},
        {"no lp at all",
         [this] {
             fs::create_directory(folder / "empty");
             ::setenv("PATH", (folder / "empty").string().c_str(), 1);
             return std::string();
         },
         "eP", 68, "lp cannot be started: No such file or directory.",
         {"Install lp, or set TELVARAN_PRINTER to a device, a file or a", "command."}},
        {"a spooler script that fails",
         [this] { return WriteSpoolerScript(folder.string(), "cat >/dev/null; echo 'club printer: out of paper' >&2; exit 2"); },
         "eP", 25, "club printer: out of paper", CommandAdvice},
        {"a command that fails without a word", [] { return std::string("cat >/dev/null; exit 4"); }, "pP", 25,
         "The printer command ended with exit status 4.", CommandAdvice},
        {"a device that takes nothing", [] { return std::string("/dev/full"); }, "eP", 61,
         "/dev/full cannot be written: No space left on device.", PrinterPathAdvice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RestorePath();
        app.settings.printer = c.prepare();
        RecordingConsole screen;
        ExpectErrorScreen(ErrorScreen(screen, c.keys), c.code, c.line, c.advice);
        EXPECT_NE(screen.snapshots.back().row(23).find("What is your choice"), std::string::npos) << "the menu follows";
    }
}

// A spooler's line that the screen cannot show as it is: each character it cannot show
// becomes "?" (a tab, escapes, a UTF-8 letter); a line longer than a row breaks at its
// last blank that fits, a word longer than a row is cut, and a line takes three rows at
// most, so the advice below it always shows.
TEST_F(FailureWordsTest, ASpoolersLongLineIsWrappedUnderTheCodeAndTheAdviceStillShows) {
    app.settings.printer = WriteSpoolerScript(folder.string(), R"sh(cat >/dev/null
printf 'lp:\t\033[1mbold\033[0m caf\303\251 %s\n' "$(printf 'x%.0s' $(seq 200))" >&2
exit 1)sh");
    RecordingConsole screen;
    ExpectErrorScreen(ErrorScreen(screen, "eP"), 25,
                      {"lp:??[1mbold?[0m caf?", std::string(61, 'x'), std::string(61, 'x'), CommandAdvice[0]});
}

// A script without its execute bit is neither run nor appended to.
TEST_F(FailureWordsTest, AScriptWithoutItsExecuteBitIsRefusedAndLeftAsItWas) {
    const std::string script = "#!/bin/sh\n# prints at the club\nlp -d club\n";
    std::ofstream("print-club.sh", std::ios::binary) << script;
    fs::permissions(folder / "print-club.sh", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                  fs::perms::others_read);
    app.settings.printer = "print-club.sh";
    for (const char* keys : {"eP", "p\r"}) {
        SCOPED_TRACE(keys);
        RecordingConsole screen;
        ExpectErrorScreen(ErrorScreen(screen, keys), 70, "print-club.sh is a script without execute permission.",
                          {"Make it executable (chmod +x) to print through it."});
        for (const Snapshot& shot : screen.snapshots)
            EXPECT_EQ(shot.row(12).find("NOW PRINTING"), std::string::npos) << "nothing was printed";
        EXPECT_EQ(ReadFile((folder / "print-club.sh").string()), script);
        EXPECT_EQ(fs::status(folder / "print-club.sh").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    }
}

// Report files that cannot be written: the system's reason, and what to do about it.
TEST_F(FailureWordsTest, AReportFileThatCannotBeWrittenShowsTheSystemsReason) {
    const struct {
        const char* what;
        std::function<void()> prepare;
        int code;
        std::string line;
        std::vector<std::string> advice;
        bool readOnlyFolder = false;
        bool sizeLimit = false;
    } cases[] = {
        {"a folder the user may not write to", [] {}, 70, "ALL.PRT cannot be written: Permission denied.", kFolderAdvice,
         true},
        {"a disk that is full", [this] { fs::create_symlink("/dev/full", folder / "ALL.PRT"); }, 61,
         "ALL.PRT cannot be written: No space left on device.", kDiskAdvice},
        {"a file-size limit", [] {}, 57, "ALL.PRT cannot be written: File too large.", kDiskAdvice, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder / "ALL.PRT");
        c.prepare();
        RecordingConsole screen;
        Snapshot shot;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit) limit.emplace(4096);
            std::optional<OrdinaryUser> user;
            if (c.readOnlyFolder) {
                MakeReadOnly(folder);
                user.emplace();
                if (user->failed()) GTEST_SKIP() << "running as root and cannot become an ordinary user";
            }
            shot = ErrorScreen(screen, "pFALL\r");
        }
        fs::permissions(folder, fs::perms::owner_all);
        ExpectErrorScreen(shot, c.code, c.line, c.advice);
    }
}

// A cache that cannot be written after a conversion: its reason, and that the program
// goes on with the dump in memory.
TEST_F(FailureWordsTest, ACacheThatCannotBeWrittenShowsTheSystemsReason) {
    const struct {
        const char* what;
        int code;
        std::string line;
        bool readOnlyFolder;
    } cases[] = {
        {"a file-size limit", 57, "E2PROM.DAT cannot be written: File too large.", false},
        {"a folder the user may not write to", 70, "E2PROM.DAT cannot be written: Permission denied.", true},
    };
    WriteText(folder / "E2PROM.HEX", NumberedDump(384));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingConsole screen;
        Snapshot shot;
        {
            std::optional<FileSizeLimit> limit;
            if (!c.readOnlyFolder) limit.emplace(4096);
            std::optional<OrdinaryUser> user;
            if (c.readOnlyFolder) {
                MakeReadOnly(folder);
                user.emplace();
                if (user->failed()) GTEST_SKIP() << "running as root and cannot become an ordinary user";
            }
            shot = ErrorScreen(screen, "E2PROM.HEX\r", false);
        }
        fs::permissions(folder, fs::perms::owner_all);
        ExpectErrorScreen(shot, c.code, c.line, NoCacheAdvice);
        EXPECT_FALSE(FileExists("E2PROM.DAT"));
        EXPECT_NE(screen.snapshots.back().row(25).find("[STD]"), std::string::npos) << "the menu follows";
    }
}

}  // namespace
}  // namespace telvaran::testing
