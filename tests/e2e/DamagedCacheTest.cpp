// Damaged caches in the file-name dialogue, through the whole program: the notice names
// the file and the first value that is no byte, the dialogue asks again, and a good cache
// typed next loads.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/ProgramFixture.h"
#include "support/ImageFiles.h"

namespace telvaran::testing {
namespace {

namespace fs = std::filesystem;

constexpr unsigned Seed = 614;

float FirstValue(const std::string& file) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<unsigned char>(file[i])) << (8 * i);
    return std::bit_cast<float>(bits);
}

struct DamagedCacheTest : ProgramTest {};

TEST_F(DamagedCacheTest, TheNoticeNamesTheFirstBadValueAndAGoodCacheLoadsAfterIt) {
    // 24,576 random bytes: the length of a standard cache, values that are no bytes.
    const std::string junk = RandomBytes(24576, Seed);
    const float junkFirst = FirstValue(junk);
    ASSERT_FALSE(junkFirst >= 0 && junkFirst <= 255 && junkFirst == static_cast<int>(junkFirst)) << "pick another seed";
    char junkValue[32];
    std::snprintf(junkValue, sizeof junkValue, "%g", static_cast<double>(junkFirst));

    struct Case {
        const char* what;
        std::string name;
        std::string contents;
        std::string detail;  // row 16
    };
    ASSERT_EQ(WriteFilledCache("BIG.DAT", 512, 7), 0);
    const std::string expanded = ReadFile("BIG.DAT");
    const Case cases[] = {
        {"random bytes", "JUNK.DAT", junk,
         std::string("row 1, offset 1 holds ") + junkValue + ", not a whole number 0-255."},
        {"an expanded cache cut to 25,000 bytes", "CUT.DAT", expanded.substr(0, 25000),
         "row 391, offset 11 is missing (the file has 25000 of 32768 bytes)."},
    };
    ASSERT_EQ(WriteFilledCache("GOOD.DAT", 384, 42), 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(folder / c.name, c.contents);
        console.snapshots.clear();
        console.pushKeys(c.name + "\r");  // the damaged cache
        console.pushKeys("k");            // the notice's key
        console.pushKeys("GOOD.DAT\r");   // the dialogue again, and a good cache
        console.pushKeys("x");            // the menu
        ASSERT_EQ(Run(), 0);

        // Keys: the name and ENTER, then the notice's key.
        const size_t noticeKey = c.name.size() + 1;
        const Snapshot& notice = ScreenAtKey(noticeKey);
        EXPECT_EQ(notice.row(15), std::string(14, ' ') + "File " + c.name + " is damaged:" +
                                      std::string(80 - 14 - 17 - c.name.size(), ' '));
        EXPECT_TRUE(notice.at(15, 15).attr.blink);
        EXPECT_EQ(notice.row(16).substr(14, c.detail.size()), c.detail);
        EXPECT_EQ(notice.row(17).substr(14, 34), "Load the .HEX dump to rebuild it. ");
        EXPECT_EQ(notice.row(19).substr(14, 14), "Touch Any Key ");
        EXPECT_EQ(notice.row(20), std::string(80, ' '));

        const Snapshot& again = ScreenAtKey(noticeKey + 1);
        EXPECT_EQ(again.row(15).substr(9, 33), "Please enter filename: E2PROM.HEX");

        // The menu shows the good cache, and the damaged file is left as it was.
        const Snapshot& menu = ScreenAtKey(console.snapshots.size() - 1);
        EXPECT_EQ(menu.row(25).substr(0, 29), "[STD]    Input File: GOOD.DAT");
        EXPECT_EQ(app.dump.name, "GOOD.DAT");
        EXPECT_EQ(app.dump.image.ImageByte(384, 16), 42);
        EXPECT_EQ(ReadFile(c.name), c.contents);
    }
}

// Random bytes shorter than a standard cache keep the notice they always had.
TEST_F(DamagedCacheTest, ACacheShorterThanAStandardOneIsStillTooShort) {
    WriteText(folder / "TINY.DAT", RandomBytes(24000, Seed));
    console.pushKeys("TINY.DAT\r");
    console.pushKeys("k");
    console.pushKeys("\x1b");  // ESC on the offered name, which is absent: refused once more
    console.pushKeys("k");
    EXPECT_EQ(Run(), 0);
    const Snapshot& notice = ScreenAtKey(9);
    EXPECT_EQ(notice.row(15).substr(14, 37), "File TINY.DAT is damaged (too short).");
    EXPECT_EQ(notice.row(17).substr(14, 13), "Touch Any Key");
}

}  // namespace
}  // namespace telvaran::testing
