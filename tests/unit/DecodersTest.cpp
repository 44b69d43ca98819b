/*
 * Checks the small decoders that turn numbers into bit, hex and fixed-width text and back, and the
 * rounding to a power of ten. Each test calls a function directly with literal inputs, and no
 * state passes between tests. Besides ordinary values they pin down odd input: numbers wider than
 * a byte or word, digits outside the alphabet, empty text and negative halves.
 */
#include <gtest/gtest.h>

#include <string>

#include "tables/Decoders.h"

namespace telvaran {
namespace {

TEST(ByteBits, GivesTheEightBitsAndTheAskedBitsCharacter) {
    struct Case {
        int value;
        int bit;
        const char* bits;
        const char* bitChar;
    };
    // Bit 0 is the rightmost character. For 165, "10100101", bit 6 is the second character from
    // the left, "0", and bit 7 the first, "1".
    const Case cases[] = {
        {0, 0, "00000000", "0"},   {165, 0, "10100101", "1"}, {165, 6, "10100101", "0"},
        {165, 7, "10100101", "1"}, {255, 3, "11111111", "1"}, {10, 1, "00001010", "1"},
        {10, 0, "00001010", "0"},  {128, 7, "10000000", "1"}, {1, 0, "00000001", "1"},
    };
    for (const Case& c : cases) {
        BitsResult result = ByteBits(c.value, c.bit);
        EXPECT_EQ(result.bits, c.bits) << c.value;
        EXPECT_EQ(result.bitChar, c.bitChar) << c.value << " bit " << c.bit;
    }
}

TEST(ByteBits, ValuesAboveAByteShowThroughTheirFirstAndLastHexDigit) {
    EXPECT_EQ(ByteBits(300, 0).bits, "00011100");  // 12C
    // The digits between the first and the last are dropped: 1F0A gives 1 and A, so 0001 and 1010.
    EXPECT_EQ(ByteBits(0x1F0A, 0).bits, "00011010");
    EXPECT_EQ(ByteBits(-1, 0).bits, "11111111");   // its 32-bit pattern FFFFFFFF
}

TEST(ByteBits, BitNumbersOutsideZeroToSevenUseTheComputedPlaceOrNone) {
    // Place |bit - 7| + 1: bit 8 is character 2, bit 14 character 8, bit 15 and -1 nothing.
    EXPECT_EQ(ByteBits(0x40, 8).bitChar, "1");
    EXPECT_EQ(ByteBits(0x01, 14).bitChar, "1");
    EXPECT_EQ(ByteBits(0x00, 14).bitChar, "0");
    EXPECT_EQ(ByteBits(255, 15).bitChar, "");
    EXPECT_EQ(ByteBits(255, -1).bitChar, "");
    // The smallest int, where computing bit - 7 in plain int arithmetic would overflow.
    EXPECT_EQ(ByteBits(255, -2147483647 - 1).bitChar, "");
}

TEST(BitChar, IsByteBitsCharacterForEveryByteAndBit) {
    // Ties the two functions together over all 2048 pairs, so a change to one alone shows up here.
    for (int value = 0; value <= 255; ++value)
        for (int bit = 0; bit <= 7; ++bit)
            ASSERT_EQ(std::string(1, BitChar(static_cast<uint8_t>(value), bit)), ByteBits(value, bit).bitChar)
                << value << " bit " << bit;
}

TEST(BinaryStringValue, ReadsTheLastSixteenCharactersAsBits) {
    EXPECT_EQ(BinaryStringValue("101"), 5);
    EXPECT_EQ(BinaryStringValue(""), 0);
    EXPECT_EQ(BinaryStringValue("1000000000000000"), 0x8000);
    EXPECT_EQ(BinaryStringValue("1111111111111111"), 0xFFFF);
    // The pattern is 0x8001, or 32769; as a signed 16-bit number that is 32769 - 65536 = -32767.
    EXPECT_EQ(static_cast<int16_t>(BinaryStringValue("1000000000000001")), -32767);
    // Only the last 16 count; anything but "1" is a zero bit.
    EXPECT_EQ(BinaryStringValue("11" "0000000000000011"), 3);
    // The "x" and the trailing blank still hold their places, so this reads as 1010.
    EXPECT_EQ(BinaryStringValue("1x1 "), 10);
}

TEST(HexPairValue, ReadsTwoDigitsByTheCharacterCodeRule) {
    EXPECT_EQ(HexPairValue("1F"), 31);
    EXPECT_EQ(HexPairValue("FF"), 255);
    EXPECT_EQ(HexPairValue("00"), 0);
    EXPECT_EQ(HexPairValue("A0"), 160);
    // No checks: lower case "a" is code 97 - 55 = 42.
    EXPECT_EQ(HexPairValue("0a"), 42);
    // "G" is code 71 - 55 = 16, so two characters can give more than 255, here 257.
    EXPECT_EQ(HexPairValue("G1"), 16 * 16 + 1);
    // A short text reads as if "0"-filled on the left.
    EXPECT_EQ(HexPairValue("7"), 7);
    EXPECT_EQ(HexPairValue(""), 0);
}

// Every address shown on a screen, a page or a form goes through it: four digits, upper
// case, zero-filled, the low sixteen bits of whatever is given.
TEST(HexWord, IsTheLowSixteenBitsAsFourUpperCaseDigits) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0000"}, {0x0374, "0374"}, {0xABCD, "ABCD"}, {0xFFFF, "FFFF"},
                 {0x12345, "2345"}, {-1, "FFFF"}, {-0x10000, "0000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HexWord(c.value).View(), c.text) << c.value;
        EXPECT_EQ(HexWord(c.value).Text(), c.text) << c.value;
    }
    // Evaluated by the compiler, so HexWord and View must stay constexpr or the build fails.
    static_assert(HexWord(0x0C0F).View() == "0C0F");
}

TEST(RoundToDigits, RoundsToMultiplesOfTheTenPowerWithHalvesGoingUp) {
    EXPECT_DOUBLE_EQ(RoundToDigits(1234.56, 1), 1230);
    EXPECT_DOUBLE_EQ(RoundToDigits(1235, 1), 1240);
    // A half goes towards positive infinity, not away from zero: -2.5 gives -2 while 2.5 gives 3.
    EXPECT_DOUBLE_EQ(RoundToDigits(-2.5, 0), -2);
    EXPECT_DOUBLE_EQ(RoundToDigits(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(RoundToDigits(-2.6, 0), -3);
    // Negative digits round decimals, and the result must equal the literal's double exactly,
    // without the tolerance of EXPECT_DOUBLE_EQ.
    EXPECT_EQ(RoundToDigits(1.2345, -2), 1.23);
    EXPECT_EQ(RoundToDigits(0.125, -2), 0.13);
    EXPECT_EQ(RoundToDigits(-0.125, -2), -0.12);
}

TEST(TrimRight, RemovesOnlyTrailingBlanks) {
    EXPECT_EQ(TrimRight("  AB  "), "  AB");
    EXPECT_EQ(TrimRight("    "), "");
    EXPECT_EQ(TrimRight(""), "");
    EXPECT_EQ(TrimRight("A B"), "A B");
}

TEST(FixedWidth, BlankFillsAndCuts) {
    EXPECT_EQ(FixedWidth("AB", 4), "AB  ");
    // The cut is made at the right end, and the leading blank counts towards the width.
    EXPECT_EQ(FixedWidth(" invalid", 6), " inval");
    EXPECT_EQ(FixedWidth("", 2), "  ");
}

}  // namespace
}  // namespace telvaran
