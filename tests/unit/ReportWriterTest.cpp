/*
 * Drives the report writer through its public calls and checks what lands on an in-memory console
 * or a channel. The order of calls is StartOutput for a destination, BeginReport, EmitLine for the
 * lines, then EndReport. Page numbers and a channel's failure last as long as the destination,
 * while a stop lasts until the next BeginReport. Screen tests queue their keys beforehand, because
 * a full page waits for one; print tests compare against text built by PrintedHeader and Footer.
 * Two small channels and a console defined here make failures and the order of screen refreshes
 * visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/ReportWriter.h"
#include "shell/App.h"
#include "support/Harness.h"

namespace telvaran {
namespace {

using testing::Harness;
using testing::SplitLines;

// The six lines that open every printed page, for the harness's fixed clock.
std::string PrintedHeader(const std::string& title) {
    // Date, blanks and time fill the width: 10 + 62 + 8 = 80. The text holds six line breaks, so
    // in the split output of a page the report's own first line has index 6, which several tests
    // rely on.
    return "\n12-22-2026" + std::string(62, ' ') + "10:00:00\n" + std::string(80, '_') + "\n      Report: " +
           title + "\n\n\n";
}

// Pads to 72 characters so that the page number starts in column 73; an input name longer than 52
// characters would be cut by the resize. The form feed follows the number directly, so the footer
// adds no line break to a page's count.
std::string Footer(const std::string& inputFile, int page) {
    std::string footer = "      [Input File: " + inputFile + "]";
    footer.resize(72, ' ');
    return footer + "Page " + std::to_string(page) + "\f";
}

std::string Line(int number) { return "line " + std::to_string(number); }

// A channel that takes a fixed number of writes, then fails like a full disk.
class FailingChannel : public Channel {
public:
    explicit FailingChannel(int goodWrites) : goodWrites_(goodWrites) {}
    ChannelKind kind() const override { return ChannelKind::File; }
    void write(std::string_view text) override {
        // Once failed, the channel leaves its counter and error code alone, so later writes change
        // nothing.
        if (errorCode() != 0) return;
        // With 7, the writes numbered 1 to 7 find the counter at 7 down to 1 and pass; the eighth
        // finds 0 and fails. The text of the failing write is not kept.
        if (goodWrites_-- <= 0) {
            fail(61);
            return;
        }
        text_ += text;
    }
    std::string text_;

private:
    int goodWrites_;
};

// Each test gets its own fixture, and with it a new app, console and file. Tests that loop over
// cases share one writer, so they have to empty the file and start the destination again
// themselves where a case needs a clean beginning.
class WriterTest : public ::testing::Test {
protected:
    void ToScreen() { Destination(h.app.screen); }
    void ToFile() { Destination(file); }
    // Starting a destination sets the page number back to 1 and forgets an earlier destination's
    // title starts. Tests that want numbers to run on must therefore not call this between
    // reports.
    void Destination(Channel& channel, PageForm form = PageForm::Pages) {
        h.app.writer.StartOutput(channel, "E2PROM.HEX", form);
    }
    void EmitLines(int count) {
        for (int number = 1; number <= count; ++number) h.app.writer.EmitLine(Line(number));
    }
    // The printed pages, each without its form feed.
    std::vector<std::string> Pages() const {
        // Call this once the last page has been ended: a page still open has no form feed yet and
        // fails the check. Empty output passes, since a report without lines prints nothing.
        EXPECT_TRUE(file.text().empty() || file.text().ends_with('\f')) << "text after the last form feed";
        return testing::SplitPages(file.text());
    }
    std::string ScreenRow(int row) const { return h.console.rowText(row); }

    Harness h;
    StringChannel file{ChannelKind::File};
};

// Report lines stand in rows 2 to 23, below the date bar in row 1 and above the title and prompt
// in row 25. With double spacing line n stands in row 2n, so the 11th is in row 22 and the 12th
// has to open a new page.
TEST(Writer, ScreenPageHoldsTwentyTwoLinesAndWaitsAtEachPageEnd) {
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
        Harness run;
        run.app.writer.StartOutput(run.app.screen, "E2PROM.HEX");
        // Ten keys are more than a case needs, so the number taken from the queue is the number of
        // waits.
        run.console.pushKeys("          ");
        run.app.writer.BeginReport("Timers", c.spacing, 0, 0);
        for (int number = 1; number <= c.lines; ++number) run.app.writer.EmitLine(Line(number));
        run.app.writer.EndReport();
        EXPECT_EQ(10 - run.console.pendingKeys(), static_cast<size_t>(c.waits));
        EXPECT_EQ(run.console.rowText(c.lastLineRow).substr(0, Line(c.lines).size() + 1), Line(c.lines) + " ");
        EXPECT_EQ(run.console.rowText(25).substr(55, 25), "PRESS ANY KEY TO CONTINUE");
    }
}

TEST_F(WriterTest, ScreenHeaderShowsDateBarAndTitleRow) {
    ToScreen();
    h.console.pushKeys(" ");
    // The blanks around the title are there to be trimmed: the shown title is 8 + 6 = 14
    // characters long, so bar colours end at column 14 of row 25. The left indent of 17 puts the
    // text in column 18.
    h.app.writer.BeginReport("  Timers  ", 1, 17, 0);
    h.app.writer.EmitLine("first");
    EXPECT_EQ(ScreenRow(1), "12-22-2026" + std::string(62, ' ') + "10:00:00");
    EXPECT_EQ(ScreenRow(2), std::string(17, ' ') + "first" + std::string(58, ' '));
    EXPECT_EQ(ScreenRow(25).substr(0, 15), "Report: Timers ");
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(h.console.attrAt(1, column), h.app.scheme.BarColors());
    EXPECT_EQ(h.console.attrAt(25, 14), h.app.scheme.BarColors());
    EXPECT_EQ(h.console.attrAt(25, 15), h.app.scheme.NormalColors());
    EXPECT_EQ(h.console.attrAt(2, 18), h.app.scheme.NormalColors());
    h.app.writer.EndReport();
    // Columns count from 1 here but substr counts from 0, so the prompt at offset 55 begins in
    // column 56. Its 25 characters end at column 80.
    EXPECT_EQ(h.console.attrAt(25, 56), h.app.scheme.BlinkColors());
}

TEST_F(WriterTest, KeepPromptRowKeepsRowTwentyFourOnlyWhenSet) {
    // True comes first, so the second pass also shows that the setting can be taken back on the
    // same writer.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        ToScreen();
        h.console.writeAt(24, 1, "Which list?");
        h.console.writeAt(23, 1, "old row 23");
        h.app.writer.KeepPromptRow(keep);
        h.app.writer.BeginReport("Toll", 1, 0, 0);
        h.app.writer.EmitLine("first");
        EXPECT_EQ(ScreenRow(24).substr(0, 11), keep ? "Which list?" : std::string(11, ' '));
        // Row 23 belongs to the report's lines and is cleared either way. Row 24 lies below them,
        // so a prompt kept there is not overwritten by a full page.
        EXPECT_EQ(ScreenRow(23).substr(0, 10), std::string(10, ' '));
        EXPECT_EQ(ScreenRow(25).substr(0, 12), "Report: Toll");
        EXPECT_EQ(h.console.cursor(), (CursorPos{3, 1}));
    }
}

TEST_F(WriterTest, EscAtFirstScreenWaitDropsTheRestAndRewritesThePromptWithoutWaiting) {
    ToScreen();
    h.console.pushKey(std::string(1, keys::Escape));
    h.app.writer.BeginReport("Messages", 1, 0, 0);
    EmitLines(80);
    EXPECT_TRUE(h.app.writer.Stopped());
    EXPECT_EQ(ScreenRow(2).substr(0, 7), "line 1 ");  // no second page was started
    EXPECT_EQ(ScreenRow(23).substr(0, 7), "line 22");
    // Removes the prompt left by the first wait, so that the one found afterwards must come from
    // EndReport.
    h.console.clearRows(25, 25);
    h.app.writer.EndReport();
    EXPECT_EQ(ScreenRow(25).substr(55, 25), "PRESS ANY KEY TO CONTINUE");
    EXPECT_FALSE(h.console.scriptExhausted()) << "a wait after the ESC";
}

// ESC polled while a report works (Stop): the rest of its lines are dropped, its page
// end still happens, and the next report writes again.
TEST_F(WriterTest, StopDropsTheReportsLinesButNotItsPageEndUntilTheNextReport) {
    ToFile();
    h.app.writer.BeginReport("First", 1, 0, 0);
    h.app.writer.EmitLine("kept");
    h.app.writer.Stop();
    EXPECT_TRUE(h.app.writer.Stopped());
    h.app.writer.EmitLine("dropped");
    h.app.writer.EndReport();
    h.app.writer.BeginReport("Second", 1, 0, 0);
    EXPECT_FALSE(h.app.writer.Stopped());
    h.app.writer.EmitLine("written");
    h.app.writer.EndReport();
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    // A page takes 51 lines at single spacing. One is used here, so 50 breaks fill the rest and
    // two more lead to the footer: 6 + 1 + 52 = 59 breaks, with the footer as the 60th line.
    const std::string filling(51 + 1, '\n');
    EXPECT_EQ(pages[0] + "\f", PrintedHeader("First") + "     kept\n" + filling + Footer("E2PROM.HEX", 1));
    EXPECT_EQ(pages[1] + "\f", PrintedHeader("Second") + "     written\n" + filling + Footer("E2PROM.HEX", 2));
}

TEST_F(WriterTest, LongPrinterLineBreaksAtLastBlankWithinWidth) {
    ToFile();
    // Blanks at characters 60 and 74: 74 lies past the width of 73, so 60 is the break.
    const std::string text = std::string(59, 'a') + " " + std::string(13, 'b') + " " + std::string(26, 'c');
    ASSERT_EQ(text.size(), 100u);
    // The last argument is the wrap indent, which goes before continuation lines on top of the
    // margin of 5.
    h.app.writer.BeginReport("Messages", 1, 0, 4);
    h.app.writer.EmitLine(text);
    h.app.writer.EndReport();
    const auto lines = SplitLines(file.text());
    ASSERT_GE(lines.size(), 8u);
    // The blank at the break stays at the end of the first line, so no character is lost. The
    // other 40 characters fit on one continuation with its indent of 4.
    EXPECT_EQ(lines[6], "     " + text.substr(0, 60));
    EXPECT_EQ(lines[7], "     " + std::string(4, ' ') + text.substr(60));
}

TEST_F(WriterTest, BreakingCutsAndAlwaysMakesProgress) {
    struct Case {
        const char* name;
        std::string text;
        int leftIndent, wrapIndent;
        std::vector<std::string> lines;  // after the margin of 5
    };
    const std::string y100(100, 'y');
    // The width is 78 - 5 = 73, less the left indent. A continuation's indent counts toward it:
    // with a wrap indent of 10, 63 characters fit. The blanks of that indent must not serve as a
    // break, or a line would hold the indent alone and leave the same text to place again. With a
    // left indent of 3 and a wrap indent of 2, a continuation gets 3 + 2 = 5 blanks after the left
    // indent that each line has.
    const Case cases[] = {
        {"no blank: cut at exactly the width", std::string(100, 'x'), 0, 0,
         {std::string(73, 'x'), std::string(27, 'x')}},
        {"the leading character is never a break", " " + std::string(99, 'x'), 0, 0,
         {" " + std::string(72, 'x'), std::string(27, 'x')}},
        {"left indent narrows the width", std::string(80, 'x'), 3, 2,
         {std::string(70, 'x'), std::string(5, ' ') + std::string(10, 'x')}},
        {"a continuation of indent and one long word is cut at the width", "ab " + y100, 0, 10,
         {"ab ", std::string(10, ' ') + std::string(63, 'y'), std::string(10, ' ') + std::string(37, 'y')}},
        {"a word exactly filling the continuation", std::string(70, 'a') + " " + std::string(63, 'y') + " zz", 0, 10,
         {std::string(70, 'a') + " ", std::string(10, ' ') + std::string(63, 'y'), std::string(10, ' ') + " zz"}},
        {"a leading blank run still breaks as given first", "  " + y100, 0, 4,
         {"  ", std::string(4, ' ') + std::string(69, 'y'), std::string(4, ' ') + std::string(31, 'y')}},
        {"later blanks still break normally", "ab " + std::string(40, 'y') + " " + std::string(40, 'z'), 0, 10,
         {"ab " + std::string(40, 'y') + " ", std::string(10, ' ') + std::string(40, 'z')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = StringChannel(ChannelKind::File);
        ToFile();
        h.app.writer.BeginReport("Messages", 1, c.leftIndent, c.wrapIndent);
        h.app.writer.EmitLine(c.text);
        // The report is not ended here, so the file holds the six header lines and the pieces,
        // without filling or footer.
        const auto lines = SplitLines(file.text());
        ASSERT_EQ(lines.size(), 6 + c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[6 + i], "     " + std::string(c.leftIndent, ' ') + c.lines[i]) << i;
    }
}

// Whether a line is broken at all is measured against 73, without the left indent; the indent only
// narrows the place of the break. These 70 characters exceed 56 but not 73, so they stay whole and
// run to column 17 + 5 + 70 = 92. With an indent of 3, 80 characters exceed 73 and are cut at 70.
TEST_F(WriterTest, TextBetweenBothWidthsIsWrittenUnbroken) {
    ToFile();
    h.app.writer.BeginReport("Timers", 1, 17, 0);
    const std::string text(70, 'x');  // above 78 - 17 - 5, below 78 - 5
    h.app.writer.EmitLine(text);
    EXPECT_EQ(SplitLines(file.text()).at(6), std::string(22, ' ') + text);
}

TEST_F(WriterTest, PrintedPageHasHeaderLinesAndFooter) {
    ToFile();
    // Two pages before, as an earlier report of a print-all run leaves them.
    h.app.writer.BeginReport("Earlier", 1, 0, 0);
    h.app.writer.EmitLine("first");
    // Ends page 1 without ending the report, so the next line opens page 2 under the same title.
    h.app.writer.EmitLine("", LineMode::LineEndPage);
    h.app.writer.EmitLine("second");
    h.app.writer.EndReport();
    // Empties the file but keeps the destination, as ToFile is not called again. The page number
    // therefore runs on, and the next page is 3.
    file = StringChannel(ChannelKind::File);
    h.app.writer.BeginReport(" Timers ", 1, 0, 0);
    h.app.writer.EmitLine("only");
    h.app.writer.EndReport();
    const std::string expected = PrintedHeader("Timers") + "     only\n" + std::string(51 + 1, '\n') +
                                 std::string(6, ' ') + "[Input File: E2PROM.HEX]" + std::string(72 - 30, ' ') +
                                 "Page 3\f";
    EXPECT_EQ(file.text(), expected);
    // Checks the Footer helper against text spelled out by hand, since other tests build their
    // expectations with it. The part before the padding is 6 + 24 = 30 characters, which leaves 42
    // blanks up to 72.
    EXPECT_EQ(Footer("E2PROM.HEX", 3), std::string(6, ' ') + "[Input File: E2PROM.HEX]" + std::string(42, ' ') + "Page 3\f");
    // After a page end the number is already that of the next page, and the line count starts
    // over.
    EXPECT_EQ(h.app.writer.PageNumber(), 4);
    EXPECT_EQ(h.app.writer.LineCount(), 0);
}

// A page end with no page open (no line since the last page end) writes nothing: printed
// output holds only whole pages with their headers, however a report ends.
TEST_F(WriterTest, APageEndWithNoPageOpenWritesNothing) {
    struct Case {
        const char* name;
        void (*report)(ReportWriter&);
        size_t pages;
    };
    const Case cases[] = {
        {"a report with no lines", [](ReportWriter& writer) { writer.EndReport(); }, 0},
        {"an end right after a page end",
         [](ReportWriter& writer) {
             writer.EmitLine("only");
             writer.EmitLine("", LineMode::LineEndPage);
             writer.EndReport();
         },
         1},
        {"a stopped report that ends its page, then a part of its own",
         [](ReportWriter& writer) {
             // This line opened a page, so the page end after the stop still completes it. The
             // dropped line under the new title opens none, so the second page end has nothing to
             // write and that title never reaches the file.
             writer.EmitLine("before the stop");
             writer.Stop();
             writer.EmitLine("dropped");
             writer.EmitLine("", LineMode::LineEndPage);
             writer.NewTitledPage("Second Part");
             writer.EmitLine("dropped too");
             writer.EmitLine("", LineMode::LineEndPage);
         },
         1},
        {"a report stopped before its first line",
         [](ReportWriter& writer) {
             writer.Stop();
             writer.EmitLine("dropped");
             writer.EndReport();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = StringChannel(ChannelKind::File);
        ToFile();
        h.app.writer.BeginReport("Timers", 1, 0, 0);
        c.report(h.app.writer);
        const std::vector<std::string> pages = Pages();
        ASSERT_EQ(pages.size(), c.pages);
        // A search from the end that may match only at position 0 is a test for how the page
        // begins.
        for (const std::string& page : pages) EXPECT_EQ(page.rfind(PrintedHeader("Timers"), 0), 0u) << page;
        // The number moves only when a page is written: it stays 1 after a report without lines
        // and is 2 after one page.
        EXPECT_EQ(h.app.writer.PageNumber(), static_cast<int>(c.pages) + 1);
    }
}

TEST_F(WriterTest, EveryPrintedPageHasSixtyLinesBeforeItsFormFeed) {
    struct Case {
        const char* name;
        int spacing;
        int lines;
        bool longLines;
    };
    const Case cases[] = {
        {"single spacing", 1, 130, false},
        {"double spacing runs one over", 2, 70, false},
        {"double spacing with broken lines", 2, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = StringChannel(ChannelKind::File);
        ToFile();
        // Two reports in a row, as under print-all: each starts a page, numbers run on.
        for (const char* title : {"First", "Second"}) {
            h.app.writer.BeginReport(title, c.spacing, 0, 2);
            for (int number = 1; number <= c.lines; ++number)
                h.app.writer.EmitLine(c.longLines ? Line(number) + " " + std::string(80, 'w') : Line(number));
            h.app.writer.EndReport();
        }
        const auto pages = Pages();
        ASSERT_GE(pages.size(), 4u);
        for (size_t page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE(page);
            // The footer ends in a form feed, not a line break, so 59 breaks make 60 lines.
            EXPECT_EQ(std::count(pages[page].begin(), pages[page].end(), '\n') + 1, 60);
            EXPECT_EQ(pages[page].substr(0, 11), "\n12-22-2026");
            // The part up to the last break is taken from the page itself, so this compares the
            // last line alone. The page index runs across both reports, which shows that numbering
            // does not restart with the second.
            EXPECT_EQ(pages[page] + "\f", pages[page].substr(0, pages[page].rfind('\n') + 1) +
                                              Footer("E2PROM.HEX", static_cast<int>(page) + 1));
        }
    }
}

TEST_F(WriterTest, PrintingNoticeBoxOnTheScreen) {
    ToFile();
    h.console.setCursor(5, 7);
    const std::string title = "Remote Base/Link & TM-274 Data and more text";
    h.app.writer.BeginReport("  " + title, 1, 0, 0);
    h.app.writer.EmitLine("first");
    // The box is 48 columns wide from column 16, in rows 8 to 14, which leaves 46 inside the
    // frame.
    const std::string inner(46, static_cast<char>(205));
    const std::string blanks(46, ' ');
    const std::string side = "\xBA" + blanks + "\xBA";
    EXPECT_EQ(ScreenRow(8).substr(15, 48), "\xC9" + inner + "\xBB");
    EXPECT_EQ(ScreenRow(9).substr(15, 48), side);
    // Ten characters come before the title and one blank after it, so a longer title is cut to 46
    // - 11 = 35 characters.
    EXPECT_EQ(ScreenRow(10).substr(15, 48), "\xBA  Report: " + title.substr(0, 35) + " \xBA");
    EXPECT_EQ(ScreenRow(11).substr(15, 48), side);
    EXPECT_EQ(ScreenRow(12).substr(15, 48), "\xBA" + std::string(17, ' ') + "NOW PRINTING" + std::string(17, ' ') + "\xBA");
    EXPECT_EQ(ScreenRow(13).substr(15, 48), side);
    EXPECT_EQ(ScreenRow(14).substr(15, 48), "\xC8" + inner + "\xBC");
    EXPECT_EQ(ScreenRow(7), std::string(80, ' '));
    // The words start in column 16 + 1 + 17 = 34. They alone blink; the column before them keeps
    // the box colours.
    EXPECT_EQ(h.console.attrAt(12, 34), h.app.scheme.BlinkColors());
    EXPECT_EQ(h.console.attrAt(12, 33), h.app.scheme.BoxColors());
    EXPECT_EQ(h.console.attrAt(10, 27), h.app.scheme.BoxColors());
    // Drawing the notice leaves the cursor where it stood before the report.
    EXPECT_EQ(h.console.cursor(), (CursorPos{5, 7}));
}

// The notice is drawn once and found again on later pages; a page after anything else
// changed the screen, or of another report, shows it as freshly drawn.
TEST_F(WriterTest, EveryPrintedPageShowsTheNoticeAsDrawn) {
    // Copies the whole screen cell by cell, so that stray text outside the box counts as a
    // difference too.
    const auto cells = [this] {
        std::vector<Cell> all;
        for (int row = 1; row <= Console::Rows; ++row)
            for (int column = 1; column <= Console::Columns; ++column) all.push_back(h.console.cellAt(row, column));
        return all;
    };
    ToFile();
    h.app.writer.BeginReport("Timers", 1, 0, 0);
    h.app.writer.EmitLine("first");
    const std::vector<Cell> drawn = cells();
    // A progress bar and other colours between pages.
    h.console.setAttr(h.app.scheme.BarColors());
    h.console.writeAt(24, 5, "progress");
    h.console.setCursor(3, 4);
    // The first line already stands on page 1, so 50 of these fill it to 51 and the last one opens
    // page 2. The text in row 24 must be gone by then, while the cursor stays where the test moved
    // it.
    EmitLines(51);  // the 51st line opens page 2
    EXPECT_EQ(cells(), drawn);
    EXPECT_EQ(h.console.attr(), h.app.scheme.NormalColors());
    EXPECT_EQ(h.console.cursor(), (CursorPos{3, 4}));
    // Only the colours changed: the page finds the notice and restores them.
    h.console.setAttr(h.app.scheme.BlinkColors());
    // Page 2 holds one line at this point, so again the last of the 51 opens a page.
    EmitLines(51);
    EXPECT_EQ(cells(), drawn);
    EXPECT_EQ(h.console.attr(), h.app.scheme.NormalColors());
    h.app.writer.EndReport();
    h.app.writer.BeginReport("Second", 1, 0, 0);
    h.app.writer.EmitLine("first");
    // A notice still on screen from the earlier report must not be taken for this one, as its
    // title differs. The title is padded to the frame: 10 + 6 + 30 = 46.
    EXPECT_EQ(ScreenRow(10).substr(15, 48), "\xBA  Report: Second" + std::string(30, ' ') + "\xBA");
}

// A console that notes what the terminal would show at each refresh.
class PresentingConsole : public MemoryConsole {
public:
    // Row 12 is the one that holds the words NOW PRINTING. A copy for each refresh gives both the
    // number of refreshes and what they showed.
    void present() override { shownRow12.push_back(rowText(12)); }
    std::vector<std::string> shownRow12;
};

// A channel that notes how many refreshes the screen had before each write.
class WatchingChannel : public Channel {
public:
    explicit WatchingChannel(const PresentingConsole& console) : console_(console) {}
    ChannelKind kind() const override { return ChannelKind::Printer; }
    // The text itself is ignored; an entry of 0 would mean a write that came before the first
    // refresh.
    void write(std::string_view) override { presentsBeforeWrite.push_back(console_.shownRow12.size()); }
    std::vector<size_t> presentsBeforeWrite;

private:
    // Held by reference, so the console must outlive the channel; the test declares it first.
    const PresentingConsole& console_;
};

TEST(Writer, PrintingNoticeReachesTheTerminalBeforeThePageGoesOut) {
    PresentingConsole console;
    App app(console);
    WatchingChannel printer(console);
    app.writer.StartOutput(printer, "E2PROM.HEX");
    app.writer.BeginReport("Timers", 1, 0, 0);
    // Page 1 takes 51 of these lines and page 2 the other nine. The report is not ended, but the
    // notice is due when a page opens, so two refreshes are expected.
    for (int number = 1; number <= 60; ++number) app.writer.EmitLine(Line(number));  // two pages
    ASSERT_FALSE(printer.presentsBeforeWrite.empty());
    ASSERT_GE(printer.presentsBeforeWrite.front(), 1u) << "the first page went out before the notice was shown";
    EXPECT_NE(console.shownRow12.back().find("NOW PRINTING"), std::string::npos);
    EXPECT_EQ(console.shownRow12.size(), 2u) << "one refresh per printed page";
}

TEST_F(WriterTest, ChannelFailureKeepsWhatWasWrittenAndDropsTheRest) {
    FailingChannel failing(7);  // the header's six lines and the first line, a write each
    Destination(failing);
    h.app.writer.BeginReport("Timers", 1, 0, 0);
    EmitLines(3);
    const std::string written = failing.text_;
    EXPECT_EQ(h.app.writer.FailureCode(), 61);
    EXPECT_TRUE(h.app.writer.Stopped());
    // A new report clears a stop, not the failure: output stays off for the destination.
    h.app.writer.BeginReport("Messages", 1, 0, 0);
    EXPECT_TRUE(h.app.writer.Stopped());
    EmitLines(3);
    h.app.writer.EndReport();
    // Raw text written past EmitLine is held back after a failure as well.
    h.app.writer.WriteToChannel("more");
    EXPECT_EQ(failing.text_, written);
    EXPECT_EQ(written, PrintedHeader("Timers") + "     line 1\n");
}

TEST_F(WriterTest, PlainOutputIsIndentAndTextOnly) {
    Destination(file, PageForm::Plain);
    // The spacing of 2 has no effect in plain form, and neither do the margin of 5, the line width
    // or the page end: 100 characters stay on one line after the indent of 3.
    h.app.writer.BeginReport("Timers", 2, 3, 0);
    h.app.writer.EmitLine(std::string(100, 'x'));
    h.app.writer.EmitLine("", LineMode::LineEndPage);
    h.app.writer.EmitLine("short");
    h.app.writer.EndReport();
    // Raw text goes out as given, without an indent or a line break added.
    h.app.writer.WriteToChannel("raw");
    EXPECT_EQ(file.text(), "   " + std::string(100, 'x') + "\n   short\nraw");
}

// Where each title's lines begin: a title without lines has none, a title set again
// starts anew, and every line break on the channel counts.
TEST_F(WriterTest, PlainOutputNotesWhereEachTitlesLinesBegin) {
    Destination(file, PageForm::Plain);
    ReportWriter& writer = h.app.writer;
    // No line is written before the next title is set, so this title gets no start.
    writer.BeginReport("Courtesy Tone Parameters", 1, 0, 0);
    writer.NewTitledPage(" Courtesy Tone 1");
    EmitLines(2);
    writer.WriteToChannel("\n");
    writer.EmitLine("", LineMode::LineEndPage);
    writer.NewTitledPage("Empty");
    writer.NewTitledPage(" Courtesy Tone 2");
    EmitLines(1);
    writer.BeginReport(" Courtesy Tone 2", 1, 0, 0);
    EmitLines(1);
    writer.Stop();
    writer.NewTitledPage("Stopped");
    EmitLines(1);
    using Starts = std::vector<std::pair<int, std::string>>;
    Starts starts;
    for (const TitleStart& start : writer.TitleStarts()) starts.emplace_back(start.line, start.title);
    // Titles are noted without their leading blank. The one set after the stop is absent, as its
    // line was dropped.
    EXPECT_EQ(starts, (Starts{{0, "Courtesy Tone 1"}, {3, "Courtesy Tone 2"}, {4, "Courtesy Tone 2"}}));
    EXPECT_EQ(SplitLines(file.text()).size(), 5u);

    // A new destination forgets them.
    StringChannel other(ChannelKind::File);
    Destination(other, PageForm::Plain);
    EXPECT_TRUE(writer.TitleStarts().empty());
}

}  // namespace
}  // namespace telvaran
