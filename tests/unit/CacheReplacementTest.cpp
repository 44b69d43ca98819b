// The one routine that writes a loaded dump's cache, for the dialogue and --convert: what
// each way it can end leaves on disk and in the dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/DumpFiles.h"
#include "image/ImageCache.h"
#include "reports/CacheReplacement.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

class CacheReplacementTest : public ::testing::Test {
protected:
    CacheReplacementTest() {
        EXPECT_TRUE(speech.Open(testing::BuildPath("speech.dat")));
        EXPECT_EQ(LoadDumpFile(testing::Sample("standard"), dump).status, LoadStatus::Loaded);
        cache = scratch.File("E2PROM.DAT");
        previous = scratch.File("E2PROM.PREV.DAT");
    }

    // The sample's cache with one setting changed: the Initial ID, 600 seconds there.
    void WriteOtherCache() {
        ConfigImage other = dump.image;
        other.SetImageByte(MemoryAddress{0x034D}, 0x30);
        other.SetImageByte(MemoryAddress{0x034E}, 0x2A);
        ASSERT_EQ(WriteImageCache(cache, other), 0);
    }

    testing::ScratchFolder scratch;
    SpeechVocabulary speech;
    LoadedDump dump;
    std::string cache, previous;
};

TEST_F(CacheReplacementTest, ACacheOfAnotherImageIsKeptAndItsChangesCountedInTheDump) {
    WriteOtherCache();
    const std::string old = ReadFile(cache);
    const CacheReplacement replaced = ReplaceCache(dump, cache, speech);
    EXPECT_EQ(replaced.step, CacheStep::Replaced);
    EXPECT_EQ(ReadFile(previous), old);
    ASSERT_TRUE(dump.keptCache);
    EXPECT_EQ(dump.keptCache->name, previous);
    EXPECT_EQ(dump.keptCache->changedSettings, 1);
    LoadedDump back;
    ASSERT_EQ(LoadDumpFile(cache, back).status, LoadStatus::Loaded);
    EXPECT_EQ(back.image.ImageByte(MemoryAddress{0x034D}), dump.image.ImageByte(MemoryAddress{0x034D}));

    // The same download again: the cache holds its image, so nothing more is kept.
    const CacheReplacement again = ReplaceCache(dump, cache, speech);
    EXPECT_EQ(again.step, CacheStep::Replaced);
    EXPECT_FALSE(dump.keptCache);
    EXPECT_EQ(ReadFile(previous), old);
}

// A caller without a vocabulary open is asked for one only when a previous generation
// is kept and its changes counted, and the count is the same.
TEST_F(CacheReplacementTest, TheVocabularyIsAskedForOnlyToCountTheChanges) {
    int asked = 0;
    const VocabularyFn vocabulary = [&]() -> const SpeechVocabulary& {
        ++asked;
        return speech;
    };
    ASSERT_EQ(ReplaceCache(dump, cache, vocabulary).step, CacheStep::Replaced);  // no cache before
    ASSERT_EQ(ReplaceCache(dump, cache, vocabulary).step, CacheStep::Replaced);  // its own image
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(dump.keptCache);
    WriteOtherCache();
    ASSERT_EQ(ReplaceCache(dump, cache, vocabulary).step, CacheStep::Replaced);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(dump.keptCache);
    EXPECT_EQ(dump.keptCache->changedSettings, 1);
}

// Whichever way the write does not happen, the cache stays as it was and nothing is
// said kept; a failure names the file that could not be written.
TEST_F(CacheReplacementTest, ACacheNotReplacedStaysAsItWasAndTheFailureNamesItsFile) {
    struct Case {
        const char* what;
        bool previousBlocked;  // a folder where the previous generation would go
        bool stopped;
        CacheStep step;
        bool namesPrevious;
    };
    for (const Case c : {Case{"stopped", false, true, CacheStep::Stopped, false},
                         Case{"previous not kept", true, false, CacheStep::PreviousNotKept, true}}) {
        SCOPED_TRACE(c.what);
        WriteOtherCache();
        if (c.previousBlocked) fs::create_directory(previous);
        const std::string old = ReadFile(cache);
        dump.keptCache = KeptCache{"EARLIER.PREV.DAT", 2};
        const CacheReplacement replaced = ReplaceCache(dump, cache, speech, {}, [&c] { return c.stopped; });
        EXPECT_EQ(replaced.step, c.step);
        EXPECT_EQ(ReadFile(cache), old);
        EXPECT_FALSE(dump.keptCache);
        if (c.namesPrevious) {
            EXPECT_EQ(replaced.failedFile, previous);
            EXPECT_NE(replaced.errorCode, 0);
        }
        fs::remove_all(previous);
    }
    const std::string nowhere = scratch.File("missing/E2PROM.DAT");
    const CacheReplacement failed = ReplaceCache(dump, nowhere, speech);
    EXPECT_EQ(failed.step, CacheStep::NotWritten);
    EXPECT_EQ(failed.failedFile, nowhere);
    EXPECT_NE(failed.systemError, 0);
    EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
}  // namespace telvaran
