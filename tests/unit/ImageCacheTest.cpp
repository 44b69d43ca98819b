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
#include "support/Harness.h"
#include "unit/ImageFiles.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteText;

std::string FloatBytes(float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
    return bytes;
}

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

struct ImageCacheTest : ::testing::Test {
    ScratchFolder folder;
    std::string cachePath() const { return (folder / "E2PROM.DAT").string(); }
};

TEST_F(ImageCacheTest, ValuesAreLittleEndianSinglesRowByRow) {
    ConfigImage image;
    image.SetImageByte(1, 1, 1);
    image.SetImageByte(1, 2, 255);
    image.SetImageByte(7, 15, 0x42);
    image.SetImageByte(384, 16, 200);
    image.SetImageByte(385, 1, 9);  // a 385th record is not part of a standard cache
    ASSERT_EQ(WriteImageCache(cachePath(), image), 0);
    const std::string file = ReadFile(cachePath());
    ASSERT_EQ(file.size(), 24576u);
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
        for (int offset = 1; offset <= 16; ++offset) expanded.SetImageByte(row, offset, (row * 7 + offset) & 0xFF);
    }
    ASSERT_EQ(WriteImageCache(cachePath(), expanded), 0);
    EXPECT_EQ(ReadFile(cachePath()).size(), 32768u);

    ConfigImage back;
    back.SetInputFileName("E2PROM.DAT");
    std::vector<int> rows;
    const CacheResult read = ReadImageCache(cachePath(), back, [&](int total, int row) {
        EXPECT_EQ(total, 512);
        rows.push_back(row);
    });
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(rows.size(), 512u);
    EXPECT_EQ(rows.back(), 512);
    EXPECT_TRUE(back.Expanded());
    EXPECT_EQ(back.InputFileName(), "E2PROM.DAT");
    for (int row = 1; row <= 512; ++row) {
        for (int offset = 1; offset <= 16; ++offset) ASSERT_EQ(back.ImageByte(row, offset), (row * 7 + offset) & 0xFF);
    }

    ConfigImage standard;
    standard.SetImageByte(1, 1, 5);
    ASSERT_EQ(WriteImageCache(cachePath(), standard), 0);
    EXPECT_EQ(ReadFile(cachePath()).size(), 24576u);
    // Reading it into an image that held expanded data leaves nothing of that behind.
    ASSERT_TRUE(ReadImageCache(cachePath(), back).ok);
    EXPECT_FALSE(back.Expanded());
    EXPECT_EQ(back.ImageByte(1, 1), 5);
    EXPECT_EQ(back.ImageByte(500, 3), 0);
}

TEST_F(ImageCacheTest, TheFileSizeDecidesTheImageSizeAndShortFilesAreRefused) {
    struct Case {
        size_t bytes;
        bool ok;
        int rowCount;
    };
    for (const Case c : {Case{0, false, 0}, Case{100, false, 0}, Case{24575, false, 0}, Case{24576, true, 384},
                         Case{24600, true, 384}, Case{24601, true, 512}, Case{32768, true, 512}, Case{40000, true, 512}}) {
        SCOPED_TRACE(c.bytes);
        std::string file;
        while (file.size() < c.bytes) file += FloatBytes(3.0f);
        file.resize(c.bytes);
        WriteText(cachePath(), file);
        ConfigImage image;
        image.SetImageByte(1, 1, 77);
        const CacheResult result = ReadImageCache(cachePath(), image);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.tooShort, !c.ok);
        if (!c.ok) {
            EXPECT_EQ(image.ImageByte(1, 1), 77);  // untouched
            continue;
        }
        EXPECT_EQ(image.RowCount(), c.rowCount);
        EXPECT_EQ(image.ImageByte(1, 1), 3);
        EXPECT_EQ(image.ImageByte(384, 16), 3);
        // An expanded cache cut short reads its missing rows as 0.
        if (c.bytes == 24601) {
            EXPECT_EQ(image.ImageByte(385, 6), 3);  // bytes 24576-24599: row 385 offsets 1-6
            EXPECT_EQ(image.ImageByte(385, 7), 0);  // one byte of its four is there
            EXPECT_EQ(image.ImageByte(512, 16), 0);
        }
    }
}

TEST_F(ImageCacheTest, ValuesThatAreNotWholeBytesAreRoundedAndClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, int>> cases{{0.0f, 0},   {1.4f, 1},    {1.5f, 2},     {254.6f, 255},
                                                   {300.0f, 255}, {-5.0f, 0}, {nan, 0},      {inf, 255},
                                                   {-inf, 0},   {-0.0f, 0},   {1e30f, 255}, {127.49f, 127}};
    std::string file;
    for (const auto& [value, byte] : cases) file += FloatBytes(value);
    file.resize(24576, '\0');
    WriteText(cachePath(), file);
    ConfigImage image;
    ASSERT_TRUE(ReadImageCache(cachePath(), image).ok);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(image.ImageByte(1, static_cast<int>(i) + 1), cases[i].second) << "value " << cases[i].first;
    }
}

