#include <gtest/gtest.h>

#include "cli/LineDiff.h"

namespace telvaran {
namespace {

TEST(LineDiff, ChangesComeWithOneLineOfContextAndAreCounted) {
    struct Case {
        std::vector<std::string> oldLines, newLines;
        std::vector<std::string> hunks;
        int removed, added;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, {}, 0, 0},
        {{"a", "b", "c", "d", "e"}, {"a", "b", "X", "d", "e"}, {"@@ -2,3 +2,3 @@", " b", "-c", "+X", " d"}, 1, 1},
        {{"a"}, {"b"}, {"@@ -1,1 +1,1 @@", "-a", "+b"}, 1, 1},
        {{}, {"a", "b"}, {"@@ -0,0 +1,2 @@", "+a", "+b"}, 0, 2},
        // Two changes far apart make two hunks; near ones share one.
        {{"1", "2", "3", "4", "5", "6", "7"}, {"X", "2", "3", "4", "5", "6", "Y"},
         {"@@ -1,2 +1,2 @@", "-1", "+X", " 2", "@@ -6,2 +6,2 @@", " 6", "-7", "+Y"}, 2, 2},
        {{"1", "2", "3", "4"}, {"X", "2", "Y", "4"}, {"@@ -1,4 +1,4 @@", "-1", "+X", " 2", "-3", "+Y", " 4"}, 2, 2},
    };
    for (const Case& c : cases) {
        DiffCount count;
        EXPECT_EQ(UnifiedDiff(c.oldLines, c.newLines, 1, count), c.hunks);
        EXPECT_EQ(count.removed, c.removed);
        EXPECT_EQ(count.added, c.added);
    }
}

}  // namespace
}  // namespace telvaran
