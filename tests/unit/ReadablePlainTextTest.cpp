/*
 * Holds WriteReadablePlainText to the same text as a second route, which splits the text by title
 * with LinesByTitle and then joins it again through Readable and testing::ReadableText. The table
 * checks both routes against written-out strings, so they cannot drift together unnoticed. The
 * random test has no such strings and only compares the routes with each other.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/PlainListing.h"
#include "platform/Channel.h"
#include "support/PlainLines.h"

namespace telvaran {
namespace {

// What --plain writes of the text, as a string.
std::string ReadablePlainText(std::string_view text, const std::vector<TitleStart>& starts) {
    StringChannel written(ChannelKind::File);
    WriteReadablePlainText(text, starts, written);
    return written.text();
}

// The composition --diff still uses, line by line.
std::string Composed(const std::string& text, const std::vector<TitleStart>& starts) {
    return testing::ReadableText(Readable(LinesByTitle(text, starts)));
}

TEST(ReadablePlainText, WritesWhatTheLineByLineCompositionWrites) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TitleStart> starts;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"nothing", "", {}, ""},
        {"nothing under a title", "", {{0, "A"}}, ""},
        {"nothing under two titles", "", {{0, "A"}, {0, "B"}}, "=== A\n=== B\n"},
        {"no starts", "one  \ntwo\n", {}, "one\ntwo\n"},
        {"a lone title stays bare", "one \n  two  \n", {{0, "A"}}, "one\n  two\n"},
        {"a lone title starting late takes the lines before", "x\ny\n", {{1, "A"}}, "x\ny\n"},
        {"several titles", "a1\na2 \nb1\nc1\n", {{0, "A"}, {2, "B"}, {3, "C"}},
         "=== A\na1\na2\n=== B\nb1\n=== C\nc1\n"},
        {"lines before the first start join it", "x\na\nb\n", {{1, "A"}, {2, "B"}}, "=== A\nx\na\n=== B\nb\n"},
        {"an empty section", "a\nc\n", {{0, "A"}, {1, "B"}, {1, "C"}}, "=== A\na\n=== B\n=== C\nc\n"},
        {"starts past the end", "a\nb\n", {{0, "A"}, {5, "B"}, {9, "C"}}, "=== A\na\nb\n=== B\n=== C\n"},
        {"a last line without a line break", "a\nb  ", {{0, "A"}, {1, "B"}}, "=== A\na\n=== B\nb\n"},
        {"lines of only blanks", "   \n\n \nx \n", {}, "\n\n\nx\n"},
        {"tabs and inner blanks stay", "a \tb\t \n", {}, "a \tb\t\n"},
        {"an empty title", "a\nb\n", {{0, ""}, {1, "B"}}, "=== \na\n=== B\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Composed(c.text, c.starts), c.expected);
        EXPECT_EQ(ReadablePlainText(c.text, c.starts), c.expected);
    }
}

TEST(ReadablePlainText, AgreesWithTheCompositionOnRandomTexts) {
    // The fixed seed gives the same texts on each run, so the round number in a failure is enough
    // to find its input again.
    std::mt19937 random(1613);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Two picks in five are a blank or a line break, which makes trailing blanks and empty
        // lines frequent in texts of at most 39 characters.
        for (int length = static_cast<int>(random() % 40); length > 0; --length)
            text += " \nab\t"[random() % 5 < 2 ? random() % 2 : 2 + random() % 3];
        std::vector<TitleStart> starts;
        int line = 0;
        // A step of 0 puts two titles on one line; steps of up to 3 can run past a short text's
        // end.
        for (int count = static_cast<int>(random() % 5); count > 0; --count) {
            line += static_cast<int>(random() % 4);  // in order, as the writer notes them
            starts.push_back({line, std::string(random() % 3, 'T')});
        }
        SCOPED_TRACE(::testing::Message() << "round " << round << ", text \"" << text << "\"");
        ASSERT_EQ(ReadablePlainText(text, starts), Composed(text, starts));
    }
}

}  // namespace
}  // namespace telvaran
