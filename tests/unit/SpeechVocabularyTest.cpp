/*
 * Checks how a vocabulary of fixed 15-byte records is found, opened and read. The fixture gives a
 * test its own working folder, where Write and Record lay down files byte by byte; a
 * SpeechVocabulary then opens one and is asked for texts by 1-based record number. A refused or
 * absent file must leave it closed and answering with empty text, while the returned status says
 * why.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;

// A private folder for each test, removed afterwards; the working folder is restored.
class SpeechFileTest : public ::testing::Test {
protected:
    // The stream is a temporary, closed at the end of its statement, so the bytes are in the file
    // before the test goes on. An existing file is replaced.
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    testing::ScratchFolder scratch_;
    // Declared after scratch_ because it needs that path, and so destroyed first: the working
    // folder is left before the scratch folder goes.
    testing::WorkingFolder inside_{scratch_.path};
    const fs::path folder_ = scratch_.path;
};

// Pads with blanks to one 15-byte record. The text may have at most 15 bytes: with 16 the unsigned
// subtraction wraps and std::string throws.
std::string Record(const std::string& text) { return text + std::string(15 - text.size(), ' '); }

TEST_F(SpeechFileTest, ReadsRecordsByNumberWithoutTrailingBlanks) {
    Write(folder_ / "speech.dat", Record("ZERO") + Record(" ONE TWO") + Record("") + Record("LAST"));
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open((folder_ / "speech.dat").string()));
    EXPECT_EQ(speech.SpeechText(1), "ZERO");
    EXPECT_EQ(speech.SpeechText(2), " ONE TWO");  // leading blanks stay
    EXPECT_EQ(speech.SpeechText(3), "");
    EXPECT_EQ(speech.SpeechText(4), "LAST");
    EXPECT_EQ(speech.SpeechText(5), "");
    EXPECT_EQ(speech.SpeechText(1000000), "");
    EXPECT_EQ(speech.SpeechText(0), "");
    EXPECT_EQ(speech.SpeechText(-3), "");
    EXPECT_EQ(speech.SpeechText(2), " ONE TWO");  // reads past the end do not spoil later ones
}

TEST_F(SpeechFileTest, AFileChangedShortenedOrRemovedAfterOpeningChangesNothing) {
    fs::path path = folder_ / "speech.dat";
    Write(path, Record("OLD") + Record("SECOND"));
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open(path.string()));
    {
        // Opening for both in and out keeps the old content, so only the first three bytes change.
        // The inner scope closes the stream, which puts them in the file before the checks below.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file << "NEW";
    }
    EXPECT_EQ(speech.SpeechText(1), "OLD");
    // Four bytes end inside record 1, so "SECOND" can only come from what Open took into memory.
    fs::resize_file(path, 4);
    EXPECT_EQ(speech.SpeechText(2), "SECOND");
    fs::remove(path);
    EXPECT_TRUE(speech.IsOpen());
    EXPECT_EQ(speech.SpeechText(1), "OLD");
    EXPECT_EQ(speech.SpeechText(2), "SECOND");
}

// A file that is no vocabulary (a report or a cache written under its name, a file cut
// short) is refused, naming what is wrong, rather than shown as garbage words.
TEST_F(SpeechFileTest, AFileOfTheWrongSizeOrWithControlCharactersIsRefused) {
    // The report page is 15 + 1 + 13 + 1 = 30 bytes, two whole records, so its size passes and its
    // bytes must give it away; the first bad one, 0x0A, is named rather than the later form feed.
    // The cache is 1638 records and 6 bytes over, and its size is reported before its zero bytes.
    // The explicit length 3 keeps the text after the zero byte, where a plain literal would end.
    const struct {
        const char* what;
        std::string bytes;
        std::string refusal;  // "": it opens
    } cases[] = {
        {"a cut last record", Record("ZERO") + "SHORT", "20 bytes, not a whole number of 15-byte records"},
        {"a report page", Record("Timers") + "\n" + std::string(13, ' ') + "\f",
         "record 2 holds the byte 0x0A, which no text holds"},
        {"an escape sequence", Record("ONE") + Record("\x1b]2;OWNED\x07"), "record 2 holds the byte 0x1B, which no text holds"},
        {"a zero byte", Record("ONE") + Record(std::string("A\0B", 3)), "record 2 holds the byte 0x00, which no text holds"},
        {"DEL", Record("A\x7f"), "record 1 holds the byte 0x7F, which no text holds"},
        {"a cache", std::string(24576, '\0'), "24576 bytes, not a whole number of 15-byte records"},
        // Bytes above 127 are text of the file's own character set.
        {"accented text", Record("CAF\xc9") + Record("\xe9t\xe9"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(folder_ / "speech.dat", c.bytes);
        SpeechVocabulary speech;
        const SpeechFileStatus status = speech.Open((folder_ / "speech.dat").string());
        EXPECT_EQ(status.opened, c.refusal.empty());
        EXPECT_EQ(status.refusal, c.refusal);
        EXPECT_EQ(speech.IsOpen(), c.refusal.empty());
        if (!c.refusal.empty()) {
            EXPECT_EQ(speech.SpeechText(1), "");
        }
    }
}

TEST_F(SpeechFileTest, AFileOfMoreRecordsThanAVocabularyHasIsRefusedUnread) {
    const fs::path path = folder_ / "speech.dat";
    // Both sides of the limit: 65536 records open, one more is refused.
    for (const int records : {SpeechVocabulary::MaxRecords, SpeechVocabulary::MaxRecords + 1}) {
        SCOPED_TRACE(records);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            for (int record = 1; record <= records; ++record) out << Record("R" + std::to_string(record));
        }
        SpeechVocabulary speech;
        const SpeechFileStatus status = speech.Open(path.string());
        if (records == SpeechVocabulary::MaxRecords) {
            EXPECT_TRUE(status.opened) << status.refusal;
            EXPECT_EQ(speech.SpeechText(1034), "R1034");
            EXPECT_EQ(speech.SpeechText(records), "R" + std::to_string(records));
        } else {
            EXPECT_EQ(status.refusal, "65537 records, more than the 65536 a vocabulary may have");
        }
    }
    // Refused by its size alone: a file of holes, which is never read.
    fs::resize_file(path, 4'000'000'005);
    // 4000000005 is 15 times 266666667, so the size is a whole number of records and the refusal
    // has to come from the count.
    EXPECT_EQ(SpeechVocabulary().Open(path.string()).refusal,
              "266666667 records, more than the 65536 a vocabulary may have");
}

TEST_F(SpeechFileTest, WithoutAFileEveryRecordIsEmpty) {
    SpeechVocabulary speech;
    const SpeechFileStatus status = speech.Open((folder_ / "missing.dat").string());
    EXPECT_FALSE(status.opened);
    // The system's error tells a missing file from one that was read and refused.
    EXPECT_EQ(status.systemError, ENOENT);
    EXPECT_FALSE(speech.IsOpen());
    EXPECT_EQ(speech.SpeechText(1), "");
}

TEST_F(SpeechFileTest, FindsTheWorkingFoldersFileThenTheInstalledThenTheProgramsFolder) {
    fs::path work = folder_ / "work";
    // Only the path matters: no program file is ever created there.
    fs::path program = folder_ / "prefix" / "bin" / "telvaran";
    fs::create_directories(work);
    fs::current_path(work);
    EXPECT_EQ(FindSpeechFile(program.string()), "");

    // Files are added from the least preferred place to the most preferred, so each new one must
    // win over those already present. In another order the later checks would prove nothing. The
    // comparison by fs::equivalent accepts any spelling of the path to the same file.
    Write(program.parent_path() / "speech.dat", Record("BUILD"));
    EXPECT_TRUE(fs::equivalent(FindSpeechFile(program.string()),
                               program.parent_path() / "speech.dat"));

    Write(folder_ / "prefix" / "share" / "telvaran" / "speech.dat", Record("INSTALLED"));
    EXPECT_TRUE(fs::equivalent(FindSpeechFile(program.string()),
                               folder_ / "prefix" / "share" / "telvaran" / "speech.dat"));

    Write(work / "speech.dat", "");  // an empty file in the working folder does not count
    EXPECT_TRUE(fs::equivalent(FindSpeechFile(program.string()),
                               folder_ / "prefix" / "share" / "telvaran" / "speech.dat"));
    Write(work / "speech.dat", Record("OWN"));
    // Here the text itself is compared: the working folder's file is returned as the bare relative
    // name, which holds only while that folder stays current.
    EXPECT_EQ(FindSpeechFile(program.string()), "speech.dat");
}

}  // namespace
}  // namespace telvaran
