// The file rules of a dump's name and the one load both the dialogue and the command line
// make, in a scratch folder that the test enters and leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "image/ConfigImage.h"
#include "image/DumpFiles.h"
#include "image/ImageCache.h"
#include "unit/ImageFiles.h"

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
        ConfigImage image;
        image.SetRowCount(rows);
        for (int row = 1; row <= rows; ++row)
            for (int offset = 1; offset <= 16; ++offset) image.SetImageByte(row, offset, value);
        ASSERT_EQ(WriteImageCache(name, image), 0);
    }
};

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
        ConfigImage image;
        image.SetImageByte(1, 1, 99);
        image.SetInputFileName("BEFORE");
        const LoadResult result = LoadDumpFile(c.name, image);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.failingLine, c.failingLine);
        EXPECT_EQ(result.folder, c.folder);
        if (c.status == LoadStatus::Loaded) {
            EXPECT_EQ(image.InputFileName(), c.name);
            EXPECT_TRUE(image.Expanded());
            EXPECT_NE(image.ImageByte(1, 1), 99);
        } else {
            EXPECT_EQ(image.InputFileName(), "BEFORE");
            EXPECT_EQ(image.ImageByte(1, 1), 99);
        }
    }

    ConfigImage image;
    const LoadResult junk = LoadDumpFile("JUNK.DAT", image);
    EXPECT_EQ(junk.damage.row, 1);
    EXPECT_EQ(junk.damage.offset, 1);
    EXPECT_EQ(junk.cacheSize, 24576);
    EXPECT_EQ(junk.cacheRows, 384);
    // A stop ends the conversion; the progress is the reader's, line by line.
    int steps = 0;
    EXPECT_EQ(LoadDumpFile("GOOD.HEX", image, {}, [] { return true; }).status,
              LoadStatus::Interrupted);
    EXPECT_EQ(LoadDumpFile("GOOD.HEX", image, [&](int total, int) { steps = total; }).status, LoadStatus::Loaded);
    EXPECT_EQ(steps, 401);
}

}  // namespace
}  // namespace telvaran
