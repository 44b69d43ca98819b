// How a name becomes a dump, through the whole program on the memory console and through
// the command line: a newer download wins over its cache, folders and names are found in
// any case and in the DOS form the dialogue asks for, "telvaran DUMP" loads without
// asking, and a checksum error ends the program with the command line's status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "e2e/ProgramFixture.h"
#include "image/ImageCache.h"
#include "support/ImageFiles.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

constexpr char Esc[] = "\x1b";
constexpr time_t Noon = 1700000000;  // in the past: a cache written now is newer

// Sets a file's modification time, to the nanosecond.
void SetModified(const fs::path& file, time_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

timespec Modified(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mtim;
}

// A standard cache whose every byte holds `value`.
void WriteFlatCache(const fs::path& file, int value) {
    ConfigImage image;
    for (int row = 1; row <= ConfigImage::StandardRows; ++row)
        for (int offset = 1; offset <= 16; ++offset) image.SetImageByte(row, offset, value);
    ASSERT_EQ(WriteImageCache(file.string(), image), 0);
}

// The byte a cache file holds at row 384, offset 2.
int CachedByte(const fs::path& file) {
    ConfigImage image;
    EXPECT_TRUE(ReadImageCache(file.string(), image).ok) << file;
    return image.ImageByte(384, 2);
}

std::string Upper(std::string text) {
    for (char& ch : text) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    return text;
}

// The value of NumberedDump's record 384 at offset 2, and what a flat cache holds instead.
constexpr int DumpByte = 384 & 0xFF;
constexpr int CacheByte = 9;

struct DumpNamesTest : ProgramTest {
    // The status row of the last screen a key was read on: the menu's.
    std::string MenuStatus() const {
        return console.snapshots.empty() ? "" : console.snapshots.back().row(25);
    }
    // The first screen that shows the text on the row, or none.
    const Snapshot* ScreenShowing(int row, const std::string& text) const {
        for (const Snapshot& shot : console.snapshots)
            if (shot.row(row).find(text) != std::string::npos) return &shot;
        return nullptr;
    }
};

TEST_F(DumpNamesTest, ADumpModifiedAfterItsCacheIsConvertedAndTheCacheRewritten) {
    struct Case {
        const char* what;
        time_t dumpSeconds;
        long dumpNanoseconds;
        std::string loaded;
        int byte;
    };
    const Case cases[] = {
        {"a download a minute after the cache", Noon + 60, 0, "E2PROM.HEX", DumpByte},
        {"a download a nanosecond after the cache", Noon, 1, "E2PROM.HEX", DumpByte},
        {"a dump as old as the cache", Noon, 0, "E2PROM.DAT", CacheByte},
        {"a dump older than the cache", Noon - 60, 0, "E2PROM.DAT", CacheByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.snapshots.clear();
        WriteText(folder / "E2PROM.HEX", NumberedDump(384));
        WriteFlatCache(folder / "E2PROM.DAT", CacheByte);
        SetModified(folder / "E2PROM.DAT", Noon);
        SetModified(folder / "E2PROM.HEX", c.dumpSeconds, c.dumpNanoseconds);
        console.pushKeys("E2PROM\r");
        // A new download replacing a cache of another image says so, and waits for a key.
        const bool converted = c.byte == DumpByte;
        if (converted) console.pushKeys(" ");
        console.pushKeys("x");
        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(ScreenShowing(15, "settings changed since the last download") != nullptr, converted);
        EXPECT_EQ(MenuStatus().substr(0, 31), "[STD]    Input File: " + c.loaded);
        EXPECT_EQ(app.dump.image.ImageByte(384, 2), c.byte);
        // The cache holds what was loaded: rewritten from the newer dump, else untouched.
        EXPECT_EQ(CachedByte(folder / "E2PROM.DAT"), c.byte);
        const timespec cacheTime = Modified(folder / "E2PROM.DAT");
        if (c.byte == DumpByte) {
            EXPECT_GT(cacheTime.tv_sec, Noon + 60) << "the cache was written now";
        } else {
            EXPECT_EQ(cacheTime.tv_sec, Noon);
            EXPECT_EQ(cacheTime.tv_nsec, 0);
        }
    }
}

// A short folder of its own under /tmp, so that its absolute path fits the field.
struct ShortFolder {
    ShortFolder() {
        char pattern[] = "/tmp/tvXXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~ShortFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

TEST_F(DumpNamesTest, APathThroughALowerCaseFolderTypedInAnyFormLoadsAndTheCacheLandsBesideTheDump) {
    fs::create_directory(folder / "dumps");
    ShortFolder elsewhere;
    ASSERT_LE((elsewhere.path / "e2prom.hex").string().size(), 34u);
    struct Case {
        std::string typed;
        fs::path dump;        // the file that must be loaded
        std::string shown;    // the menu's input file
    };
    const std::string absolute = (elsewhere.path / "e2prom.hex").string();
    const Case cases[] = {
        {"dumps/e2prom.hex", folder / "dumps/e2prom.hex", "dumps/e2prom.hex"},
        {"DUMPS\\E2PROM.HEX", folder / "dumps/e2prom.hex", "dumps/e2prom.hex"},
        {"C:DUMPS\\E2PROM.HEX", folder / "dumps/e2prom.hex", "dumps/e2prom.hex"},
        {"dumps/e2prom", folder / "dumps/e2prom.hex", "dumps/e2prom.hex"},
        {absolute, elsewhere.path / "e2prom.hex", absolute},
        {"C:" + elsewhere.path.string() + "\\e2prom.hex", elsewhere.path / "e2prom.hex", absolute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        console.snapshots.clear();
        WriteText(c.dump, NumberedDump(384));
        const fs::path cache = c.dump.parent_path() / "e2prom.DAT";
        fs::remove(cache);
        console.pushKeys(c.typed + "\r");
        console.pushKeys("x");
        ASSERT_EQ(Run(), 0);
        // The field showed what was typed, upper-cased.
        EXPECT_EQ(ScreenAtKey(c.typed.size()).row(15).substr(32, c.typed.size()), Upper(c.typed));
        EXPECT_EQ(MenuStatus().substr(0, 21 + c.shown.size()), "[STD]    Input File: " + c.shown);
        EXPECT_EQ(app.dump.image.ImageByte(384, 2), DumpByte);
        EXPECT_EQ(CachedByte(cache), DumpByte);
        EXPECT_FALSE(fs::exists(folder / "E2PROM.DAT"));
    }
}

TEST_F(DumpNamesTest, ACacheInAnotherCaseBesideTheDumpIsRewrittenRatherThanJoinedByASecond) {
    fs::create_directory(folder / "dumps");
    WriteText(folder / "dumps/e2prom.hex", NumberedDump(384));
    WriteFlatCache(folder / "dumps/e2prom.dat", CacheByte);
    SetModified(folder / "dumps/e2prom.dat", Noon);
    SetModified(folder / "dumps/e2prom.hex", Noon + 60);
    console.pushKeys("DUMPS/E2PROM\r");  // the newer dump, by the name without extension
    console.pushKeys(" ");                // the changed settings' notice
    console.pushKeys("x");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(MenuStatus().substr(0, 37), "[STD]    Input File: dumps/e2prom.hex");
    EXPECT_EQ(CachedByte(folder / "dumps/e2prom.dat"), DumpByte);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder / "dumps")) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    // The cache it replaced, of another image, is kept as its previous generation.
    EXPECT_EQ(files, (std::vector<std::string>{"e2prom.dat", "e2prom.hex", "e2prom.prev.dat"}));
}

TEST_F(DumpNamesTest, TwoEntriesThatDifferOnlyInCaseAreAnInvalidName) {
    fs::create_directory(folder / "twins");
    WriteText(folder / "twins/e2prom.hex", NumberedDump(384));
    WriteText(folder / "twins/E2prom.hex", NumberedDump(384));
    console.pushKeys("twins/e2prom.hex\r");
    console.pushKeys("k");
    console.pushKeys(Esc);  // the offered name, absent here, is refused once more
    console.pushKeys("k");
    EXPECT_EQ(Run(), 0);
    const Snapshot* notice = ScreenShowing(15, "Invalid File Name");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->row(15).substr(31, 17), "Invalid File Name");
    EXPECT_NE(ScreenAtKey(18).row(15).find("Please enter filename: E2PROM.HEX"), std::string::npos)
        << "the dialogue asks again";
    EXPECT_FALSE(fs::exists(folder / "twins/e2prom.DAT"));
}

TEST_F(DumpNamesTest, ADumpNamedOnTheCommandLineLoadsWithoutTheDialogue) {
    // Longer than the field: the reason for the way in.
    const std::string longName = "a-folder-with-a-long-name/and-one-more/e2prom.hex";
    fs::create_directories(folder / "a-folder-with-a-long-name/and-one-more");
    fs::create_directory(folder / "dumps");
    struct Case {
        std::string given;
        fs::path dump;
        std::string shown;
    };
    const Case cases[] = {
        {"dumps/e2prom.hex", folder / "dumps/e2prom.hex", "dumps/e2prom.hex"},
        {"DUMPS\\E2PROM", folder / "dumps/e2prom.hex", "dumps/e2prom.hex"},
        {longName, folder / longName, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        console.snapshots.clear();
        WriteText(c.dump, NumberedDump(384));
        fs::remove(c.dump.parent_path() / "e2prom.DAT");
        app.settings.dumpName = c.given;
        console.pushKeys("x");
        ASSERT_EQ(Run(), 0);
        ASSERT_EQ(console.snapshots.size(), 1u) << "the menu's key was the first one read";
        EXPECT_EQ(app.dump.name, c.shown);
        EXPECT_EQ(MenuStatus().substr(0, 37), ("[STD]    Input File: " + c.shown).substr(0, 37));
        EXPECT_EQ(CachedByte(c.dump.parent_path() / "e2prom.DAT"), DumpByte);
    }
}

TEST_F(DumpNamesTest, ADumpNamedOnTheCommandLineThatIsRefusedLeadsToTheDialogue) {
    WriteText(folder / "E2PROM.HEX", NumberedDump(384));
    WriteText(folder / "BLANK.HEX", ":00000001FF\r\n");
    struct Case {
        std::string given;
        std::string notice;
        int column;
        bool onTheDialogue;  // refused before reading: the notice stands on the dialogue's screen
    };
    const Case cases[] = {
        {"MISSING.HEX", "Invalid File Name", 32, true},
        {"blank.hex", "No data records in BLANK.HEX", 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        console.snapshots.clear();
        app.settings.dumpName = c.given;
        console.pushKeys("k");   // the notice
        console.pushKeys("\r");  // the dialogue, with the offered name
        console.pushKeys("x");
        ASSERT_EQ(Run(), 0);
        const Snapshot& notice = ScreenAtKey(0);
        EXPECT_EQ(notice.row(15).substr(c.column - 1, c.notice.size()), c.notice);
        EXPECT_EQ(notice.row(1).substr(24, 12) == "QUORVANE INC", c.onTheDialogue);
        EXPECT_NE(ScreenAtKey(1).row(15).find("Please enter filename: E2PROM.HEX"), std::string::npos);
        EXPECT_EQ(MenuStatus().substr(0, 31), "[STD]    Input File: E2PROM.HEX");
    }
}

TEST_F(DumpNamesTest, AChecksumErrorInADumpNamedOnTheCommandLineEndsWithStatus4) {
    std::string bad = NumberedRecord(2);
    bad[42] = bad[42] == '0' ? '1' : '0';
    WriteText(folder / "E2PROM.HEX", NumberedRecord(1) + "\r\n" + bad + "\r\n");
    app.settings.dumpName = "e2prom.hex";
    console.pushKeys("kx");
    EXPECT_EQ(Run(), 4);
    EXPECT_EQ(ScreenAtKey(0).row(14).substr(19, 26), "Checksum error in LINE  2 ");
    EXPECT_EQ(console.pendingKeys(), 1u);  // the menu never asked
    EXPECT_FALSE(fs::exists(folder / "E2PROM.DAT"));
}

// The command line resolves a dump with the same function: any case, the DOS form, and a
// newer dump over its cache.
TEST_F(DumpNamesTest, TheCommandLineFindsTheDumpByTheSameRules) {
    fs::create_directory(folder / "dumps");
    WriteText(folder / "dumps/e2prom.hex", NumberedDump(384));
    auto timers = [](const std::string& dump) {
        CommandLine command = ParseCommandLine({"--report", "e", "--plain", dump});
        std::ostringstream out, err;
        const int status = RunCommandLine(command, out, err);
        EXPECT_EQ(status, 0) << dump << ": " << err.str();
        return out.str();
    };
    const std::string fromDump = timers("dumps/e2prom.hex");
    ASSERT_FALSE(fromDump.empty());
    for (const char* dump : {"DUMPS/E2PROM.HEX", "dumps/E2PROM", "DUMPS\\E2PROM.HEX", "C:DUMPS\\e2prom"})
        EXPECT_EQ(timers(dump), fromDump) << dump;

    WriteFlatCache(folder / "dumps/e2prom.dat", CacheByte);
    SetModified(folder / "dumps/e2prom.dat", Noon);
    SetModified(folder / "dumps/e2prom.hex", Noon + 1);
    EXPECT_EQ(timers("DUMPS/E2PROM"), fromDump) << "the newer dump";
    SetModified(folder / "dumps/e2prom.dat", Noon + 2);
    EXPECT_NE(timers("DUMPS/E2PROM"), fromDump) << "the cache, as new or newer";
}

}  // namespace
}  // namespace telvaran::testing
