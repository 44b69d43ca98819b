#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/ReportWriter.h"
#include "support/MemoryConsole.h"
#include "shell/ReportScreen.h"
#include "support/ReportRun.h"

// The writer's pages on the console (the shell's ScreenPages): screen pages and their
// waits, the page header's colours, and the printing notice shown while a file or the
// printer takes the pages.
namespace telvaran {
namespace {

using testing::ScreenRun;

std::string Line(int number) { return "line " + std::to_string(number); }

class ScreenPagesTest : public ::testing::Test {
protected:
    void ToScreen() { Destination(h.screen); }
    void ToFile() { Destination(file); }
    void Destination(Channel& channel) { h.writer.StartOutput(channel, "E2PROM.HEX"); }
    void EmitLines(int count) {
        for (int number = 1; number <= count; ++number) h.writer.EmitLine(Line(number));
    }
    std::string ScreenRow(int row) const { return h.console.rowText(row); }

    ScreenRun h;
    StringChannel file{ChannelKind::File};
};

TEST(ScreenPages, ScreenPageHoldsTwentyTwoLinesAndWaitsAtEachPageEnd) {
    struct Case {
        int lines, spacing, waits;
        int lastLineRow;  // where the last line stands on the last page
    };
    const Case cases[] = {
        {22, 1, 1, 23},  // exactly one page: the only wait is at the report's end
        {23, 1, 2, 2},   // the 23rd line waits first and opens a second page
        {11, 2, 1, 22},  // double spacing: 11 lines fill a page
        {12, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ScreenRun run;
        run.writer.StartOutput(run.screen, "E2PROM.HEX");
        run.console.pushKeys("          ");
        run.writer.BeginReport("Timers", c.spacing, 0, 0);
        for (int number = 1; number <= c.lines; ++number) run.writer.EmitLine(Line(number));
        run.writer.EndReport();
        EXPECT_EQ(10 - run.console.pendingKeys(), static_cast<size_t>(c.waits));
        EXPECT_EQ(run.console.rowText(c.lastLineRow).substr(0, Line(c.lines).size() + 1), Line(c.lines) + " ");
        EXPECT_EQ(run.console.rowText(25).substr(55, 25), "PRESS ANY KEY TO CONTINUE");
    }
}

TEST_F(ScreenPagesTest, ScreenHeaderShowsDateBarAndTitleRow) {
    ToScreen();
    h.console.pushKeys(" ");
    h.writer.BeginReport("  Timers  ", 1, 17, 0);
    h.writer.EmitLine("first");
    EXPECT_EQ(ScreenRow(1), "12-22-2026" + std::string(62, ' ') + "10:00:00");
    EXPECT_EQ(ScreenRow(2), std::string(17, ' ') + "first" + std::string(58, ' '));
    EXPECT_EQ(ScreenRow(25).substr(0, 15), "Report: Timers ");
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(h.console.attrAt(1, column), h.scheme.BarColors());
    EXPECT_EQ(h.console.attrAt(25, 14), h.scheme.BarColors());
    EXPECT_EQ(h.console.attrAt(25, 15), h.scheme.NormalColors());
    EXPECT_EQ(h.console.attrAt(2, 18), h.scheme.NormalColors());
    h.writer.EndReport();
    EXPECT_EQ(h.console.attrAt(25, 56), h.scheme.BlinkColors());
}

TEST_F(ScreenPagesTest, KeepPromptRowKeepsRowTwentyFourOnlyWhenSet) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        ToScreen();
        h.console.writeAt(24, 1, "Which list?");
        h.console.writeAt(23, 1, "old row 23");
        h.writer.KeepPromptRow(keep);
        h.writer.BeginReport("Toll", 1, 0, 0);
        h.writer.EmitLine("first");
        EXPECT_EQ(ScreenRow(24).substr(0, 11), keep ? "Which list?" : std::string(11, ' '));
        EXPECT_EQ(ScreenRow(23).substr(0, 10), std::string(10, ' '));
        EXPECT_EQ(ScreenRow(25).substr(0, 12), "Report: Toll");
        EXPECT_EQ(h.console.cursor(), (CursorPos{3, 1}));
    }
}

TEST_F(ScreenPagesTest, EscAtFirstScreenWaitDropsTheRestAndRewritesThePromptWithoutWaiting) {
    ToScreen();
    h.console.pushKey(std::string(1, keys::Escape));
    h.writer.BeginReport("Messages", 1, 0, 0);
    EmitLines(80);
    EXPECT_TRUE(h.writer.Stopped());
    EXPECT_EQ(ScreenRow(2).substr(0, 7), "line 1 ");  // no second page was started
    EXPECT_EQ(ScreenRow(23).substr(0, 7), "line 22");
    h.console.clearRows(25, 25);
    h.writer.EndReport();
    EXPECT_EQ(ScreenRow(25).substr(55, 25), "PRESS ANY KEY TO CONTINUE");
    EXPECT_FALSE(h.console.scriptExhausted()) << "a wait after the ESC";
}

TEST_F(ScreenPagesTest, PrintingNoticeBoxOnTheScreen) {
    ToFile();
    h.console.setCursor(5, 7);
    const std::string title = "Remote Base/Link & TM-274 Data and more text";
    h.writer.BeginReport("  " + title, 1, 0, 0);
    h.writer.EmitLine("first");
    const std::string inner(46, static_cast<char>(205));
    const std::string blanks(46, ' ');
    const std::string side = "\xBA" + blanks + "\xBA";
    EXPECT_EQ(ScreenRow(8).substr(15, 48), "\xC9" + inner + "\xBB");
    EXPECT_EQ(ScreenRow(9).substr(15, 48), side);
    EXPECT_EQ(ScreenRow(10).substr(15, 48), "\xBA  Report: " + title.substr(0, 35) + " \xBA");
    EXPECT_EQ(ScreenRow(11).substr(15, 48), side);
    EXPECT_EQ(ScreenRow(12).substr(15, 48), "\xBA" + std::string(17, ' ') + "NOW PRINTING" + std::string(17, ' ') + "\xBA");
    EXPECT_EQ(ScreenRow(13).substr(15, 48), side);
    EXPECT_EQ(ScreenRow(14).substr(15, 48), "\xC8" + inner + "\xBC");
    EXPECT_EQ(ScreenRow(7), std::string(80, ' '));
    EXPECT_EQ(h.console.attrAt(12, 34), h.scheme.BlinkColors());
    EXPECT_EQ(h.console.attrAt(12, 33), h.scheme.BoxColors());
    EXPECT_EQ(h.console.attrAt(10, 27), h.scheme.BoxColors());
    EXPECT_EQ(h.console.cursor(), (CursorPos{5, 7}));
}

// The notice is drawn once and found again on later pages; a page after anything else
// changed the screen, or of another report, shows it as freshly drawn.
TEST_F(ScreenPagesTest, EveryPrintedPageShowsTheNoticeAsDrawn) {
    const auto cells = [this] {
        std::vector<Cell> all;
        for (int row = 1; row <= Console::Rows; ++row)
            for (int column = 1; column <= Console::Columns; ++column) all.push_back(h.console.cellAt(row, column));
        return all;
    };
    ToFile();
    h.writer.BeginReport("Timers", 1, 0, 0);
    h.writer.EmitLine("first");
    const std::vector<Cell> drawn = cells();
    // A progress bar and other colours between pages.
    h.console.setAttr(h.scheme.BarColors());
    h.console.writeAt(24, 5, "progress");
    h.console.setCursor(3, 4);
    EmitLines(51);  // the 51st line opens page 2
    EXPECT_EQ(cells(), drawn);
    EXPECT_EQ(h.console.attr(), h.scheme.NormalColors());
    EXPECT_EQ(h.console.cursor(), (CursorPos{3, 4}));
    // Only the colours changed: the page finds the notice and restores them.
    h.console.setAttr(h.scheme.BlinkColors());
    EmitLines(51);
    EXPECT_EQ(cells(), drawn);
    EXPECT_EQ(h.console.attr(), h.scheme.NormalColors());
    h.writer.EndReport();
    h.writer.BeginReport("Second", 1, 0, 0);
    h.writer.EmitLine("first");
    EXPECT_EQ(ScreenRow(10).substr(15, 48), "\xBA  Report: Second" + std::string(30, ' ') + "\xBA");
}

// A console that notes what the terminal would show at each refresh.
class PresentingConsole : public MemoryConsole {
public:
    void present() override { shownRow12.push_back(rowText(12)); }
    std::vector<std::string> shownRow12;
};

// A channel that notes how many refreshes the screen had before each write.
class WatchingChannel : public Channel {
public:
    explicit WatchingChannel(const PresentingConsole& console) : console_(console) {}
    ChannelKind kind() const override { return ChannelKind::Printer; }
    void write(std::string_view) override { presentsBeforeWrite.push_back(console_.shownRow12.size()); }
    std::vector<size_t> presentsBeforeWrite;

private:
    const PresentingConsole& console_;
};

TEST(ScreenPages, PrintingNoticeReachesTheTerminalBeforeThePageGoesOut) {
    testing::ScreenRunOn<PresentingConsole> run;
    const PresentingConsole& console = run.console;
    WatchingChannel printer(console);
    run.writer.StartOutput(printer, "E2PROM.HEX");
    run.writer.BeginReport("Timers", 1, 0, 0);
    for (int number = 1; number <= 60; ++number) run.writer.EmitLine(Line(number));  // two pages
    ASSERT_FALSE(printer.presentsBeforeWrite.empty());
    ASSERT_GE(printer.presentsBeforeWrite.front(), 1u) << "the first page went out before the notice was shown";
    EXPECT_NE(console.shownRow12.back().find("NOW PRINTING"), std::string::npos);
    EXPECT_EQ(console.shownRow12.size(), 2u) << "one refresh per printed page";
}

}  // namespace
}  // namespace telvaran
