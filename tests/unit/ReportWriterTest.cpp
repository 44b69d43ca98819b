/*
 * Drives a ReportWriter into channels held in memory and compares the exact text that arrives. A
 * test points the writer at a channel with ToFile or Destination, runs BeginReport, some lines and
 * usually EndReport, and then reads the channel back. Page numbers, the stop and the failure
 * belong to the writer, not the channel: emptying the channel alone lets the numbers run on, while
 * naming the destination again starts them at 1. PrintedHeader and Footer build the expected frame
 * around a page's lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/ReportWriter.h"
#include "platform/HostError.h"
#include "support/PageText.h"
#include "support/PageWriter.h"

namespace telvaran {
namespace {

using testing::SplitLines;

// The six lines that open every printed page, for the test writer's fixed clock.
std::string PrintedHeader(const std::string& title) {
    // Date, 62 blanks and time make 10 + 62 + 8 = 80 characters, as wide as the rule below them.
    // The text holds six line breaks, so a page's first text line is at index 6 after SplitLines.
    return "\n12-22-2026" + std::string(62, ' ') + "10:00:00\n" + std::string(80, '_') + "\n      Report: " +
           title + "\n\n\n";
}

// The page number starts after 72 characters, whatever the file name's length: resize pads a short
// text and would cut a long one. No line break follows, only the form feed, so the footer is the
// page's last line.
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
        // Once failed, the channel keeps its first error code and takes no more text.
        if (errorCode() != 0) return;
        // With 7 good writes the counter goes from 7 to 0 over seven calls, and the eighth finds 0
        // and fails. Nothing of the failing write is kept.
        if (goodWrites_-- <= 0) {
            fail(errorcode::DiskFull);
            return;
        }
        text_ += text;
    }
    std::string text_;

private:
    int goodWrites_;
};

class WriterTest : public ::testing::Test {
protected:
    void ToFile() { Destination(file); }
    // Calling this again, even for the same channel, starts a new output with page numbers from 1.
    void Destination(Channel& channel, PageForm form = PageForm::Pages) {
        h.writer.StartOutput(channel, "E2PROM.HEX", form);
    }
    void EmitLines(int count) {
        for (int number = 1; number <= count; ++number) h.writer.EmitLine(Line(number));
    }
    // The printed pages, each without its form feed.
    std::vector<std::string> Pages() const {
        // Text after the last form feed would be a page that was begun and not ended, so it is
        // reported here for the tests that read pages this way.
        EXPECT_TRUE(file.text().empty() || file.text().ends_with('\f')) << "text after the last form feed";
        return testing::SplitPages(file.text());
    }

    testing::PageWriter h;
    StringChannel file{ChannelKind::File};
};

// ESC polled while a report works (Stop): the rest of its lines are dropped, its page
// end still happens, and the next report writes again.
TEST_F(WriterTest, StopDropsTheReportsLinesButNotItsPageEndUntilTheNextReport) {
    ToFile();
    h.writer.BeginReport("First", 1, 0, 0);
    h.writer.EmitLine("kept");
    h.writer.Stop();
    EXPECT_TRUE(h.writer.Stopped());
    h.writer.EmitLine("dropped");
    h.writer.EndReport();
    h.writer.BeginReport("Second", 1, 0, 0);
    EXPECT_FALSE(h.writer.Stopped());
    h.writer.EmitLine("written");
    h.writer.EndReport();
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    const std::string filling(51 + 1, '\n');
    EXPECT_EQ(pages[0] + "\f", PrintedHeader("First") + "     kept\n" + filling + Footer("E2PROM.HEX", 1));
    EXPECT_EQ(pages[1] + "\f", PrintedHeader("Second") + "     written\n" + filling + Footer("E2PROM.HEX", 2));
}

TEST_F(WriterTest, LongPrinterLineBreaksAtLastBlankWithinWidth) {
    ToFile();
    // Blanks at characters 60 and 74: 74 lies past the width of 73, so 60 is the break.
    const std::string text = std::string(59, 'a') + " " + std::string(13, 'b') + " " + std::string(26, 'c');
    ASSERT_EQ(text.size(), 100u);
    h.writer.BeginReport("Messages", 1, 0, 4);
    h.writer.EmitLine(text);
    h.writer.EndReport();
    const auto lines = SplitLines(file.text());
    ASSERT_GE(lines.size(), 8u);
    // The blank at the break stays at the end of the first line. The other 40 characters follow
    // after the margin of 5 and the wrap indent of 4.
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
    // The width is 78 less the margin of 5, so 73, and less the left indent where there is one.
    // With left indent 3 and wrap indent 2 the cut falls at 70, and the continuation carries 3 + 2
    // = 5 blanks of its own behind the margin and left indent that the loop below adds. A wrap
    // indent of 10 leaves 63 characters for a long word: its blanks are not taken as a break,
    // since breaking there would move no text forward.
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
        h.writer.BeginReport("Messages", 1, c.leftIndent, c.wrapIndent);
        h.writer.EmitLine(c.text);
        const auto lines = SplitLines(file.text());
        // The report is not ended here, so no filling or footer follows and the count can be
        // exact.
        ASSERT_EQ(lines.size(), 6 + c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[6 + i], "     " + std::string(c.leftIndent, ' ') + c.lines[i]) << i;
    }
}

// Whether a line is broken at all is decided without the left indent: 70 characters fit in 73 and
// stay whole, although a broken line would get only 56 here. The left indent case above breaks
// because its 80 characters exceed 73.
TEST_F(WriterTest, TextBetweenBothWidthsIsWrittenUnbroken) {
    ToFile();
    h.writer.BeginReport("Timers", 1, 17, 0);
    const std::string text(70, 'x');  // above 78 - 17 - 5, below 78 - 5
    h.writer.EmitLine(text);
    EXPECT_EQ(SplitLines(file.text()).at(6), std::string(22, ' ') + text);
}

TEST_F(WriterTest, PrintedPageHasHeaderLinesAndFooter) {
    ToFile();
    // Two pages before, as an earlier report of a print-all run leaves them.
    h.writer.BeginReport("Earlier", 1, 0, 0);
    h.writer.EmitLine("first");
    h.writer.EmitLine("", LineMode::LineEndPage);
    h.writer.EmitLine("second");
    h.writer.EndReport();
    // Only the text is cleared. The writer is not given its destination again, so the two pages
    // already printed still count and the next one is page 3.
    file = StringChannel(ChannelKind::File);
    h.writer.BeginReport(" Timers ", 1, 0, 0);
    h.writer.EmitLine("only");
    h.writer.EndReport();
    const std::string expected = PrintedHeader("Timers") + "     only\n" + std::string(51 + 1, '\n') +
                                 std::string(6, ' ') + "[Input File: E2PROM.HEX]" + std::string(72 - 30, ' ') +
                                 "Page 3\f";
    EXPECT_EQ(file.text(), expected);
    // Checks the helper itself against a spelled-out footer: 6 blanks and the 24 characters in
    // brackets make 30, which leaves 42 blanks up to 72.
    EXPECT_EQ(Footer("E2PROM.HEX", 3), std::string(6, ' ') + "[Input File: E2PROM.HEX]" + std::string(42, ' ') + "Page 3\f");
    // Ending the page already moves the writer on to the next number and sets its line count back
    // to 0.
    EXPECT_EQ(h.writer.PageNumber(), 4);
    EXPECT_EQ(h.writer.LineCount(), 0);
}

// A page end with no page open (no line since the last page end) writes nothing: printed
// output holds only whole pages with their headers, however a report ends.
TEST_F(WriterTest, APageEndWithNoPageOpenWritesNothing) {
    struct Case {
        const char* name;
        // Runs between BeginReport and the checks. A page opens with its first written line, not
        // with BeginReport, which is why a report without lines yields no page.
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
             // The page opened before the stop is still ended. NewTitledPage does not lift the
             // stop, so the second part opens no page and the count stays at 1.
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
        h.writer.BeginReport("Timers", 1, 0, 0);
        c.report(h.writer);
        const std::vector<std::string> pages = Pages();
        ASSERT_EQ(pages.size(), c.pages);
        // A match at position 0 means the page starts with the header for Timers; a page titled
        // Second Part would fail here.
        for (const std::string& page : pages) EXPECT_EQ(page.rfind(PrintedHeader("Timers"), 0), 0u) << page;
        // Only pages that were written move the number on from 1, so a page end without an open
        // page leaves no gap.
        EXPECT_EQ(h.writer.PageNumber(), static_cast<int>(c.pages) + 1);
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
            h.writer.BeginReport(title, c.spacing, 0, 2);
            for (int number = 1; number <= c.lines; ++number)
                h.writer.EmitLine(c.longLines ? Line(number) + " " + std::string(80, 'w') : Line(number));
            h.writer.EndReport();
        }
        const auto pages = Pages();
        ASSERT_GE(pages.size(), 4u);
        for (size_t page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE(page);
            // The last line, the footer, has no line break of its own, hence the one added to the
            // count.
            EXPECT_EQ(std::count(pages[page].begin(), pages[page].end(), '\n') + 1, 60);
            EXPECT_EQ(pages[page].substr(0, 11), "\n12-22-2026");
            // Keeps the page up to its last line break and puts the expected footer behind it, so
            // in effect only the last line is compared. The number runs on from the first report
            // into the second.
            EXPECT_EQ(pages[page] + "\f", pages[page].substr(0, pages[page].rfind('\n') + 1) +
                                              Footer("E2PROM.HEX", static_cast<int>(page) + 1));
        }
    }
}

TEST_F(WriterTest, ChannelFailureKeepsWhatWasWrittenAndDropsTheRest) {
    FailingChannel failing(7);  // the header's six lines and the first line, a write each
    Destination(failing);
    h.writer.BeginReport("Timers", 1, 0, 0);
    EmitLines(3);
    const std::string written = failing.text_;
    EXPECT_EQ(h.writer.FailureCode(), errorcode::DiskFull);
    EXPECT_TRUE(h.writer.Stopped());
    // A new report clears a stop, not the failure: output stays off for the destination.
    h.writer.BeginReport("Messages", 1, 0, 0);
    EXPECT_TRUE(h.writer.Stopped());
    EmitLines(3);
    h.writer.EndReport();
    h.writer.WriteToChannel("more");
    EXPECT_EQ(failing.text_, written);
    EXPECT_EQ(written, PrintedHeader("Timers") + "     line 1\n");
}

TEST_F(WriterTest, PlainOutputIsIndentAndTextOnly) {
    Destination(file, PageForm::Plain);
    // Double spacing, the margin and the line width have no effect in plain form: 100 characters
    // stay on one line, and the page end writes nothing. Of the layout only the left indent of 3
    // remains.
    h.writer.BeginReport("Timers", 2, 3, 0);
    h.writer.EmitLine(std::string(100, 'x'));
    h.writer.EmitLine("", LineMode::LineEndPage);
    h.writer.EmitLine("short");
    h.writer.EndReport();
    // Text sent straight to the channel gets neither indent nor line break.
    h.writer.WriteToChannel("raw");
    EXPECT_EQ(file.text(), "   " + std::string(100, 'x') + "\n   short\nraw");
}

// Where each title's lines begin: a title without lines has none, a title set again
// starts anew, and every line break on the channel counts.
TEST_F(WriterTest, PlainOutputNotesWhereEachTitlesLinesBegin) {
    Destination(file, PageForm::Plain);
    ReportWriter& writer = h.writer;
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
    // Pairs let the whole list be compared at once, in order.
    Starts starts;
    for (const TitleStart& start : writer.TitleStarts()) starts.emplace_back(start.line, start.title);
    EXPECT_EQ(starts, (Starts{{0, "Courtesy Tone 1"}, {3, "Courtesy Tone 2"}, {4, "Courtesy Tone 2"}}));
    EXPECT_EQ(SplitLines(file.text()).size(), 5u);

    // A new destination forgets them.
    StringChannel other(ChannelKind::File);
    Destination(other, PageForm::Plain);
    EXPECT_TRUE(writer.TitleStarts().empty());
}

}  // namespace
}  // namespace telvaran
