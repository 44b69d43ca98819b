/*
 * Pins down the cache file format and the promises around reading and replacing it. A cache is a
 * run of four-byte little-endian floats, sixteen to a row, with 384 or 512 rows. The tests build
 * files byte by byte or through the writer, then compare bytes, the image read back and the
 * reported result. A refused read must leave the caller's image as it was. A write goes to a
 * temporary in the same folder and is renamed over the old cache, so the failure tests save the
 * old bytes first, then compare them and look for leftovers.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "image/ConfigImage.h"
#include "image/ImageCache.h"
#include "platform/HostError.h"
#include "platform/TerminationSignal.h"
#include "support/Files.h"
#include "support/OldFiles.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteText;

// Shifting the bit pattern out low byte first gives the same file order on a host of either byte
// order. 1.0 has the bits 3F800000 and becomes 00 00 80 3F.
std::string FloatBytes(float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
    return bytes;
}

// Rows and offsets count from 1. Row 7, offset 15 is value 6 * 16 + 14 = 110, so its four bytes
// start at 440. A position past the end of the file makes substr throw.
std::string ValueAt(const std::string& file, int row, int offset) {
    return file.substr(((row - 1) * 16 + (offset - 1)) * 4, 4);
}

// Files left in the folder besides the named ones: a temporary that outlived its write.
std::vector<std::string> Leftovers(const fs::path& folder, const std::vector<std::string>& expected) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
    }
    return others;
}

// GoogleTest builds a new fixture for each test, so no test sees the cache files of another.
struct ImageCacheTest : ::testing::Test {
    ScratchFolder folder;
    std::string CachePath() const { return (folder / "E2PROM.DAT").string(); }
    // A cache already in place, as an earlier load left it; returns its bytes.
    std::string WriteOldCache() const {
        ConfigImage old;
        old.SetImageByte(1, 1, 42);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in
        // void functions.
        EXPECT_EQ(WriteImageCache(CachePath(), old), 0);
        return ReadFile(CachePath());
    }
    // A different, expanded image to write over it.
    static ConfigImage FreshImage() {
        ConfigImage fresh;
        // 512 rows make 32768 bytes against the old cache's 24576, so the two differ in length as
        // well as in their first value.
        fresh.SetRowCount(512);
        fresh.SetImageByte(1, 1, 1);
        return fresh;
    }
};

TEST_F(ImageCacheTest, ValuesAreLittleEndianSinglesRowByRow) {
    ConfigImage image;
    image.SetImageByte(1, 1, 1);
    image.SetImageByte(1, 2, 255);
    image.SetImageByte(7, 15, 0x42);
    image.SetImageByte(384, 16, 200);
    image.SetImageByte(385, 1, 9);  // a 385th record is not part of a standard cache
    ASSERT_EQ(WriteImageCache(CachePath(), image), 0);
    const std::string file = ReadFile(CachePath());
    // 384 rows * 16 values * 4 bytes; row 385 would have made the file longer.
    ASSERT_EQ(file.size(), 24576u);
    // The length is passed because the bytes begin with zeros, where a plain C string would end.
    EXPECT_EQ(ValueAt(file, 1, 1), std::string("\x00\x00\x80\x3F", 4));
    EXPECT_EQ(ValueAt(file, 1, 2), std::string("\x00\x00\x7F\x43", 4));
    EXPECT_EQ(ValueAt(file, 7, 15), FloatBytes(66.0f));
    EXPECT_EQ(ValueAt(file, 384, 16), FloatBytes(200.0f));
    EXPECT_EQ(ValueAt(file, 1, 3), FloatBytes(0.0f));
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});
}

TEST_F(ImageCacheTest, ExpandedImagesRoundTripAndAStandardCacheReplacesALongerOne) {
    ConfigImage expanded;
    expanded.SetRowCount(512);
    for (int row = 1; row <= 512; ++row) {
        // Each row continues the pattern of the one before shifted by seven, so a value that lands
        // one row or one offset away does not match. Row 1 starts at 8, and row 512 ends at 3600 &
        // 0xFF = 16.
        for (int offset = 1; offset <= 16; ++offset)
            expanded.SetImageByte(row, offset, (row * 7 + offset) & 0xFF);
    }
    ASSERT_EQ(WriteImageCache(CachePath(), expanded), 0);
    EXPECT_EQ(ReadFile(CachePath()).size(), 32768u);

    ConfigImage back;
    std::vector<int> rows;
    // The progress function gets the row total and the row just reached, once for each row, ending
    // with the last.
    const CacheResult read = ReadImageCache(CachePath(), back, [&](int total, int row) {
        EXPECT_EQ(total, 512);
        rows.push_back(row);
    });
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(rows.size(), 512u);
    EXPECT_EQ(rows.back(), 512);
    EXPECT_TRUE(back.Expanded());
    for (int row = 1; row <= 512; ++row) {
        for (int offset = 1; offset <= 16; ++offset)
            ASSERT_EQ(back.ImageByte(row, offset), (row * 7 + offset) & 0xFF);
    }

    ConfigImage standard;
    standard.SetImageByte(1, 1, 5);
    ASSERT_EQ(WriteImageCache(CachePath(), standard), 0);
    EXPECT_EQ(ReadFile(CachePath()).size(), 24576u);
    // Reading it into an image that held expanded data leaves nothing of that behind.
    ASSERT_TRUE(ReadImageCache(CachePath(), back).ok);
    EXPECT_FALSE(back.Expanded());
    EXPECT_EQ(back.ImageByte(1, 1), 5);
    // Row 500, offset 3 held (3500 + 3) & 0xFF = 175 from the expanded cache. It must read as 0
    // now that the image has 384 rows again.
    EXPECT_EQ(back.ImageByte(500, 3), 0);
}

TEST_F(ImageCacheTest, TheFileSizeDecidesTheImageSizeAndShortFilesAreRefused) {
    struct Case {
        size_t bytes;
        bool tooShort;
        int rowCount;
        int missingRow, missingOffset;  // 0: every value of its rows is there
    };
    // Up to 24 bytes after the standard 24576 are ignored; from 24601 on the file counts as an
    // expanded cache and must hold all 512 rows. With 25000 bytes there are 6250 whole values, so
    // the first missing one has index 6250 = 390 * 16 + 10, which is row 391, offset 11. Bytes
    // after 32768 are ignored too.
    for (const Case c : {Case{0, true, 0, 0, 0}, Case{100, true, 0, 0, 0}, Case{24575, true, 0, 0, 0},
                         Case{24576, false, 384, 0, 0}, Case{24600, false, 384, 0, 0},
                         // An expanded cache cut short: bytes 24576-24599 are row 385 offsets 1-6,
                         // and one byte of offset 7's four is there.
                         Case{24601, false, 512, 385, 7}, Case{25000, false, 512, 391, 11},
                         Case{32767, false, 512, 512, 16}, Case{32768, false, 512, 0, 0},
                         Case{40000, false, 512, 0, 0}}) {
        SCOPED_TRACE(c.bytes);
        std::string file;
        while (file.size() < c.bytes) file += FloatBytes(3.0f);
        // The loop adds four bytes at a time and can overshoot: for 24601 it stops at 24604, and
        // this cuts the last value down to one byte.
        file.resize(c.bytes);
        WriteText(CachePath(), file);
        ConfigImage image;
        // The files hold only 3s, so 77 shows whether a refused read touched the image.
        image.SetImageByte(1, 1, 77);
        const CacheResult result = ReadImageCache(CachePath(), image);
        const bool good = !c.tooShort && c.missingRow == 0;
        EXPECT_EQ(result.ok, good);
        EXPECT_EQ(result.tooShort, c.tooShort);
        // A short or damaged file was still opened and read, so it is reported through tooShort or
        // damage and not as a host error.
        EXPECT_EQ(result.errorCode, 0);
        EXPECT_EQ(result.size, static_cast<long>(c.bytes));
        // The row count follows from the size alone and is given even when the read is refused:
        // 512 for a cut expanded cache, 0 for one that is too short.
        EXPECT_EQ(result.rows, c.rowCount);
        ASSERT_EQ(result.damage.has_value(), c.missingRow != 0);
        if (!good) {
            EXPECT_EQ(image.ImageByte(1, 1), 77);  // untouched
            if (result.damage) {
                EXPECT_TRUE(result.damage->missing);
                EXPECT_EQ(result.damage->row, c.missingRow);
                EXPECT_EQ(result.damage->offset, c.missingOffset);
            }
            continue;
        }
        EXPECT_EQ(image.RowCount(), c.rowCount);
        EXPECT_EQ(image.ImageByte(1, 1), 3);
        EXPECT_EQ(image.ImageByte(c.rowCount, 16), 3);
    }
}

TEST_F(ImageCacheTest, AValueThatIsNotAWholeNumberFrom0To255IsRefusedWhereItLies) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int row, offset;
        std::string text;
    };
    // The values sit where a careless conversion would accept them: 254.6 rounds to 255 and the
    // smallest denormal to 0. NaN, the infinities and 1e30 have no defined conversion to int at
    // all, so the range has to be tested on the float.
    const std::vector<Case> cases{
        {1.5f, 1, 1, "row 1, offset 1 holds 1.5, not a whole number 0-255"},
        {254.6f, 1, 16, "row 1, offset 16 holds 254.6, not a whole number 0-255"},
        {256.0f, 2, 1, "row 2, offset 1 holds 256, not a whole number 0-255"},
        {-1.0f, 7, 15, "row 7, offset 15 holds -1, not a whole number 0-255"},
        {nan, 200, 3, "row 200, offset 3 holds nan, not a whole number 0-255"},
        {inf, 384, 16, "row 384, offset 16 holds inf, not a whole number 0-255"},
        {-inf, 100, 1, "row 100, offset 1 holds -inf, not a whole number 0-255"},
        {1e30f, 9, 9, "row 9, offset 9 holds 1e+30, not a whole number 0-255"},
        {std::numeric_limits<float>::denorm_min(), 3, 4, "row 3, offset 4 holds 1.4013e-45, not a whole number 0-255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file;
        // Every other value is valid and the file has the exact standard size, so the planted
        // values alone can cause the refusal.
        for (int value = 0; value < 384 * 16; ++value) file += FloatBytes(static_cast<float>(value % 256));
        const size_t at = static_cast<size_t>((c.row - 1) * 16 + (c.offset - 1)) * 4;
        file.replace(at, 4, FloatBytes(c.value));
        // A second bad value further on: the first is the one named.
        if (at + 4 < file.size()) file.replace(file.size() - 4, 4, FloatBytes(0.5f));
        WriteText(CachePath(), file);

        ConfigImage image;
        image.SetImageByte(1, 1, 77);
        const CacheResult read = ReadImageCache(CachePath(), image);
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.tooShort);
        EXPECT_EQ(image.ImageByte(1, 1), 77);  // untouched
        ASSERT_TRUE(read.damage.has_value());
        EXPECT_FALSE(read.damage->missing);
        EXPECT_EQ(read.damage->row, c.row);
        EXPECT_EQ(read.damage->offset, c.offset);
        // Compared as bits because NaN is not equal to itself.
        EXPECT_EQ(std::bit_cast<uint32_t>(read.damage->value), std::bit_cast<uint32_t>(c.value));
        EXPECT_EQ(CacheDamageText(*read.damage, read.size, read.rows), c.text);

        // The check without an image must find the same place and give the same text as the full
        // read.
        const CacheResult check = CheckImageCache(CachePath());
        ASSERT_TRUE(check.damage.has_value());
        EXPECT_EQ(CacheDamageText(*check.damage, check.size, check.rows), c.text);
    }
}

TEST_F(ImageCacheTest, WholeNumbersFrom0To255AndNegativeZeroReadAsTheirBytes) {
    // Negative zero has its sign bit set, so its bytes are not all zero, yet it equals 0 and must
    // be accepted.
    const std::vector<std::pair<float, int>> cases{{0.0f, 0}, {-0.0f, 0}, {1.0f, 1}, {127.0f, 127}, {255.0f, 255}};
    std::string file;
    for (const auto& [value, byte] : cases) file += FloatBytes(value);
    while (file.size() < 24576) file += FloatBytes(0.0f);
    WriteText(CachePath(), file);
    ConfigImage image;
    ASSERT_TRUE(ReadImageCache(CachePath(), image).ok);
    ASSERT_TRUE(CheckImageCache(CachePath()).ok);
    for (size_t i = 0; i < cases.size(); ++i) {
        // A memory address counts from 0 across the rows, so addresses 0 to 4 are row 1, offsets 1
        // to 5.
        EXPECT_EQ(image.ImageByte(MemoryAddress{static_cast<int>(i)}), cases[i].second) << "value " << cases[i].first;
    }
}

TEST_F(ImageCacheTest, MissingCachesAndFoldersGiveTheirHostErrorCode) {
    ConfigImage image;
    EXPECT_EQ(ReadImageCache(CachePath(), image).errorCode, errorcode::FileNotFound);
    // A folder exists but cannot be read as a file, which gives a different code from a missing
    // path.
    EXPECT_EQ(ReadImageCache(folder.path.string(), image).errorCode, errorcode::PathFileAccessError);
    EXPECT_EQ(WriteImageCache((folder / "NO/E2PROM.DAT").string(), image), errorcode::FileNotFound);
}

// A failed write must leave the old cache exactly as it was and no temporary behind.
TEST_F(ImageCacheTest, AFailedWriteKeepsTheOldCacheAndRemovesItsTemporary) {
    const std::string before = WriteOldCache();
    const ConfigImage fresh = FreshImage();

    // The file size limit stops the write part way, root or not.
    int code = 0;
    {
        // The guard lives only in this block: the later write onto BUSY.DAT has to get past 1000
        // bytes to reach its rename.
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.applied);
        code = WriteImageCache(CachePath(), fresh);
    }

    EXPECT_EQ(code, errorcode::DeviceIoError);  // EFBIG has no code of its own
    EXPECT_EQ(ReadFile(CachePath()), before);
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});

    // A cache name taken by a folder: the rename fails and the folder stays.
    fs::create_directory(folder / "BUSY.DAT");
    WriteText(folder / "BUSY.DAT" / "inside", "x");
    EXPECT_EQ(WriteImageCache((folder / "BUSY.DAT").string(), fresh), errorcode::PathFileAccessError);
    EXPECT_TRUE(fs::exists(folder / "BUSY.DAT" / "inside"));
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT", "BUSY.DAT"}), std::vector<std::string>{});
}

// A replaced cache is the old file in all but its bytes: mode, owner, group and links.
TEST_F(ImageCacheTest, AReplacedCacheKeepsItsModeOwnerAndLinks) {
    const std::string before = WriteOldCache();
    const ConfigImage fresh = FreshImage();
    // The same image written to a new name supplies the bytes that each replaced file is expected
    // to hold.
    ASSERT_EQ(WriteImageCache((folder / "FRESH.DAT").string(), fresh), 0);
    const std::string after = ReadFile(folder / "FRESH.DAT");
    testing::ExpectEveryOldFileKeptAsItWas(folder.path, "E2PROM.DAT", before, after,
                                           [&](const std::string& path) { return WriteImageCache(path, fresh); });
}

// Permissions do not stop the superuser: then the write runs as an ordinary user.
TEST_F(ImageCacheTest, AReadOnlyFolderKeepsTheOldCache) {
    const std::string before = WriteOldCache();
    // Others keep read and execute, so the ordinary user can still enter the folder; what is
    // refused is creating the temporary in it.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path, readOnly);
    const bool superuser = ::geteuid() == 0;
    // Only the effective user changes, which is why root can be taken back after the write.
    if (superuser && ::seteuid(65534) != 0) {
        fs::permissions(folder.path, fs::perms::owner_all);
        GTEST_SKIP() << "running as root and cannot become an ordinary user to test permissions";
    }
    const int code = WriteImageCache(CachePath(), ConfigImage{});
    if (superuser) {
        // Without root again the folder's mode could not be restored, and the tests that follow
        // would run as the ordinary user.
        ASSERT_EQ(::seteuid(0), 0);
    }
    fs::permissions(folder.path, fs::perms::owner_all);
    EXPECT_EQ(code, errorcode::PermissionDenied);
    EXPECT_EQ(ReadFile(CachePath()), before);
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});
}

// The stop is asked before each row, before the file is written and once more before it
// replaces the old one; at any of these the old cache stays and the temporary goes.
TEST_F(ImageCacheTest, AStoppedWriteKeepsTheOldCacheAndRemovesItsTemporary) {
    const std::string before = WriteOldCache();
    const ConfigImage fresh = FreshImage();

    constexpr int Asks = 512 + 2;
    // The first row, one in the middle, the last row, then ask 513 before the file is written and
    // ask 514 before the rename.
    for (int stopAt : {1, 200, 512, Asks - 1, Asks}) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        bool temporarySeen = false;
        const int code = WriteImageCache(CachePath(), fresh, {}, [&] {
            // Seen even when the first ask stops the write, so the temporary has to exist before
            // any row goes out. Without this check, an empty leftover list could just mean that
            // none was made.
            temporarySeen = temporarySeen || !testing::FilesBeingWritten(folder.path, ".telvaran-cache-").empty();
            return ++asked == stopAt;
        });
        EXPECT_EQ(code, CacheWriteStopped);
        EXPECT_EQ(asked, stopAt) << "it stopped at once";
        EXPECT_TRUE(temporarySeen);
        EXPECT_EQ(ReadFile(CachePath()), before);
        EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});
    }
    // The control run: 514 asks never exceed Asks, so the write finishes. The exact count shows
    // that the stops above fell on the steps they are meant for.
    int asked = 0;
    EXPECT_EQ(WriteImageCache(CachePath(), fresh, {}, [&] { return ++asked > Asks; }), 0);
    EXPECT_EQ(asked, Asks);
    EXPECT_EQ(ReadFile(CachePath()).size(), 32768u);
}

// A termination signal that arrives while the rows go out stops the write like the stop
// function would, even one that does not look at signals: the old cache stays.
TEST_F(ImageCacheTest, ATerminationSignalDuringTheWriteIsAStop) {
    const std::string before = WriteOldCache();
    const ConfigImage fresh = FreshImage();
    int code = 0;
    {
        const TerminationSignalScope signals;
        int asked = 0;
        constexpr int LastRowAsk = 512;
        code = WriteImageCache(CachePath(), fresh, {}, [&] {
            // Noted at the last row's ask, with two asks still to come. The function itself
            // returns false throughout, so the signal alone has to stop the write.
            if (++asked == LastRowAsk) NoteTerminationSignal(SIGTERM);
            return false;
        });
    }
    EXPECT_EQ(code, CacheWriteStopped);
    EXPECT_EQ(ReadFile(CachePath()), before);
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});
}

TEST(CacheName, IsTheNameBeforeItsFirstDotWithDat) {
    EXPECT_EQ(CacheNameFor("E2PROM.HEX"), "E2PROM.DAT");
    // The folder part is kept; only the name after it is cut at the dot.
    EXPECT_EQ(CacheNameFor("DUMPS/MAY.HEX"), "DUMPS/MAY.DAT");
    EXPECT_EQ(CacheNameFor("A.B.HEX"), "A.DAT");
}

}  // namespace
}  // namespace telvaran
