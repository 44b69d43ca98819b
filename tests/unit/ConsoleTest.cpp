/*
 * Checks on an in-memory console how text behaves at the screen's edges, where teletype output
 * scrolls and placed text is cut.
 */
#include <gtest/gtest.h>

#include "support/MemoryConsole.h"

namespace telvaran {
namespace {

TEST(Console, TeletypeWriteScrollsRowsOneToTwentyFourAndKeepsTheStatusRow) {
    MemoryConsole console;
    console.writeAt(25, 1, "status");
    console.setCursor(24, 1);
    console.write("last\nnext");
    EXPECT_EQ(console.rowText(23).substr(0, 4), "last");
    EXPECT_EQ(console.rowText(24).substr(0, 4), "next");
    EXPECT_EQ(console.rowText(25).substr(0, 6), "status");
}

TEST(Console, WriteAtCutsTextAtColumnEighty) {
    MemoryConsole console;
    console.writeAt(3, 78, "abcdef");
    // Columns count from 1, so column 78 is index 77 and only three of the six letters fit.
    EXPECT_EQ(console.rowText(3).substr(77), "abc");
    EXPECT_EQ(console.rowText(4).substr(0, 3), "   ");
}

}  // namespace
}  // namespace telvaran
