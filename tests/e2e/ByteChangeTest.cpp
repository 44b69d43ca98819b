// A byte changed with the byte viewer shows in every report run afterwards, lives in
// memory only, and is gone when the program starts again from its dump.
#include <gtest/gtest.h>

#include "e2e/ProgramFixture.h"
#include "shell/Program.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

class ByteChangeTest : public ProgramTest {
protected:
    void Type(const std::string& text) {
        console.pushKeys(text);
        console.pushKey(std::string(1, keys::Enter));
    }
    // The Initial ID timer line of a Timers report written to PREFIX.PRT.
    void TimersToFile(const std::string& prefix) {
        console.pushKeys("eF");
        Type(prefix);
    }
    std::string InitialIdLine(const std::string& prefix) const {
        for (const std::string& line : SplitLines(ReadFile((folder / (prefix + ".PRT")).string())))
            if (line.find("Initial ID") != std::string::npos) return line;
        return "";
    }
};

TEST_F(ByteChangeTest, AChangedByteShowsInLaterReportsAndNotAfterARestart) {
    CopySample("standard");
    // The Initial ID timer's low byte: row 53, byte 14.
    console.pushKey(std::string(1, keys::Enter));  // load E2PROM.HEX
    TimersToFile("BEFORE");
    console.pushKeys("z");
    Type("14");
    Type("53");
    Type("y");
    Type("0");  // taken as 00
    console.pushKeys(" ");  // the tool's closing wait
    TimersToFile("AFTER");
    console.pushKeys("x");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(console.pendingKeys(), 0u);
    EXPECT_EQ(app.dump.image.ImageByte(53, 14), 0);
    const std::string before = InitialIdLine("BEFORE"), after = InitialIdLine("AFTER");
    ASSERT_FALSE(before.empty());
    EXPECT_NE(before.find(". 600 sec."), std::string::npos) << before;
    EXPECT_NE(after.find(". 597.3333 sec."), std::string::npos) << after;  // 0x5400 / 36

    // A new run loads the dump again: the change was never written anywhere.
    MemoryConsole restartConsole;
    App restarted(restartConsole);
    restarted.settings.splashPauseMs = 0;
    restartConsole.pushKey(std::string(1, keys::Enter));
    restartConsole.pushKeys("eF");
    restartConsole.pushKeys("AGAIN");
    restartConsole.pushKey(std::string(1, keys::Enter));
    restartConsole.pushKeys("x");
    ASSERT_EQ(RunProgram(restarted), 0);
    EXPECT_EQ(InitialIdLine("AGAIN"), before);
}

}  // namespace
}  // namespace telvaran::testing
