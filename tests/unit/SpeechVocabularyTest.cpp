/*
 * Checks that packed speech text is read back by record number, and that the search for its file
 * follows a fixed order of folders. Test bytes are laid out by Record in 15-character slots, put
 * on disk by Write under the fixture's scratch folder, then opened and read through
 * SpeechVocabulary. The search test instead adds files one at a time, from the last choice to the
 * first, so its steps depend on their order.
 */
#include <gtest/gtest.h>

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
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the caller opens it. Old content is replaced whole.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    testing::ScratchFolder scratch_;
    // Must stay below scratch_: it is built from that path, and members are destroyed in reverse
    // order, so this one ends before the scratch folder does.
    testing::WorkingFolder inside_{scratch_.path};
    const fs::path folder_ = scratch_.path;
};

// Fills the text with blanks to one record, so "ZERO" gets 11. The text may have at most 15
// characters, because the subtraction is unsigned and would wrap for a longer one.
std::string Record(const std::string& text) { return text + std::string(15 - text.size(), ' '); }

TEST_F(SpeechFileTest, ReadsRecordsByNumberWithoutTrailingBlanks) {
    // The fourth record starts at byte 45 and has only 5 bytes, so the file ends inside it.
    Write(folder_ / "speech.dat", Record("ZERO") + Record(" ONE TWO") + Record("") + "SHORT");
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open((folder_ / "speech.dat").string()));
    EXPECT_EQ(speech.SpeechText(1), "ZERO");
    EXPECT_EQ(speech.SpeechText(2), " ONE TWO");  // leading blanks stay
    EXPECT_EQ(speech.SpeechText(3), "");
    EXPECT_EQ(speech.SpeechText(4), "SHORT");     // a cut last record gives what is there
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
        // Opening for reading and writing keeps the existing content, so only the first three
        // bytes change. The block closes the file before the next check.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file << "NEW";
    }
    EXPECT_EQ(speech.SpeechText(1), "OLD");
    // Record 2 starts at byte 15, so a file of 4 bytes holds nothing of it.
    fs::resize_file(path, 4);
    EXPECT_EQ(speech.SpeechText(2), "SECOND");
    fs::remove(path);
    EXPECT_TRUE(speech.IsOpen());
    EXPECT_EQ(speech.SpeechText(1), "OLD");
    EXPECT_EQ(speech.SpeechText(2), "SECOND");
}

TEST_F(SpeechFileTest, ControlCharactersReadAsQuestionMarks) {
    // A title-setting escape sequence, then every other kind of control character; bytes
    // above 127 are text of the file's own character set and stay.
    const std::string escape = "\x1b]2;OWNED\x07";
    // The length 8 is given because of the zero byte after "A", where a plain literal would end.
    const std::string others = std::string("A\0\t\r\nB\x7f\x1f", 8) + "\xe9";
    // In record 3 the escape is the 15th character, so the 14 blanks before it are not trailing
    // and must stay.
    Write(folder_ / "speech.dat", Record(escape) + Record(others) + std::string(14, ' ') + "\x1b");
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open((folder_ / "speech.dat").string()));
    EXPECT_EQ(speech.SpeechText(1), "?]2;OWNED?");
    EXPECT_EQ(speech.SpeechText(2), "A????B??\xe9");
    EXPECT_EQ(speech.SpeechText(3), std::string(14, ' ') + "?");
}

TEST_F(SpeechFileTest, AWrongHugeFileIsReadOnlyAsFarAsRecordsAreKept) {
    const fs::path path = folder_ / "speech.dat";
    {
        std::ofstream out(path, std::ios::binary);
        // Each record spells its own number, so a read at a wrong offset would show. The last two
        // are on disk but lie past the limit.
        for (int record = 1; record <= SpeechVocabulary::MaxRecords + 2; ++record)
            out << Record("R" + std::to_string(record));
    }
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open(path.string()));
    EXPECT_EQ(speech.SpeechText(1034), "R1034");
    EXPECT_EQ(speech.SpeechText(SpeechVocabulary::MaxRecords), "R" + std::to_string(SpeechVocabulary::MaxRecords));
    EXPECT_EQ(speech.SpeechText(SpeechVocabulary::MaxRecords + 1), "");
}

TEST_F(SpeechFileTest, WithoutAFileEveryRecordIsEmpty) {
    SpeechVocabulary speech;
    EXPECT_FALSE(speech.Open((folder_ / "missing.dat").string()));
    EXPECT_FALSE(speech.IsOpen());
    EXPECT_EQ(speech.SpeechText(1), "");
}

TEST_F(SpeechFileTest, FindsTheWorkingFoldersFileThenTheInstalledThenTheProgramsFolder) {
    fs::path work = folder_ / "work";
    // Only this path is used; no program file is created at it.
    fs::path program = folder_ / "prefix" / "bin" / "telvaran";
    fs::create_directories(work);
    fs::current_path(work);
    EXPECT_EQ(FindSpeechFile(program.string()), "");

    Write(program.parent_path() / "speech.dat", Record("BUILD"));
    // Compared as files and not as text, since one file can be reached by differently spelled
    // paths.
    EXPECT_TRUE(fs::equivalent(FindSpeechFile(program.string()),
                               program.parent_path() / "speech.dat"));

    // The copy beside the program still exists, so this step proves which of the two comes first.
    Write(folder_ / "prefix" / "share" / "telvaran" / "speech.dat", Record("INSTALLED"));
    EXPECT_TRUE(fs::equivalent(FindSpeechFile(program.string()),
                               folder_ / "prefix" / "share" / "telvaran" / "speech.dat"));

    Write(work / "speech.dat", "");  // an empty file in the working folder does not count
    EXPECT_TRUE(fs::equivalent(FindSpeechFile(program.string()),
                               folder_ / "prefix" / "share" / "telvaran" / "speech.dat"));
    Write(work / "speech.dat", Record("OWN"));
    EXPECT_EQ(FindSpeechFile(program.string()), "speech.dat");
}

}  // namespace
}  // namespace telvaran
