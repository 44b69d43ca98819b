/*
 * Checks the unified diff of two lists of lines and the search for the heading that goes into a
 * hunk's header. The diff tests compare whole hunks as text, together with the counts of removed
 * and added lines. Headings reach the diff through a callback, which is tested here with a
 * recording lambda; HeadingAbove, which finds a heading in the lines above a change, is tested
 * separately on its own.
 */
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
        // A new count for each case keeps the totals of one from reaching the next.
        DiffCount count;
        EXPECT_EQ(UnifiedDiff(c.oldLines, c.newLines, 1, count), c.hunks);
        EXPECT_EQ(count.removed, c.removed);
        EXPECT_EQ(count.added, c.added);
    }
}

// Blanks at a line's end are not part of it: they neither make a change nor show.
TEST(LineDiff, TrailingBlanksNeverMakeAChange) {
    DiffCount count;
    EXPECT_EQ(UnifiedDiff({"a  ", "b", ""}, {"a", "b ", "   "}, 1, count), std::vector<std::string>{});
    // Only blanks at the end are dropped: "a " matches "a" and is shown without its blank, while
    // the leading blank of " y " stays and gives "+ y".
    EXPECT_EQ(UnifiedDiff({"a ", "x  "}, {"a", " y "}, 1, count),
              (std::vector<std::string>{"@@ -1,2 +1,2 @@", " a", "-x", "+ y"}));
    EXPECT_EQ(count.removed + count.added, 2);
}

// The heading is asked for the first change of each hunk: the old line it removes, or
// the new line it adds; an empty answer leaves the header bare.
TEST(LineDiff, EachHunkHeaderCarriesTheHeadingOfItsFirstChange) {
    // Collects the changes from both diffs below: two from the first and one from the second.
    std::vector<HunkStart> asked;
    const HunkHeading heading = [&](const HunkStart& change) -> std::string {
        asked.push_back(change);
        if (change.index == 0) return "";
        return std::string(change.inOld ? "old " : "new ") + std::to_string(change.index);
    };
    DiffCount count;
    EXPECT_EQ(UnifiedDiff({"1", "2", "3", "4", "5", "6", "7"}, {"X", "2", "3", "4", "5", "6", "Y"}, 1, count, heading),
              (std::vector<std::string>{"@@ -1,2 +1,2 @@", "-1", "+X", " 2",  // index 0: no heading
                                        "@@ -6,2 +6,2 @@ old 6", " 6", "-7", "+Y"}));
    // A pure insertion has no old line to name, so the callback gets the new line's index, 3.
    EXPECT_EQ(UnifiedDiff({"a", "b", "c", "d"}, {"a", "b", "c", "n", "d"}, 1, count, heading),
              (std::vector<std::string>{"@@ -3,2 +3,3 @@ new 3", " c", "+n", " d"}));
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[0].inOld);
    EXPECT_FALSE(asked[2].inOld);
}

TEST(LineDiff, TheHeadingIsTheNearestFramedOrShallowerLineAbove) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        size_t first, index;
        std::string heading;
    };
    const std::string tone = "-------------- Courtesy Tone 5 --------------";
    // Indentation decides between candidates. "Segment 2", framed on one side, heads the deeper
    // "Pitch A" line, but "Segment 3" is level with "Hang Time", so the search goes on up to the
    // fully framed tone line.
    const Case cases[] = {
        {"a framed group heading at the items' own indent",
         {"   Speech ENABLED", "   -----------TM274 Information-----------", "   Link 3 ON", "   Link 3 PLUS offset"},
         0, 3, "TM274 Information"},
        {"framed by '=' and indented deeper than the change",
         {"", "  ===== TM-274 Remote Base # 1 Memories =====", " 1. Freq: 146.520 MHz.", "    Mode: SIMPLEX",
          " 2. Freq"},
         0, 4, "TM-274 Remote Base # 1 Memories"},
        {"the shallower line the change belongs to, past deeper lines and blanks",
         {"Pager Location  0", "   Format: DTMF", "", "Pager Location  1", "   Format: CTCSS", "", "      Tone: 12",
          "   Destination: repeater"},
         0, 7, "Pager Location  1"},
        {"a one-sided frame heads what is deeper, without its frame",
         {tone, "Segment 2 --------------", "     Delay =  0 mSec", "     Pitch A =  0 Hz"}, 0, 3, "Segment 2"},
        {"a one-sided frame is no heading at its own depth",
         {tone, "Segment 3 --------------", "     Level = -6 dB", "", "Hang Time =  1.39 sec"}, 0, 4,
         "Courtesy Tone 5"},
        {"a flat list has none", {"User Autodial Loc. #  10..... 555-1234", "User Autodial Loc. #  11....."}, 0, 1, ""},
        {"a rule without text is no heading", {"   ------------", "   ====", "   a"}, 0, 2, ""},
        {"nothing above the first line looked at", {"Heading", "   a", "   b"}, 1, 2, ""},
        {"a change after the last line", {"Pager Location  0", "   Format: DTMF"}, 0, 2, "Pager Location  0"},
    };
    for (const Case& c : cases) {
        // In the last case index equals the number of lines, so there is no line to take; an
        // indented text is used, for which "Pager Location  0" is the shallower line above.
        const std::string changed = c.index < c.lines.size() ? c.lines[c.index] : "   Destination: repeater";
        EXPECT_EQ(HeadingAbove(c.lines, c.first, c.index, changed), c.heading) << c.what;
    }
}

}  // namespace
}  // namespace telvaran
