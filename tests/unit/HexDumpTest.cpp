#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "image/HexLines.h"
#include "platform/HostError.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"
#include "unit/SlowReference.h"

namespace telvaran {
namespace {

using testing::ChecksumText;
using testing::HexRecord;
using testing::NumberedDump;
using testing::NumberedRecord;
using testing::ScratchFolder;
using testing::WriteText;

// GoogleTest builds a new fixture for each test, so folder and image start fresh every time.
struct HexDumpTest : ::testing::Test {
    ScratchFolder folder;
    ConfigImage image;

    // Each call uses the same file name and the same `image`; a test that loads repeatedly
    // therefore resets `image` first, or bytes of an earlier load could hide a missing one.
    HexResult Read(const std::string& text, const ProgressFn& progress = {}) {
        WriteText(folder / "E2PROM.HEX", text);
        return ReadHexDump((folder / "E2PROM.HEX").string(), image, progress);
    }
};

TEST_F(HexDumpTest, RecordCountDecidesTheImageSizeAndRecordsPastRow512AreOnlyChecked) {
    struct Case {
        int records;
        int rowCount;
    };
    // The counts sit on both sides of each limit: 385 records still give a standard image, 386 is
    // the first count that gives 512 rows, and 600 runs past the last row.
    for (const Case c : {Case{1, 384}, Case{384, 384}, Case{385, 384}, Case{386, 512}, Case{512, 512}, Case{600, 512}}) {
        SCOPED_TRACE(c.records);
        image = ConfigImage{};
        const HexResult result = Read(NumberedDump(c.records));
        ASSERT_EQ(result.status, HexStatus::Loaded);
        EXPECT_EQ(result.records, c.records);
        // The extra line is the end record, which is counted as a line but not as a data record.
        EXPECT_EQ(result.totalLines, c.records + 1);
        EXPECT_EQ(image.RowCount(), c.rowCount);
        EXPECT_EQ(image.Expanded(), c.rowCount == 512);
        const int lastRow = std::min(c.records, 512);
        // Each numbered record carries its number's low byte; for record 385 that is 385 - 256 =
        // 129.
        EXPECT_EQ(image.ImageByte(lastRow, 2), lastRow & 0xFF);
        EXPECT_EQ(image.ImageByte(lastRow, 16), lastRow & 0xFF);
        // The row after the last record must stay zero. With 512 records or more there is no such
        // row to ask for.
        if (c.records < 512) {
            EXPECT_EQ(image.ImageByte(c.records + 1, 2), 0);
        }
    }
    // The 385th record is held in row 385 although the image stays standard.
    image = ConfigImage{};
    Read(NumberedDump(385));
    // Byte 1 holds the high part of the record number, 385 / 256 = 1.
    EXPECT_EQ(image.ImageByte(385, 1), 1);
    EXPECT_EQ(image.ImageByte(385, 2), 385 & 0xFF);
}

TEST_F(HexDumpTest, RecordsFillRowsInFileOrderWhateverTheirAddress) {
    // The addresses run 0x20, 0x00, 0x10. If they decided the row, 0xCC would land in row 3
    // instead of row 1.
    const std::string dump = HexRecord(0x0020, {0xCC}) + "\r\n" + HexRecord(0x0000, {0xAA}) + "\r\n" +
                             HexRecord(0x0010, {0xBB, 0x12, 0xFE}) + "\r\n";
    ASSERT_EQ(Read(dump).status, HexStatus::Loaded);
    EXPECT_EQ(image.ImageByte(1, 1), 0xCC);
    EXPECT_EQ(image.ImageByte(2, 1), 0xAA);
    EXPECT_EQ(image.ImageByte(3, 1), 0xBB);
    EXPECT_EQ(image.ImageByte(3, 2), 0x12);
    EXPECT_EQ(image.ImageByte(3, 3), 0xFE);
}

TEST_F(HexDumpTest, LinesThatAreNotRecordsAreSkippedButCountedForProgress) {
    const std::string record = NumberedRecord(1);
    // A record line has exactly 43 characters and begins with a colon: 1 + 2 length + 4 address +
    // 2 type + 32 data + 2 checksum. The end record has only 11, so it too is skipped.
    const std::string dump = "\r\n" +                              // blank line
                             record + " \r\n" +                    // trailing blank: 44 characters
                             record.substr(0, 42) + "\r\n" +       // 42 characters
                             ";" + record.substr(1) + "\r\n" +     // 43 characters, no colon
                             NumberedRecord(7) + "\r\n" +          // the only record
                             ":00000001FF\r\n";
    std::vector<std::pair<int, int>> steps;
    const HexResult result = Read(dump, [&](int total, int current) { steps.emplace_back(total, current); });
    ASSERT_EQ(result.status, HexStatus::Loaded);
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(result.totalLines, 6);
    EXPECT_EQ(image.ImageByte(1, 2), 7);  // row 1: the skipped lines did not advance the index
    // The total is already 6 at the first step, and every line makes a step, skipped or not.
    const std::vector<std::pair<int, int>> expected{{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}};
    EXPECT_EQ(steps, expected);
}

TEST_F(HexDumpTest, EveryLineEndReadsTheSameImage) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(end));
        image = ConfigImage{};
        const HexResult result = Read(NumberedDump(386, end));
        ASSERT_EQ(result.status, HexStatus::Loaded);
        EXPECT_EQ(result.records, 386);
        EXPECT_EQ(result.totalLines, 387);
        EXPECT_EQ(image.RowCount(), 512);
        EXPECT_EQ(image.ImageByte(386, 2), 386 & 0xFF);
    }
    // Mixed ends, CR CR as two lines, and a last line without an end.
    image = ConfigImage{};
    // The empty line between the two CRs makes the fourth line.
    const HexResult mixed = Read(NumberedRecord(1) + "\r\r" + NumberedRecord(2) + "\n" + NumberedRecord(3));
    ASSERT_EQ(mixed.status, HexStatus::Loaded);
    EXPECT_EQ(mixed.totalLines, 4);
    EXPECT_EQ(mixed.records, 3);
    EXPECT_EQ(image.ImageByte(3, 2), 3);
}

