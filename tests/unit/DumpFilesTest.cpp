// The file rules of a dump's name and the one load both the dialogue and the command line
// make, in a scratch folder that the test enters and leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "image/DumpFiles.h"
#include "image/ImageCache.h"
#include "support/Files.h"
#include "support/ImageFiles.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using testing::NumberedDump;
using testing::NumberedRecord;
using testing::ScratchFolder;
using testing::WorkingFolder;
using testing::WriteText;

struct DumpFilesTest : ::testing::Test {
    ScratchFolder folder;
    WorkingFolder inside{folder.path};

    // A cache that reads back as rows full of `value`.
    static void WriteCache(const std::string& name, int value, int rows = 384) {
        ASSERT_EQ(testing::WriteFilledCache(name, rows, static_cast<uint8_t>(value)), 0);
    }
    // Sets a file's modification time, to the nanosecond.
    static void SetModified(const std::string& name, time_t seconds, long nanoseconds = 0) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
    }
    static std::string Upper(std::string text) {
        for (char& ch : text) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
        return text;
    }
};

// One table over the files below: what a typed name (upper-cased, as the field gives it,
// or as written on the command line) stands for.
TEST_F(DumpFilesTest, ATypedNameResolvesToTheFileItStandsFor) {
    constexpr time_t Noon = 1790000000;
    for (const char* name : {"E2PROM", "NEWER", "SAME", "OLDER", "NANO"}) {
        WriteText(std::string(name) + ".HEX", NumberedDump(384));
        WriteCache(std::string(name) + ".DAT", 9);
    }
    SetModified("E2PROM.HEX", Noon), SetModified("E2PROM.DAT", Noon + 60);
    SetModified("NEWER.HEX", Noon + 60), SetModified("NEWER.DAT", Noon);
    SetModified("SAME.HEX", Noon, 5), SetModified("SAME.DAT", Noon, 5);
    SetModified("OLDER.HEX", Noon, 999999999), SetModified("OLDER.DAT", Noon + 1, 0);
    SetModified("NANO.HEX", Noon, 2), SetModified("NANO.DAT", Noon, 1);
    WriteText("ONLY.HEX", NumberedDump(384));
    WriteText("EMPTY.DAT", "");
    WriteText("EMPTY.HEX", NumberedDump(1));
    WriteText("May.Hex", NumberedDump(384));
    for (const char* path : {"old.dumps", "dumps/sub", "twins", "trio", "Data", "data", "cased"}) fs::create_directories(path);
    WriteText("old.dumps/e2prom.hex", NumberedDump(384));
    WriteText("dumps/e2prom.hex", NumberedDump(384));
    WriteText("dumps/sub/E2Prom.Hex", NumberedDump(384));
    WriteText("twins/e2prom.hex", NumberedDump(384));
    WriteText("twins/E2prom.hex", NumberedDump(384));
    WriteText("trio/e2prom.hex", NumberedDump(384));
    WriteText("trio/E2prom.hex", NumberedDump(384));
    WriteText("trio/E2PROM.HEX", NumberedDump(384));
    WriteText("Data/X.HEX", NumberedDump(384));
    WriteText("data/X.HEX", NumberedDump(384));
    WriteText("cased/e2prom.hex", NumberedDump(384));
    WriteCache("cased/e2prom.dat", 9);
    SetModified("cased/e2prom.hex", Noon), SetModified("cased/e2prom.dat", Noon + 1);
    const std::string here = fs::current_path().string();  // a short folder under /tmp

    struct Case {
        std::string typed;
        std::string file;
    };
    const std::vector<Case> cases{
        // a name without ".": the cache, unless only the dump exists or the dump is newer
        {"E2PROM", "E2PROM.DAT"},
        {"NEWER", "NEWER.HEX"},
        {"SAME", "SAME.DAT"},
        {"OLDER", "OLDER.DAT"},
        {"NANO", "NANO.HEX"},
        {"ONLY", "ONLY.HEX"},
        {"EMPTY", "EMPTY.HEX"},  // an empty cache does not count
        {"NONE", "NONE"},
        // a dotted name is taken as typed, a newer cache or not
        {"E2PROM.HEX", "E2PROM.HEX"},
        {"NEWER.DAT", "NEWER.DAT"},
        // any case, in every folder of the path
        {"MAY.HEX", "May.Hex"},
        {"MAY", "May.Hex"},
        {"may.hex", "May.Hex"},
        {"old.dumps/E2PROM", "old.dumps/e2prom.hex"},
        {"OLD.DUMPS/E2PROM", "old.dumps/e2prom.hex"},
        {"OLD.DUMPS/E2PROM.HEX", "old.dumps/e2prom.hex"},
        {"DUMPS/E2PROM.HEX", "dumps/e2prom.hex"},
        {"DUMPS/E2PROM", "dumps/e2prom.hex"},
        {"DUMPS/SUB/E2PROM.HEX", "dumps/sub/E2Prom.Hex"},
        {"./DUMPS/../DUMPS/E2PROM.HEX", "./dumps/../dumps/e2prom.hex"},
        {"CASED/E2PROM", "cased/e2prom.dat"},
        // the screen's DOS form: "\" between folders, a drive that means nothing
        {"DUMPS\\E2PROM.HEX", "dumps/e2prom.hex"},
        {"C:DUMPS\\E2PROM.HEX", "dumps/e2prom.hex"},
        {"c:E2PROM.HEX", "E2PROM.HEX"},
        {"DUMPS\\SUB\\E2PROM", "dumps/sub/E2Prom.Hex"},
        // an absolute path, upper-cased as the field gives it, with or without a drive
        {Upper(here) + "/DUMPS/E2PROM.HEX", here + "/dumps/e2prom.hex"},
        {"C:" + Upper(here) + "\\DUMPS\\E2PROM.HEX", here + "/dumps/e2prom.hex"},
        // several entries differ only in case: the upper-case one, else none
        {"TWINS/E2PROM.HEX", "twins/E2PROM.HEX"},
        {"twins/e2prom.hex", "twins/e2prom.hex"},
        {"TRIO/E2PROM.HEX", "trio/E2PROM.HEX"},
        {"trio/E2prom.HEX", "trio/E2PROM.HEX"},
        {"DATA/X.HEX", "DATA/X.HEX"},
        // what is not found stays as typed from there on, in the folder form
        {"NOWHERE/E2PROM.HEX", "NOWHERE/E2PROM.HEX"},
        {"DUMPS\\NONE.HEX", "dumps/NONE.HEX"},
        {"C:", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveFileName(c.typed), c.file) << c.typed;
}

TEST_F(DumpFilesTest, TheCacheGoesBesideTheDumpAndKeepsACaseAlreadyThere) {
    fs::create_directories("dumps");
    fs::create_directories("cased");
    fs::create_directories("twins");
    WriteCache("cased/E2prom.Dat", 9);
    WriteCache("twins/e2prom.dat", 9);
    WriteCache("twins/E2prom.dat", 9);
    const std::string here = fs::current_path().string();
    struct Case {
        std::string dump;
        std::string cache;
    };
    const std::vector<Case> cases{
        {"E2PROM.HEX", "E2PROM.DAT"},
        {"dumps/e2prom.hex", "dumps/e2prom.DAT"},
        {"cased/e2prom.hex", "cased/E2prom.Dat"},
        {"twins/e2prom.hex", "twins/e2prom.DAT"},  // no one of the two is the cache
        {"old.dumps/a.b.hex", "old.dumps/a.DAT"},
        {here + "/cased/e2prom.hex", here + "/cased/E2prom.Dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(CacheFileFor(c.dump), c.cache) << c.dump;
}

TEST_F(DumpFilesTest, TheKindIsTheExtensionInAnyCaseAndAPipeIsNoFile) {
    struct Case {
        std::string name;
        FileKind kind;
    };
    const Case cases[] = {
        {"E2PROM.HEX", FileKind::HexDump},   {"e2prom.dat", FileKind::Cache},
        {"E2PROM.TXT", FileKind::Unknown},   {"E2PROM.HEXX", FileKind::Unknown},
        {"E2PROM", FileKind::Unknown},       {"old.dumps/e2prom.hex", FileKind::HexDump},
        {"./E2PROM.DAT", FileKind::Cache},   {"old.dumps/E2PROM", FileKind::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOfFile(c.name), c.kind) << c.name;
    EXPECT_EQ(CacheNameFor("old.dumps/e2prom.hex"), "old.dumps/e2prom.DAT");
    EXPECT_EQ(CacheNameFor("../E2PROM.HEX"), "../E2PROM.DAT");
    // A named pipe is no file, and probing it must not wait for a writer.
    ASSERT_EQ(::mkfifo("PIPE.HEX", 0600), 0);
    EXPECT_FALSE(CanOpenFile("PIPE.HEX"));
    EXPECT_EQ(FileLength("PIPE.HEX"), 0);
}

TEST_F(DumpFilesTest, EveryWayALoadEndsHasItsStatusAndOnlyALoadChangesTheImage) {
    std::string badChecksum = NumberedRecord(2);
    badChecksum[42] = badChecksum[42] == '0' ? '1' : '0';
    WriteText("GOOD.HEX", NumberedDump(400));
    WriteText("BAD.HEX", NumberedRecord(1) + "\r\n\r\n" + badChecksum + "\r\n");
    WriteText("BLANK.HEX", ":00000001FF\r\n");
    WriteText("EMPTY.HEX", "");
    WriteText("NOTES.TXT", NumberedDump(3));
    WriteText("SHORT.DAT", std::string(24575, '\0'));
    WriteText("JUNK.DAT", std::string(24576, '\xFF'));  // every value a NaN
    WriteCache("GOOD.DAT", 7, 512);
    fs::create_directory("FOLDER.HEX");
    ASSERT_EQ(::mkfifo("PIPE.HEX", 0600), 0);  // must not hold the load waiting for a writer

    struct Case {
        std::string name;
        LoadStatus status;
        int failingLine = 0;
        bool folder = false;
    };
    const Case cases[] = {
        {"GOOD.HEX", LoadStatus::Loaded},
        {"GOOD.DAT", LoadStatus::Loaded},
        {"BAD.HEX", LoadStatus::ChecksumError, 3},
        {"BLANK.HEX", LoadStatus::NoDataRecords},
        {"EMPTY.HEX", LoadStatus::Empty},
        {"NOTES.TXT", LoadStatus::NotADump},
        {"MISSING.HEX", LoadStatus::NotAFile},
        {"FOLDER.HEX", LoadStatus::NotAFile, 0, true},
        {"PIPE.HEX", LoadStatus::NotAFile},
        {"", LoadStatus::NotAFile},
        {"SHORT.DAT", LoadStatus::TooShort},
        {"JUNK.DAT", LoadStatus::DamagedCache},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedDump dump;
        dump.image.SetImageByte(1, 1, 99);
        dump.name = "BEFORE";
        dump.keptCache = KeptCache{"BEFORE.PREV.DAT", 3};
        const LoadResult result = LoadDumpFile(c.name, dump);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.failingLine, c.failingLine);
        EXPECT_EQ(result.folder, c.folder);
        if (c.status == LoadStatus::Loaded) {
            EXPECT_EQ(dump.name, c.name);
            EXPECT_TRUE(dump.image.Expanded());
            EXPECT_NE(dump.image.ImageByte(1, 1), 99);
            // What this load found, and no cache of the load before kept.
            EXPECT_EQ(dump.found.hexDump, c.name == std::string("GOOD.HEX"));
            EXPECT_FALSE(dump.keptCache);
        } else {
            EXPECT_EQ(dump.name, "BEFORE");
            EXPECT_EQ(dump.image.ImageByte(1, 1), 99);
            EXPECT_TRUE(dump.keptCache);
        }
    }

    LoadedDump dump;
    const LoadResult junk = LoadDumpFile("JUNK.DAT", dump);
    EXPECT_EQ(junk.damage.row, 1);
    EXPECT_EQ(junk.damage.offset, 1);
    EXPECT_EQ(junk.cacheSize, 24576);
    EXPECT_EQ(junk.cacheRows, 384);
    // A stop ends the conversion; the progress is the reader's, line by line.
    int steps = 0;
    EXPECT_EQ(LoadDumpFile("GOOD.HEX", dump, {}, [] { return true; }).status,
              LoadStatus::Interrupted);
    EXPECT_EQ(LoadDumpFile("GOOD.HEX", dump, [&](int total, int) { steps = total; }).status, LoadStatus::Loaded);
    EXPECT_EQ(steps, 401);
}

// The look and the load are one: the load reads the file the look opened, from its start
// each time, though the name has been replaced since; the look's verdicts are AccessFailure's.
TEST_F(DumpFilesTest, TheLoadReadsTheFileTheLookOpenedWhateverTheNameIsByNow) {
    struct Case {
        const char* name;
        FileKind kind;
        long length;
        uint8_t firstByte;  // row 1, offset 3 of what the opened file holds
    };
    WriteText("E2PROM.HEX", NumberedDump(384));
    WriteCache("E2PROM.DAT", 7);
    for (const Case c : {Case{"E2PROM.HEX", FileKind::HexDump, static_cast<long>(NumberedDump(384).size()), 1},
                         Case{"E2PROM.DAT", FileKind::Cache, CacheFileBytes(384), 7}}) {
        SCOPED_TRACE(c.name);
        const DumpFile dump(c.name);
        ASSERT_TRUE(dump.Open());
        EXPECT_EQ(dump.Kind(), c.kind);
        EXPECT_EQ(dump.Length(), c.length);
        // Another file takes the name after the look.
        fs::rename(c.name, std::string(c.name) + ".OLD");
        WriteText(c.name, "not a dump\r\n");
        for (int load = 1; load <= 2; ++load) {
            LoadedDump loaded;
            ASSERT_EQ(LoadDumpFile(dump, loaded).status, LoadStatus::Loaded) << "load " << load;
            EXPECT_EQ(loaded.image.ImageByte(1, 3), c.firstByte) << "load " << load;
            EXPECT_EQ(loaded.name, c.name);
        }
    }
    fs::create_directory("FOLDER.HEX");
    for (const char* name : {"MISSING.HEX", "FOLDER.HEX"}) {
        const DumpFile dump(name);
        ASSERT_FALSE(dump.Open()) << name;
        EXPECT_EQ(dump.Failure()->status, AccessFailure(name)->status) << name;
        EXPECT_EQ(dump.Failure()->folder, std::string(name) == "FOLDER.HEX") << name;
        LoadedDump loaded;
        EXPECT_EQ(LoadDumpFile(dump, loaded).status, LoadStatus::NotAFile) << name;
    }
}

}  // namespace
}  // namespace telvaran
