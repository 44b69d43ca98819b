// The whole program on the memory console against files and devices that fail: what the
// user sees, and what stays on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"
#include "support/ImageFiles.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

constexpr char Esc[] = "\x1b";

struct FaultTest : ProgramTest {
    // Types a name into the file-name dialogue (replacing the offered one), acknowledges
    // the notice, and leaves with ESC (the offered name, absent here, is refused once more).
    void TypeNameThenLeave(const std::string& name) {
        console.pushKeys(name + "\r");
        console.pushKeys("k");
        console.pushKeys(Esc);
        console.pushKeys("k");
    }
};

constexpr unsigned Seed = 20261222;

// Names the dialogue must refuse without reading anything: the notice, a key, the
// dialogue again (ESC there ends the program).
struct RefusedInput {
    const char* what;
    const char* name;
    void (*make)(const fs::path& folder);
    const char* notice;
};

const RefusedInput RefusedInputs[] = {
    {"a folder", "DUMPS.HEX", [](const fs::path& f) { fs::create_directory(f / "DUMPS.HEX"); }, "Invalid File Name"},
    {"random bytes", "NOISE.HEX", [](const fs::path& f) { WriteText(f / "NOISE.HEX", RandomBytes(200000, Seed)); },
     "No data records in NOISE.HEX"},
    {"one line of 8 MB", "LONG.HEX", [](const fs::path& f) { WriteText(f / "LONG.HEX", std::string(8 << 20, 'A')); },
     "No data records in LONG.HEX"},
    {"an empty file", "EMPTY.HEX", [](const fs::path& f) { WriteText(f / "EMPTY.HEX", ""); }, "File EMPTY.HEX not found."},
};

TEST_F(FaultTest, InputsThatHoldNoDumpAreRefusedAndTheDialogueAsksAgain) {
    for (const RefusedInput& input : RefusedInputs) {
        SCOPED_TRACE(input.what);
        console.snapshots.clear();
        input.make(folder);
        TypeNameThenLeave(input.name);
        EXPECT_EQ(Run(), 0);
        const Snapshot* notice = console.showing(input.notice, 15);
        ASSERT_NE(notice, nullptr) << "no notice " << input.notice;
        ASSERT_GE(console.snapshots.size(), 3u);
        // Keys: the name, ENTER, the notice's key, then the dialogue's next field.
        const size_t nextField = std::string(input.name).size() + 2;
        EXPECT_NE(ScreenAtKey(nextField).row(15).find("Please enter filename: E2PROM.HEX"), std::string::npos)
            << "the dialogue asks again with the offered name";
        EXPECT_FALSE(FileExists(std::string(input.name).substr(0, std::string(input.name).find('.')) + ".DAT"));
    }
}

// Permissions do not stop the superuser: then the dialogue runs as an ordinary user.
TEST_F(FaultTest, ADumpThatCannotBeReadIsAnInvalidName) {
    WriteText(folder / "LOCKED.HEX", NumberedDump(4));
    fs::permissions(folder / "LOCKED.HEX", fs::perms::none);
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        fs::permissions(folder, fs::perms::all);
        fs::permissions(folder / "speech.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (::seteuid(65534) != 0) GTEST_SKIP() << "running as root and cannot become an ordinary user to test permissions";
    }
    TypeNameThenLeave("LOCKED.HEX");
    const int status = Run();
    if (superuser) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(status, 0);
    ASSERT_NE(console.showing("Invalid File Name", 15), nullptr);
    EXPECT_FALSE(FileExists("LOCKED.DAT"));
}

// Megabytes without a line end before the records: skipped like any other length, in
// bounded memory, and the records after it load.
TEST_F(FaultTest, AHugeLineBeforeTheRecordsIsSkipped) {
    constexpr size_t LineBytes = 48u << 20;
    {
        // Written a block at a time, so the test itself never holds the line.
        std::ofstream dump(folder / "E2PROM.HEX", std::ios::binary);
        const std::string block(1u << 20, '7');
        for (size_t written = 0; written < LineBytes; written += block.size()) dump << block;
        dump << "\r\n" << NumberedDump(384);
    }
    console.pushKeys("\r");
    console.pushKeys("x");

    // The load runs in a child process that measures its own peak memory before and
    // after, so nothing the test process ever held counts.
    struct Report {
        int status = -1;
        long peakGrowthKb = 0;
        int rows = 0;
        int lastRecordByte = 0;
    } report;
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        Report measured;
        measured.status = Run();
        ::getrusage(RUSAGE_SELF, &after);
        measured.peakGrowthKb = after.ru_maxrss - before.ru_maxrss;
        measured.rows = app.dump.image.RowCount();
        measured.lastRecordByte = app.dump.image.ImageByte(384, 2);
        const bool sent = ::write(channel[1], &measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    const ssize_t got = ::read(channel[0], &report, sizeof report);
    ::close(channel[0]);
    int childStatus = 0;
    ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << "the child did not report";
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));

    EXPECT_EQ(report.status, 0);
    EXPECT_LT(report.peakGrowthKb, static_cast<long>(LineBytes / 1024 / 2)) << "kilobytes";
    EXPECT_EQ(report.rows, 384);
    EXPECT_EQ(report.lastRecordByte, 384 & 0xFF);
    EXPECT_EQ(fs::file_size(folder / "E2PROM.DAT"), 24576u);
}