TEST_F(HexDumpTest, ChecksumIsComparedAsUpperCaseTextAndReportsTheFileLine) {
    // Data 0x50 at address 0 gives the checksum "A0"; written "a0" it must not match.
    std::string good = HexRecord(0x0000, {0x50});
    ASSERT_EQ(good.substr(41), "A0");
    std::string lower = good;
    lower[41] = 'a';
    std::string wrong = good;
    wrong[42] = '1';
    for (const auto& bad : {lower, wrong}) {
        SCOPED_TRACE(bad);
        image = ConfigImage{};
        image.SetImageByte(1, 1, 0x77);
        const HexResult result = Read(NumberedRecord(1) + "\r\n\r\n" + NumberedRecord(2) + "\r\n" + bad + "\r\n" +
                                      NumberedRecord(4) + "\r\n");
        EXPECT_EQ(result.status, HexStatus::ChecksumError);
        EXPECT_EQ(result.failingLine, 4);  // file line, the blank line included
        // The records before the failing one are not kept.
        EXPECT_EQ(image.ImageByte(1, 1), 0x77);
        EXPECT_EQ(image.ImageByte(1, 2), 0);
    }
}

TEST_F(HexDumpTest, AFailingRecordIsKeptWhenTheRestOfALongDumpIsCounted) {
    // The lines after the failing one are counted through blocks that the reader reuses:
    // the failing record's own characters must survive that.
    std::string wrong = NumberedRecord(10);
    wrong[42] = wrong[42] == '0' ? '1' : '0';
    std::string lower = NumberedRecord(10);
    lower[41] = 'a';  // a checksum in lower case, right or wrong, never matches
    std::string notADigit = NumberedRecord(10);
    notADigit[20] = 'G';
    for (const std::string& bad : {wrong, lower, notADigit}) {
        SCOPED_TRACE(bad);
        const std::string dump = NumberedDump(9) + bad + "\r\n" + NumberedDump(6000);
        for (const bool withProgress : {false, true}) {
            const HexResult result = withProgress ? Read(dump, [](long, long) {}) : Read(dump);
            ASSERT_EQ(result.status, HexStatus::ChecksumError);
            EXPECT_EQ(result.failingLine, 11);
            EXPECT_EQ(result.failingRecord, bad);
            EXPECT_EQ(result.totalLines, 6012);
        }
    }
}

