#include <gtest/gtest.h>

#include "image/ConfigImage.h"
#include "support/ImageBytes.h"

namespace telvaran {
namespace {

// A row or offset outside the memory names no byte: it reads as 0 and is never written,
// even where the formula alone would land on a byte of a neighbouring row.
TEST(ConfigImageTest, ARowOrOffsetOutsideTheMemoryNamesNoByte) {
    struct Case {
        int row, offset;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{1, 17}, Case{2, 0}, Case{2, -15}, Case{512, 17}, Case{513, 1}}) {
        ConfigImage image;
        testing::FillImage(image, 0xA5);
        EXPECT_TRUE(ConfigImage::AddressOf(RowOffset{c.row, c.offset}) == ConfigImage::NoAddress) << c.row << "/" << c.offset;
        EXPECT_EQ(image.ImageByte(c.row, c.offset), 0) << c.row << "/" << c.offset;
        image.SetImageByte(c.row, c.offset, 0);
        for (int address = 0; address < ConfigImage::MaxRows * ConfigImage::RowBytes; ++address)
            ASSERT_EQ(image.ImageByte(MemoryAddress{address}), 0xA5) << c.row << "/" << c.offset << " wrote " << address;
    }
    ConfigImage image;
    testing::SetBytes(image, -1, {1});
    testing::SetBytes(image, ConfigImage::MaxRows * ConfigImage::RowBytes, {1});
    EXPECT_EQ(image.ImageByte(MemoryAddress{-1}), 0);
    EXPECT_EQ(image.ImageByte(MemoryAddress{ConfigImage::MaxRows * ConfigImage::RowBytes}), 0);
}

// The two names of a byte convert into each other, and either reads the same byte.
TEST(ConfigImageTest, AnAddressAndItsRowAndOffsetNameOneByte) {
    struct Case {
        int address, row, offset;
    };
    ConfigImage image;
    for (const Case c : {Case{0x0000, 1, 1}, Case{0x000F, 1, 16}, Case{0x0010, 2, 1}, Case{0x0374, 56, 5},
                         Case{0x17FF, 384, 16}, Case{0x1FFF, 512, 16}}) {
        SCOPED_TRACE(c.address);
        const MemoryAddress address{c.address};
        const RowOffset place{c.row, c.offset};
        EXPECT_TRUE(ConfigImage::AddressOf(place) == address);
        EXPECT_TRUE(ConfigImage::RowOffsetOf(address) == place);
        EXPECT_TRUE(ByteCursor(address).Place() == place);
        image.SetImageByte(address, static_cast<uint8_t>(c.row));
        EXPECT_EQ(image.ImageByte(place), static_cast<uint8_t>(c.row));
        image.SetImageByte(place, 0x5A);
        EXPECT_EQ(image.ImageByte(address), 0x5A);
    }
    // Before the memory there is no row or offset, past its end no row of it.
    EXPECT_TRUE(ConfigImage::RowOffsetOf(MemoryAddress{-1}) == RowOffset{});
    EXPECT_EQ(ConfigImage::RowOffsetOf(MemoryAddress{0x2000}).row, 513);
    static_assert(ConfigImage::AddressOf({56, 5}) == MemoryAddress{0x0374});
}

// A cursor made from a row and offset reads the byte at their address and runs on from
// offset 16 to offset 1 of the next row, and off the memory's end into bytes that read 0.
TEST(ConfigImageTest, ACursorRunsOnAcrossRowEnds) {
    ConfigImage image;
    testing::SetBytes(image, ConfigImage::AddressOf({7, 15}).value, {1, 2, 3});
    testing::SetBytes(image, ConfigImage::AddressOf({512, 16}).value, {9});
    ByteCursor cursor{7, 15};
    EXPECT_EQ(cursor.Address(), 0x006E);
    EXPECT_EQ(cursor.Take(image), 1);
    EXPECT_EQ(cursor.Take(image), 2);
    EXPECT_EQ(cursor.Address(), (ConfigImage::AddressOf({8, 1}).value));
    EXPECT_EQ(cursor.Read(image), 3);
    cursor = ByteCursor{512, 16};
    EXPECT_EQ(cursor.Take(image), 9);
    EXPECT_EQ(cursor.Read(image), 0);
}

}  // namespace
}  // namespace telvaran