// Remembers the fullest each progress bar row was whenever the screen was shown.
class BarWatchingConsole : public RecordingConsole {
public:
    void present() override {
        for (int row : {7, 19}) {
            int filled = 0;
            for (int column = 6; column <= 76; ++column) filled += codeAt(row, column) == 219;
            fullest[row] = std::max(fullest[row], filled);
        }
    }
    std::map<int, int> fullest;
};

// A dump far larger than the memory: the first 512 records fill the image, the rest are
// only checked, and both progress bars (conversion and cache) end full, shown as they go.
TEST_F(FaultTest, AHundredThousandRecordsFillTheImageAndTheBarsEnd) {
    WriteText(folder / "E2PROM.HEX", NumberedDump(100000));
    BarWatchingConsole screen;
    App run(screen);
    run.settings = app.settings;
    screen.pushKeys("\rx");
    EXPECT_EQ(RunProgram(run), 0);
    EXPECT_EQ(run.dump.image.RowCount(), 512);
    EXPECT_EQ(run.dump.image.ImageByte(512, 1), 512 >> 8);
    EXPECT_EQ(run.dump.image.ImageByte(512, 2), 512 & 0xFF);
    // A bar is full with its 70 cells; its 71st, past the last whole interval, may fill too.
    EXPECT_GE(screen.fullest[7], 70) << "the conversion bar";
    EXPECT_GE(screen.fullest[19], 70) << "the cache bar";
    EXPECT_LE(std::max(screen.fullest[7], screen.fullest[19]), 71);
    EXPECT_EQ(fs::file_size(folder / "E2PROM.DAT"), 32768u);
}

// The disk fills while the cache is written (a file-size limit stands in for a full disk;
// it works for every user): the old cache stays as it was, no temporary file is left, the
// code is on the screen, and the program goes on with the image in memory.
TEST_F(FaultTest, ACacheWriteThatFailsKeepsTheOldCacheAndShowsTheCode) {
    WriteText(folder / "E2PROM.HEX", NumberedDump(384));
    const std::string oldCache = RandomBytes(32768, Seed);
    WriteText(folder / "E2PROM.DAT", oldCache);
    console.pushKeys("E2PROM.HEX\r");
    console.pushKeys("k");
    console.pushKeys("x");
    int status = -1;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.applied);
        status = Run();
    }

    EXPECT_EQ(status, 0);
    const Snapshot* error = console.showing("ERROR OCCURRED:  57", 12);
    ASSERT_NE(error, nullptr) << "a file too large for the limit is a device input/output error";
    EXPECT_EQ(error->at(12, 20).attr, app.scheme.BarColors());
    EXPECT_EQ(ReadFile((folder / "E2PROM.DAT").string()), oldCache);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".telvaran-cache"), std::string::npos) << "a temporary cache is left";
    EXPECT_NE(console.snapshots.back().row(25).find("[STD]"), std::string::npos) << "the menu follows";
}

// Printers that cannot take the job: the code on the screen, then the menu.
TEST_F(FaultTest, APrinterThatIsMissingOrUnreachableShowsItsCode) {
    const struct {
        const char* setting;
        const char* shown;
    } printers[] = {
        {"telvaran-no-such-spooler --queue x", "ERROR OCCURRED:  68"},
        {"/dev/full", "ERROR OCCURRED:  61"},  // a device that takes nothing: no space left
    };
    for (const auto& printer : printers) {
        SCOPED_TRACE(printer.setting);
        RecordingConsole screen;
        App run(screen);
        run.settings = app.settings;
        run.settings.printer = printer.setting;
        run.settings.imagePreloaded = true;
        run.dump.name = "E2PROM.HEX";
        screen.pushKeys("eP");
        screen.pushKeys("kx");
        EXPECT_EQ(RunProgram(run), 0);
        EXPECT_NE(screen.showing(printer.shown, 12), nullptr);
        EXPECT_NE(screen.snapshots.back().row(23).find("What is your choice"), std::string::npos);
    }
}

}  // namespace
}  // namespace telvaran::testing