TEST_F(HexDumpTest, DigitsOutsideHexThatStillMatchTheirChecksumGiveClampedBytes) {
    // "G" reads as 16 by the digit rule, so "GG" is 272; the checksum below is built by
    // the same rule so that the line passes, and the byte must still fit its cell.
    std::string line = ":10000000GG000000000000000000000000000000";
    // One value for each digit pair before the checksum: length, two address bytes, type and 16
    // data bytes. Index 0 is the length 0x10, index 4 the first data byte, "GG" = 16 * 16 + 16 =
    // 272.
    std::vector<int> values(20, 0);
    values[0] = 16;
    values[4] = 272;
    ASSERT_EQ(Read(line + ChecksumText(values) + "\r\n").status, HexStatus::Loaded);
    // Clamped to 255, not cut to the low byte, which would be 272 - 256 = 16.
    EXPECT_EQ(image.ImageByte(1, 1), 255);
    EXPECT_EQ(image.ImageByte(1, 2), 0);
}

TEST_F(HexDumpTest, FilesWithoutDataRecordsLeaveTheImageAlone) {
    // An empty file, an end record alone, blank lines and plain text all end the same way, with a
    // status of their own rather than as a load of zero rows.
    for (const std::string text : {"", ":00000001FF\r\n", "\r\n\r\n", "hello\n"}) {
        SCOPED_TRACE(text);
        image = ConfigImage{};
        image.SetImageByte(1, 1, 9);
        const HexResult result = Read(text);
        EXPECT_EQ(result.status, HexStatus::NoDataRecords);
        EXPECT_EQ(image.ImageByte(1, 1), 9);
    }
}

TEST_F(HexDumpTest, FilesThatCannotBeReadGiveTheirHostErrorCode) {
    HexResult missing = ReadHexDump((folder / "NONE.HEX").string(), image);
    EXPECT_EQ(missing.status, HexStatus::ReadError);
    EXPECT_EQ(missing.errorCode, errorcode::FileNotFound);
    // A folder exists but cannot be read as a file, so its code differs from that of a missing
    // name.
    HexResult folderRead = ReadHexDump(folder.path.string(), image);
    EXPECT_EQ(folderRead.status, HexStatus::ReadError);
    EXPECT_EQ(folderRead.errorCode, errorcode::PathFileAccessError);
}

TEST_F(HexDumpTest, AHugeLineIsSkippedLikeAnyOtherLength) {
    const std::string huge(6 * 1024 * 1024, 'F');
    // One huge line has the leading colon and one has not; both are counted, and neither takes a
    // row, so the record between them fills row 1.
    const HexResult result = Read(":" + huge + "\r\n" + NumberedRecord(1) + "\r\n" + huge + "\n");
    ASSERT_EQ(result.status, HexStatus::Loaded);
    EXPECT_EQ(result.totalLines, 3);
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(image.ImageByte(1, 2), 1);
}

TEST(HexDumpSamples, TheSampleDumpsLoadAsStandardAndExpanded) {
    // The number is both the records in the sample file and the rows of the image it must give.
    for (const auto& [name, rows] : {std::pair{"standard", 384}, std::pair{"expanded", 512}}) {
        ConfigImage image;
        const HexResult result = ReadHexDump(testing::BuildPath(std::string("samples/") + name + "/E2PROM.HEX"), image);
        ASSERT_EQ(result.status, HexStatus::Loaded) << name;
        EXPECT_EQ(result.records, rows);
        EXPECT_EQ(image.RowCount(), rows);
    }
}

}  // namespace
}  // namespace telvaran

namespace telvaran {
namespace {

TEST(HexDumpStop, AStopRequestEndsTheReadingAndLeavesTheImageAsItWas) {
    testing::ScratchFolder folder;
    testing::WriteText(folder / "BIG.HEX", testing::NumberedDump(10000));
    const std::string path = (folder / "BIG.HEX").string();
    // Asked at every 4096th counted line and before each line of the conversion.
    for (const int stopAtAsk : {1, 3, 5000}) {
        SCOPED_TRACE(stopAtAsk);
        ConfigImage image;
        image.SetImageByte(1, 1, 0xAB);
        int asks = 0;
        // The stop function counts its own calls. Finding `asks` equal to `stopAtAsk` afterwards
        // shows that the reader does not ask again once it has been told to stop.
        const HexResult result = ReadHexDump(path, image, {}, [&] { return ++asks == stopAtAsk; });
        EXPECT_EQ(result.status, HexStatus::Interrupted);
        EXPECT_EQ(asks, stopAtAsk);
        EXPECT_EQ(image.ImageByte(1, 1), 0xAB);
        // Counting about 10000 lines asks at most twice, so ask 5000 falls in the conversion, long
        // after 512 records have gone by. Even then nothing may reach the image; a kept second
        // record would show 2 here.
        EXPECT_EQ(image.ImageByte(2, 2), 0);
    }
}

}  // namespace
}  // namespace telvaran

