// ESC at the macro set question leaves it: the menu returns and nothing of the report is
// written to any destination.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/ProgramFixture.h"

namespace telvaran::testing {
namespace {

class MacroSetQuestionTest : public ProgramTest {
protected:
    MacroSetQuestionTest() { PreloadImage(ConfigImage::StandardRows); }

    bool AnyScreenShowsTheReport() const {
        for (const Snapshot& shot : console.snapshots)
            if (shot.row(25).find("Report: Macro") != std::string::npos) return true;
        return false;
    }
};

TEST_F(MacroSetQuestionTest, EscapeReturnsToTheMenuWithoutAReport) {
    const struct {
        const char* name;
        const char* keys;  // the choice and the destination, up to the question
    } destinations[] = {
        {"screen", "iS"},
        {"printer", "iP"},
        {"report file", "ifmacro\r"},
    };
    for (const auto& destination : destinations) {
        SCOPED_TRACE(destination.name);
        console.snapshots.clear();
        std::ofstream(folder / "MACRO.PRT") << "last week's report\n";
        app.settings.printer = (folder / "PRINTED.TXT").string();
        console.pushKeys(destination.keys);
        console.pushKeys("1");  // a digit typed, then the question left
        console.pushKey(std::string(1, keys::Escape));
        console.pushKeys("x");
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(console.tones(), 0);
        ASSERT_FALSE(console.snapshots.empty());
        EXPECT_EQ(console.snapshots.back().row(23).substr(0, 47), "      What is your choice               x: EXIT");
        EXPECT_NE(console.snapshots[console.snapshots.size() - 2].row(24).find("which macro set ? ( 0-9) to examine ? 1"),
                  std::string::npos)
            << "the question was on the screen when ESC came";
        EXPECT_FALSE(AnyScreenShowsTheReport());
        EXPECT_EQ(ReadFile((folder / "MACRO.PRT").string()), "last week's report\n");
        EXPECT_FALSE(FileExists("PRINTED.TXT")) << "a print job was started";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string().rfind(".telvaran-", 0), 0u) << entry.path();
    }
}

// The question still takes its answer after a mistyped line, and ESC does not count as
// a character of it.
TEST_F(MacroSetQuestionTest, AnAnswerAfterAnotherLineStillRunsTheReport) {
    console.pushKeys("iS");
    console.pushKeys("12\r");  // not a set: asked again
    console.pushKeys("3\r");
    console.pushKey(std::string(1, keys::Escape));  // at the first page wait
    console.pushKeys("x");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(AnyScreenShowsTheReport());
}

}  // namespace
}  // namespace telvaran::testing