TEST_F(ImageCacheTest, MissingCachesAndFoldersGiveTheirHostErrorCode) {
    ConfigImage image;
    EXPECT_EQ(ReadImageCache(cachePath(), image).errorCode, errorcode::FileNotFound);
    EXPECT_EQ(ReadImageCache(folder.path.string(), image).errorCode, errorcode::PathFileAccessError);
    EXPECT_EQ(WriteImageCache((folder / "NO/E2PROM.DAT").string(), image), errorcode::FileNotFound);
}

// A failed write must leave the old cache exactly as it was and no temporary behind.
TEST_F(ImageCacheTest, AFailedWriteKeepsTheOldCacheAndRemovesItsTemporary) {
    ConfigImage old;
    old.SetImageByte(1, 1, 42);
    ASSERT_EQ(WriteImageCache(cachePath(), old), 0);
    const std::string before = ReadFile(cachePath());
    ConfigImage fresh;
    fresh.SetRowCount(512);
    fresh.SetImageByte(1, 1, 1);

    // The file size limit stops the write part way, root or not.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int code = WriteImageCache(cachePath(), fresh);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(code, errorcode::DeviceIoError);  // EFBIG has no code of its own
    EXPECT_EQ(ReadFile(cachePath()), before);
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});

    // A cache name taken by a folder: the rename fails and the folder stays.
    fs::create_directory(folder / "BUSY.DAT");
    WriteText(folder / "BUSY.DAT" / "inside", "x");
    EXPECT_EQ(WriteImageCache((folder / "BUSY.DAT").string(), fresh), errorcode::PathFileAccessError);
    EXPECT_TRUE(fs::exists(folder / "BUSY.DAT" / "inside"));
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT", "BUSY.DAT"}), std::vector<std::string>{});
}

// Permissions do not stop the superuser: then the write runs as an ordinary user.
TEST_F(ImageCacheTest, AReadOnlyFolderKeepsTheOldCache) {
    ConfigImage old;
    old.SetImageByte(1, 1, 42);
    ASSERT_EQ(WriteImageCache(cachePath(), old), 0);
    const std::string before = ReadFile(cachePath());
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path, readOnly);
    const bool superuser = ::geteuid() == 0;
    if (superuser && ::seteuid(65534) != 0) {
        fs::permissions(folder.path, fs::perms::owner_all);
        GTEST_SKIP() << "running as root and cannot become an ordinary user to test permissions";
    }
    const int code = WriteImageCache(cachePath(), ConfigImage{});
    if (superuser) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    fs::permissions(folder.path, fs::perms::owner_all);
    EXPECT_EQ(code, errorcode::PermissionDenied);
    EXPECT_EQ(ReadFile(cachePath()), before);
    EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});
}

// The stop is asked before each row, before the file is written and once more before it
// replaces the old one; at any of these the old cache stays and the temporary goes.
TEST_F(ImageCacheTest, AStoppedWriteKeepsTheOldCacheAndRemovesItsTemporary) {
    ConfigImage old;
    old.SetImageByte(1, 1, 42);
    ASSERT_EQ(WriteImageCache(cachePath(), old), 0);
    const std::string before = ReadFile(cachePath());
    ConfigImage fresh;
    fresh.SetRowCount(512);
    fresh.SetImageByte(1, 1, 1);

    constexpr int Asks = 512 + 2;
    for (int stopAt : {1, 200, 512, Asks - 1, Asks}) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        bool temporarySeen = false;
        const int code = WriteImageCache(cachePath(), fresh, {}, [&] {
            temporarySeen = temporarySeen || !Leftovers(folder.path, {"E2PROM.DAT"}).empty();
            return ++asked == stopAt;
        });
        EXPECT_EQ(code, CacheWriteStopped);
        EXPECT_EQ(asked, stopAt) << "it stopped at once";
        EXPECT_TRUE(temporarySeen);
        EXPECT_EQ(ReadFile(cachePath()), before);
        EXPECT_EQ(Leftovers(folder.path, {"E2PROM.DAT"}), std::vector<std::string>{});
    }
    int asked = 0;
    EXPECT_EQ(WriteImageCache(cachePath(), fresh, {}, [&] { return ++asked > Asks; }), 0);
    EXPECT_EQ(asked, Asks);
    EXPECT_EQ(ReadFile(cachePath()).size(), 32768u);
}

TEST(CacheName, IsTheNameBeforeItsFirstDotWithDat) {
    EXPECT_EQ(CacheNameFor("E2PROM.HEX"), "E2PROM.DAT");
    EXPECT_EQ(CacheNameFor("DUMPS/MAY.HEX"), "DUMPS/MAY.DAT");
    EXPECT_EQ(CacheNameFor("A.B.HEX"), "A.DAT");
}

}  // namespace
}  // namespace telvaran