namespace telvaran {
namespace {

// Dump text meant to trip a block reader: records whose checksum is right, wrong, in
// lower case or made of characters that are not hexadecimal digits, lines one character
// short or long, empty lines, lines longer than a block, stray control bytes, and every
// kind of line end, the last line sometimes without one.
std::string RandomDump(std::mt19937& random, int lines) {
    // Numbers are drawn straight from the engine, so a test with a fixed seed gets the same dumps
    // on every run of the same build.
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    const auto from = [&](std::string_view alphabet) { return alphabet[random() % alphabet.size()]; };
    constexpr std::string_view Hex = "0123456789ABCDEF";
    // The length is given because the text contains a zero byte, where a view built from the bare
    // literal would end.
    constexpr std::string_view Odd = std::string_view("abcfGZ :;\0\x7f\xff\t", 13);
    // CR LF stands twice, so it is drawn two times in seven.
    constexpr std::string_view Ends[] = {"\r\n", "\r\n", "\n", "\r", "\r\r", "\n\r", "\n\n"};
    std::string text;
    for (int n = 0; n < lines; ++n) {
        std::string line;
        // Out of 100: 70 record-like lines, 10 of nearly the right length, 5 long ones, 10 of
        // arbitrary bytes, and the remaining 5 stay empty.
        const unsigned kind = random() % 100;
        if (kind < 70) {
            line = ":";
            // At 3 in 100 for each of 40 characters, about 30 in 100 records (0.97 to the power
            // 40) have no character from `Odd`.
            for (int i = 0; i < 40; ++i) line += chance(3) ? from(Odd) : from(Hex);
            // The "00" only holds the checksum's place, bringing the line to the 43 characters of
            // a record.
            reference::Line record{line + "00", 43};
            std::string checksum = reference::ExpectedChecksum(record);
            // A text shorter than two characters is replaced, since the record would miss its
            // length and the next step writes to `checksum[0]`. The 2 in 100 random pairs mostly
            // give a wrong checksum.
            if (checksum.size() < 2 || chance(2)) checksum = {from(Hex), from(Hex)};
            // The cast to unsigned char is needed because `tolower` is undefined for negative
            // values. A decimal digit stays as it is, so not every pick changes the line.
            if (chance(2)) checksum[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(checksum[0])));
            line += checksum;
        } else if (kind < 80) {
            line = ":" + std::string(41 + random() % 3, from(Hex));  // 42 to 44 characters
        } else if (kind < 85) {
            line = std::string(100 + random() % 3000, from(Hex));
        } else if (kind < 95) {
            // The loop start draws the count once, 0 to 49. The bytes may include CR and LF, so
            // one turn can produce several lines; the tests therefore take their line counts from
            // the reference, never from `lines`.
            for (unsigned i = random() % 50; i > 0; --i) line += static_cast<char>(random() % 256);
        }
        text += line;
        // Every line but the last gets an end; the last goes without one in about 30 of 100 dumps.
        if (n + 1 < lines || chance(70)) text += Ends[random() % std::size(Ends)];
    }
    return text;
}

// Lets `unique_ptr` close the file, also when a failed ASSERT leaves the test early. It is not
// called for a null pointer, so a failed open needs no extra care.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

TEST(HexLineReader, FindsTheLinesOfTheCharacterByCharacterReaderWhateverTheBlockSize) {
    std::mt19937 random(613);
    testing::ScratchFolder folder;
    const std::string path = (folder / "RANDOM.HEX").string();
    for (int round = 0; round < 150; ++round) {
        const std::string dump = RandomDump(random, 1 + static_cast<int>(random() % 40));
        testing::WriteText(path, dump);
        const std::vector<reference::Line> expected = reference::SplitLines(dump);
        // Block size 1 splits every CR LF pair and every record across blocks; 43 to 45 lie around
        // the length of a record with and without its line end.
        for (const size_t blockSize : {size_t{1}, size_t{2}, size_t{3}, size_t{43}, size_t{44}, size_t{45}, size_t{64},
                                       size_t{4096}, HexLineReader::DefaultBlockSize}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", block " << blockSize);
            // Every line in turn, then a new reader that takes some lines and counts the rest.
            std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
            ASSERT_TRUE(file);
            HexLineReader reader(file.get(), blockSize);
            HexLine line;
            size_t index = 0;
            for (; reader.Next(line); ++index) {
                // Guards the lookups below: a reader that finds too many lines must fail here and
                // not read past the end of `expected`.
                ASSERT_LT(index, expected.size());
                ASSERT_EQ(line.text, expected[index].text) << "line " << index + 1;
                ASSERT_EQ(line.length, expected[index].length) << "line " << index + 1;
                // Checksums are compared only for lines that both sides take as records.
                if (reference::IsRecordLine(expected[index])) {
                    ASSERT_TRUE(IsRecordLine(line));
                    EXPECT_EQ(ExpectedChecksum(line), reference::ExpectedChecksum(expected[index]));
                    EXPECT_EQ(ChecksumMatches(line), reference::ChecksumMatches(expected[index]));
                } else {
                    ASSERT_FALSE(IsRecordLine(line));
                }
            }
            EXPECT_EQ(index, expected.size());
            EXPECT_FALSE(reader.Failed());

            // The first reader has consumed the file, so the second one needs it back at the
            // start.
            std::rewind(file.get());
            HexLineReader counter(file.get(), blockSize);
            // The + 1 lets `taken` reach the full line count, where nothing is left and the count
            // must be 0; with 0 taken, all lines are counted.
            const size_t taken = random() % (expected.size() + 1);
            HexLineView view;
            for (size_t i = 0; i < taken; ++i) ASSERT_TRUE(counter.Next(view));
            EXPECT_EQ(counter.CountLines(), expected.size() - taken) << "after " << taken << " lines";
        }
    }
}

