#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "reports/LineText.h"

namespace telvaran {
namespace {

// Each kind of piece as the reports use it: a field filled to its width but never cut,
// digits zero-filled to theirs, a number text, a character. A line is copied out before
// the next one is built over it.
TEST(LineTextTest, PiecesMakeTheLine) {
    LineText line;
    struct Case {
        std::string made;
        std::string_view expected;
    };
    const Case cases[] = {
        {std::string(line.Of(Padded{"Autopatch", 12, '.'}, ' ', Padded{"123", 5}, "x")), "Autopatch... 123  x"},
        {std::string(line.Of(Padded{"Longer than the field", 6, '.'}, '|')), "Longer than the field|"},
        {std::string(line.Of(Padded{"", 3})), "   "},
        {std::string(line.Of("Meter Face ", Digits{7, 2}, " assigned")), "Meter Face 07 assigned"},
        {std::string(line.Of(Digits{0, 1}, ' ', Digits{0, 3}, ' ', Digits{285, 2}, ' ', Digits{2147483647, 1})),
         "0 000 285 2147483647"},
        {std::string(line.Of(NumberTextChars(12.5f), " sec")), " 12.5 sec"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.made, c.expected);
}

// A line built on in steps, its parts found by the sizes on the way, and cut back.
TEST(LineTextTest, ALineGrowsAndShrinksInPlace) {
    LineText line;
    const size_t labelEnd = line.Of("Label #", NumberTextChars(3.0f), ": ").size();
    line.Add("value", ' ', ' ');
    EXPECT_EQ(line.View(), "Label # 3: value  ");
    EXPECT_EQ(line.View().substr(labelEnd), "value  ");
    line.DropLast(2);
    EXPECT_EQ(line.View(), "Label # 3: value");
    line.DropLast(100);
    EXPECT_EQ(line.Size(), 0u);
    line.Add("again");
    EXPECT_EQ(line.View(), "again");
    line.Clear();
    EXPECT_EQ(line.View(), "");
}

}  // namespace
}  // namespace telvaran
