/*
 * Checks the fixed lookup tables against values written out or computed here, so that a slip in a
 * table row shows up as a mismatch. The message catalogue is compared entry by entry with the
 * separate address list above its tests, while the hexadecimal and bit tables are rebuilt from the
 * numbers they stand for. The name and tone tables are sampled at chosen entries and then swept
 * for rules such as no empty text or no repeated code. The tests share no changing state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {
namespace {

// The first address of each catalogue message as the memory map lists it, kept
// apart from the table so that a typo in a row or offset shows up as a mismatch.
const std::array<int, 246> ListedFirstAddress{
    0x006E, 0x0BC4, 0x0BD6, 0x0060, 0x0084, 0x0092, 0x00AC, 0x00C6,
    0x0BF6, 0x0C10, 0x0C2A, 0x0C44, 0x00E0, 0x076B, 0x0DAF, 0x0D34,
    0x0D38, 0x0CA6, 0x0CB0, 0x0DB5, 0x0232, 0x0D24, 0x07B8, 0x012A,
    0x0130, 0x0767, 0x0112, 0x0118, 0x011E, 0x0124, 0x0C5E, 0x0C66,
    0x0C6E, 0x0C76, 0x0C7E, 0x0C86, 0x0C8E, 0x0C96, 0x0C9E, 0x0146,
    0x014C, 0x0152, 0x0158, 0x015E, 0x0164, 0x016A, 0x0170, 0x0176,
    0x017C, 0x0182, 0x0188, 0x018E, 0x0194, 0x019A, 0x01A0, 0x03F8,
    0x0378, 0x0238, 0x023E, 0x0D66, 0x0D6A, 0x01A6, 0x01AC, 0x16BA,
    0x16C0, 0x16C6, 0x16CC, 0x16D2, 0x16D8, 0x16DE, 0x16E4, 0x16EA,
    0x16F0, 0x16F6, 0x16FC, 0x1702, 0x1708, 0x078A, 0x0790, 0x079A,
    0x07A4, 0x0828, 0x083A, 0x084C, 0x085E, 0x0870, 0x0882, 0x01B2,
    0x1710, 0x1728, 0x1740, 0x1758, 0x1770, 0x0D3C, 0x0D47, 0x0D52,
    0x0D59, 0x01C4, 0x01C8, 0x01CC, 0x01D0, 0x01D4, 0x01D8, 0x01DC,
    0x01E0, 0x0D10, 0x0D14, 0x0D18, 0x0D1C, 0x0D20, 0x0CD6, 0x0CD0,
    0x07AE, 0x0140, 0x013A, 0x0220, 0x075B, 0x0D62, 0x0D6E, 0x0D73,
    0x0D7F, 0x0D8B, 0x0D97, 0x0DA3, 0x073E, 0x0CF4, 0x0CFA, 0x0D00,
    0x0CE8, 0x0785, 0x07F3, 0x0824, 0x0BF3, 0x077D, 0x0CDC, 0x0CE2,
    0x01E4, 0x01EA, 0x01F0, 0x01F6, 0x01FC, 0x0202, 0x0208, 0x020E,
    0x0214, 0x021A, 0x05FE, 0x0606, 0x060E, 0x0616, 0x061E, 0x0626,
    0x062E, 0x0636, 0x063E, 0x0646, 0x064E, 0x0656, 0x065E, 0x0666,
    0x066E, 0x0676, 0x067E, 0x0686, 0x068E, 0x0696, 0x069E, 0x06A6,
    0x06AE, 0x06B6, 0x06BE, 0x06C6, 0x06CE, 0x06D6, 0x06DE, 0x06E6,
    0x06EE, 0x06F6, 0x06FE, 0x0706, 0x070E, 0x0716, 0x071E, 0x0726,
    0x072E, 0x0736, 0x0A84, 0x0A8C, 0x0A94, 0x0A9C, 0x0AA4, 0x0AAC,
    0x0AB4, 0x0ABC, 0x0AC4, 0x0ACC, 0x0AD4, 0x0ADC, 0x0AE4, 0x0AEC,
    0x0AF4, 0x0AFC, 0x0B04, 0x0B0C, 0x0B14, 0x0B1C, 0x0B24, 0x0B2C,
    0x0B34, 0x0B3C, 0x0B44, 0x0B4C, 0x0B54, 0x0B5C, 0x0B64, 0x0B6C,
    0x0B74, 0x0B7C, 0x0B84, 0x0B8C, 0x0B94, 0x0B9C, 0x0BA4, 0x0BAC,
    0x0BB5, 0x0BBD, 0x15FC, 0x1604, 0x160C, 0x1614, 0x161C, 0x1624,
    0x162C, 0x1634, 0x163C, 0x1644, 0x164C, 0x1654, 0x165C, 0x1664,
    0x166C, 0x1674, 0x167C, 0x1684, 0x168C, 0x1694,
};

// Rows and offsets both count from 1, with 16 bytes to a row. The first listed address, 0x006E, is
// 110, which is row 7, offset 15: 6 * 16 + 14. The list is indexed by catalogue position, so an
// entry added to the catalogue needs its address at the same place in the list.
TEST(MessageCatalog, RowAndOffsetGiveTheListedFirstAddress) {
    for (size_t index = 0; index < MessageCatalog.size(); ++index) {
        const MessageEntry& entry = MessageCatalog[index];
        // The range check makes the split unique: row 6 with offset 31 would also add up to 110
        // and pass the address check alone.
        EXPECT_GE(entry.byteOffset, 1) << index;
        EXPECT_LE(entry.byteOffset, 16) << index;
        EXPECT_EQ((entry.row - 1) * 16 + (entry.byteOffset - 1), ListedFirstAddress[index])
            << "entry " << index << " " << entry.name;
    }
}

TEST(MessageCatalog, HasItsFirstLastAndCallSignEntries) {
    EXPECT_EQ(MessageCatalog.front().name, "INITIAL ID1");
    EXPECT_EQ(MessageCatalog.front().maximumLength, 22);
    // The last entry before the call signs, so it fixes where their block begins.
    EXPECT_EQ(MessageCatalog[145].name, "EM. AD 9 MSG");
    EXPECT_EQ(MessageCatalog.back().name, "Call sign 99");
    // Agrees with the last listed address: 0x1694 is 5780, or 361 * 16 + 4, which gives row 362,
    // offset 5.
    EXPECT_EQ(MessageCatalog.back().row, 362);
    // The hundred call-sign entries: 146 to 245, eight bytes each, numbered in order.
    for (int sign = 0; sign < 100; ++sign) {
        const MessageEntry& entry = MessageCatalog[146 + sign];
        char name[16];
        // Two digits with a leading zero, so sign 7 is expected as "Call sign 07". These 12
        // characters and the closing zero fit the buffer.
        std::snprintf(name, sizeof name, "Call sign %02d", sign);
        EXPECT_EQ(entry.name, name);
        EXPECT_EQ(entry.maximumLength, 8) << name;
    }
    std::set<std::string_view> names;
    for (const MessageEntry& entry : MessageCatalog) {
        // The insert reports false when the name is already in the set, which is how a repeated
        // name is found.
        EXPECT_TRUE(names.insert(entry.name).second) << "duplicate " << entry.name;
        EXPECT_LE(entry.name.size(), MessageNameWidth) << entry.name;
        EXPECT_GT(entry.maximumLength, 0) << entry.name;
    }
    // A name shorter than the column is filled with blanks on the right.
    EXPECT_EQ(FixedWidth(MessageCatalog[0].name, MessageNameWidth),
              "INITIAL ID1              ");
}

// Counted from 1, entry n stands for the value n - 1, so the value itself is the array index.
// Value 10, for example, must give "A" and "1010".
TEST(HexDigitTables, EntryHoldsTheValueOneBelowItsNumber) {
    for (int value = 0; value < 16; ++value) {
        char digit[2];
        std::snprintf(digit, sizeof digit, "%X", value);
        EXPECT_EQ(HexDigitTable[value], digit);
        std::string bits;
        // Goes from bit 3 down to bit 0, so the highest bit is written first. The shift binds
        // tighter than the mask.
        for (int bit = 3; bit >= 0; --bit) bits += (value >> bit & 1) ? '1' : '0';
        EXPECT_EQ(NibbleBitsTable[value], bits);
    }
}

TEST(NameTables, HaveTheirFirstAndLastTexts) {
    EXPECT_EQ(CommandNameTable[0], "Unlock");
    EXPECT_EQ(CommandNameTable[24], "INVALID");
    // The same text as entry 24: command names may repeat, unlike catalogue names.
    EXPECT_EQ(CommandNameTable[31], "INVALID");
    // Indexes written as n - 1 keep the number counted from 1 readable beside its text.
    EXPECT_EQ(MeterFaceTypes[1 - 1], "Voltage 0-16 volts");
    EXPECT_EQ(MeterFaceTypes[3 - 1], "S-meter  1 sec.");  // the double blank is part of it
    EXPECT_EQ(MeterFaceTypes[29 - 1], "ILLEGAL");
    EXPECT_EQ(MeterFaceTypes[34 - 1], "Deviation immediate");
    EXPECT_EQ(CommandPrefixNames[0], "COP Commands Over the Air");
    EXPECT_EQ(CommandPrefixNames[29], "User A/D Bank 2 Load/Erase");
    // A text left out at the end of a fixed-size table would be empty, which the samples above
    // could miss.
    for (std::string_view text : CommandNameTable) EXPECT_FALSE(text.empty());
    for (std::string_view text : MeterFaceTypes) EXPECT_FALSE(text.empty());
    for (std::string_view text : CommandPrefixNames) EXPECT_FALSE(text.empty());
}

TEST(ToneCodeTable, EntriesCarryTheirIndexAndASixCharacterField) {
    std::set<std::string_view> codes;
    for (size_t entry = 0; entry < ToneCodeTable.size(); ++entry) {
        const ToneCode& tone = ToneCodeTable[entry];
        EXPECT_EQ(tone.index, static_cast<int>(entry) + 1);
        // Stops the test at once on a wrong length, while the other checks in the loop let it go
        // on to later entries.
        ASSERT_EQ(tone.code.size(), 2u);
        // Lower-case digits fail too, since only the upper-case ones are listed.
        EXPECT_EQ(tone.code.find_first_not_of("0123456789ABCDEF"), std::string_view::npos);
        EXPECT_TRUE(codes.insert(tone.code).second) << "duplicate " << tone.code;
        // The field must equal the entry's own text brought to six characters, whatever that
        // text's length.
        EXPECT_EQ(ToneFrequencyField(tone), FixedWidth(tone.frequencyText, 6));
    }
    EXPECT_EQ(ToneCodeTable[0].code, "7F");
    // The leading blank puts the decimal point in the same column as in "100.0 " and "250.3 ".
    EXPECT_EQ(ToneFrequencyField(ToneCodeTable[0]), " 67.0 ");
    // Entry 11 has a code like the others, but its field holds a word in place of a frequency, so
    // a field cannot be assumed to be a number.
    EXPECT_EQ(ToneCodeTable[11 - 1].code, "00");
    EXPECT_EQ(ToneFrequencyField(ToneCodeTable[11 - 1]), " inval");
    EXPECT_EQ(ToneFrequencyField(ToneCodeTable[12 - 1]), "100.0 ");
    EXPECT_EQ(ToneCodeTable[38 - 1].code, "40");
    EXPECT_EQ(ToneFrequencyField(ToneCodeTable[38 - 1]), "250.3 ");
}

}  // namespace
}  // namespace telvaran