TEST(HexDumpReference, LoadsEveryDumpAsTheCharacterByCharacterReaderDid) {
    std::mt19937 random(385);
    testing::ScratchFolder folder;
    const std::string path = (folder / "RANDOM.HEX").string();
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        // Now and then a dump of several blocks, with records past row 512.
        const int lines = round % 25 == 0 ? 4000 : 1 + static_cast<int>(random() % 60);
        const std::string dump = RandomDump(random, lines);
        testing::WriteText(path, dump);
        ConfigImage image;
        ConfigImage expectedImage;
        const HexResult result = ReadHexDump(path, image);
        const HexResult expected = reference::ReadHexDump(dump, expectedImage);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ASSERT_EQ(result.status, expected.status);
        EXPECT_EQ(result.failingLine, expected.failingLine);
        EXPECT_EQ(result.records, expected.records);
        EXPECT_EQ(result.totalLines, expected.totalLines);
        EXPECT_EQ(image.RowCount(), expectedImage.RowCount());
        int differentAt = 0;  // the first differing address + 1
        for (int address = 0; address < ConfigImage::MaxRows * ConfigImage::RowBytes && differentAt == 0; ++address) {
            const ByteCursor place = ByteCursor(MemoryAddress{address});
            if (place.Read(image) != place.Read(expectedImage)) differentAt = address + 1;
        }
        EXPECT_EQ(differentAt, 0) << "the images differ at address " << differentAt - 1;
        // With a progress function the lines are counted in a pass of their own first; the
        // load ends the same, and the bar's steps stop at the line where it ended.
        ConfigImage barImage;
        int lastStep = 0;
        const HexResult withBar = ReadHexDump(path, barImage, [&](int total, int current) {
            EXPECT_EQ(total, expected.totalLines);
            lastStep = current;
        });
        EXPECT_EQ(withBar.status, result.status);
        EXPECT_EQ(withBar.failingLine, result.failingLine);
        EXPECT_EQ(withBar.records, result.records);
        EXPECT_EQ(withBar.totalLines, result.totalLines);
        EXPECT_EQ(lastStep, result.failingLine != 0 ? result.failingLine : result.totalLines);
        for (int address = 0; address < ConfigImage::MaxRows * ConfigImage::RowBytes; ++address) {
            const ByteCursor place = ByteCursor(MemoryAddress{address});
            ASSERT_EQ(place.Read(barImage), place.Read(image)) << "address " << address;
        }
        loaded += result.status == HexStatus::Loaded;
    }
    // The dumps are made so that a fair share passes all checks and a fair share fails.
    EXPECT_GT(loaded, 50);
    EXPECT_LT(loaded, 250);
}

}  // namespace
}  // namespace telvaran
