/*
 * Checks how code page 437 bytes turn into Unicode and into plain ASCII, and how a typed Unicode
 * character finds its byte again. Fixed pairs pin single characters, then loops over the codes
 * check what must hold for the range.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/CursesConsole.h"

namespace telvaran {
namespace {

TEST(CodePage437, DrawingCharactersHaveTheirUnicodeAndAsciiForms) {
    struct Case { uint8_t code; char32_t unicode; char ascii; };
    for (const Case& c : {Case{16, U'\u25BA', '>'}, Case{17, U'\u25C4', '<'}, Case{176, U'\u2591', '#'},
                          Case{178, U'\u2593', '#'}, Case{179, U'\u2502', '|'}, Case{186, U'\u2551', '|'},
                          Case{187, U'\u2557', '+'}, Case{188, U'\u255D', '+'}, Case{196, U'\u2500', '-'},
                          Case{200, U'\u255A', '+'}, Case{201, U'\u2554', '+'}, Case{205, U'\u2550', '='},
                          Case{218, U'\u250C', '+'}, Case{219, U'\u2588', '#'}, Case{'A', U'A', 'A'},
                          Case{130, U'\u00E9', 'e'}, Case{225, U'\u00DF', 'B'}}) {
        EXPECT_EQ(Cp437Unicode(c.code), c.unicode) << int(c.code);
        EXPECT_EQ(Cp437Ascii(c.code), c.ascii) << int(c.code);
    }
}

TEST(CodePage437, EveryCodeHasAPrintableAsciiFormAndADistinctCharacter) {
    // Inserting a character the set already holds returns false in `second`, so a repeat is
    // reported at the later of the two codes.
    std::set<char32_t> seen;
    for (int code = 1; code < 255; ++code) {
        const char ascii = Cp437Ascii(static_cast<uint8_t>(code));
        EXPECT_TRUE(ascii >= 32 && ascii < 127) << code;
        EXPECT_TRUE(seen.insert(Cp437Unicode(static_cast<uint8_t>(code))).second) << code << " repeats a character";
    }
}

TEST(CodePage437, TypedCharactersMapBack) {
    EXPECT_EQ(Cp437FromUnicode(U'a'), 'a');
    EXPECT_EQ(Cp437FromUnicode(U'\u00E9'), 130);
    EXPECT_EQ(Cp437FromUnicode(U'\u00F1'), 164);
    EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), std::nullopt);  // no euro sign in the code page
    // The round trip needs distinct characters: if two codes shared one, only one of them could
    // come back.
    for (int code = 128; code < 255; ++code)
        EXPECT_EQ(Cp437FromUnicode(Cp437Unicode(static_cast<uint8_t>(code))), code) << code;
}

}  // namespace
}  // namespace telvaran
