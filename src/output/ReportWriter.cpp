#include "output/ReportWriter.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/Cp437.h"
#include "shell/App.h"
#include "shell/Services.h"

namespace telvaran {

namespace {

// Widest line the writer puts out before the margin is added.
constexpr int kLineWidth = 78;

// The printing notice box on the screen while the printer or a file gets a page.
constexpr int kBoxColumn = 16;
constexpr int kBoxInnerWidth = 46;
constexpr int kNoticeTitleWidth = 35;

std::string Blanks(int count) { return std::string(count > 0 ? count : 0, ' '); }

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

Channel& Output(App& app) { return app.writer.OutputChannel ? *app.writer.OutputChannel : app.screen; }

bool Failed(const App& app) { return app.writer.FailureCode != 0; }

// Every byte for the channel passes here: the first failure is kept, the report is
// abandoned, and nothing more is written.
void Put(App& app, std::string_view text) {
    if (Failed(app)) return;
    Channel& channel = Output(app);
    channel.write(text);
    if (const int code = channel.errorCode(); code != 0) {
        app.writer.FailureCode = code;
        app.shell.AbortRequested = true;
    }
}

void PutLine(App& app, std::string_view text) {
    Put(app, text);
    Put(app, "\n");
}

// A line of `blanks` blanks and the pieces, written as PutLine writes it; put together
// on the stack when of a usual length, as this runs for every line and page header.
void PutJoinedLine(App& app, int blanks, std::initializer_list<std::string_view> pieces) {
    const size_t indent = static_cast<size_t>(std::max(blanks, 0));
    size_t length = indent;
    for (const std::string_view piece : pieces) length += piece.size();
    char usual[160];
    std::string longer;
    char* line = usual;
    if (length > sizeof usual) {
        longer.resize(length);
        line = longer.data();
    }
    char* end = std::fill_n(line, indent, ' ');
    for (const std::string_view piece : pieces) end = std::copy(piece.begin(), piece.end(), end);
    PutLine(app, std::string_view(line, length));
}

void ScreenPageEnd(App& app) {
    Console& console = app.console;
    app.shell.ClockShown = false;
    console.setAttr(app.scheme.BlinkColors());
    console.writeAt(25, 56, "PRESS ANY KEY TO CONTINUE");
    if (!app.shell.AbortRequested) WaitForKey(app);  // ESC there sets AbortRequested
    console.setAttr(app.scheme.NormalColors());
    app.writer.LineCount = 0;
}

void PageFooter(App& app) {
    ReportWriter& writer = app.writer;
    // Filling lines bring every page to the same length; a page that already ran one
    // line over (double spacing) gets none.
    for (int count = writer.LineCount; count <= writer.PageLength; ++count) Put(app, "\n");
    Put(app, "\n");
    std::string footer = "      [Input File: " + std::string(TrimBlanks(app.image.InputFileName())) + "]";
    if (footer.size() < 72) footer.resize(72, ' ');
    footer += "Page " + std::to_string(writer.PageNumber);
    Put(app, footer);
    ++writer.PageNumber;
    Put(app, std::string(1, FormFeed));
    writer.LineCount = 0;
}

void ScreenPageHeader(App& app) {
    Console& console = app.console;
    console.setAttr(app.scheme.NormalColors());
    if (app.writer.KeepPromptRow) {
        // Row 24 holds the report's question; it stays.
        console.clearRows(1, 23);
        console.writeAt(25, 1, Blanks(80));
    } else {
        console.clear();
    }
    console.setAttr(app.scheme.BarColors());
    console.writeAt(1, 1, Blanks(80));
    console.writeAt(1, 1, console.dateText());
    console.setAttr(app.scheme.NormalColors());
    console.writeAt(25, 1, Blanks(79));
    console.setAttr(app.scheme.BarColors());
    console.writeAt(25, 1, "Report: " + std::string(TrimBlanks(app.writer.ReportTitle)));
    console.writeAt(1, 73, console.timeText());
    console.setAttr(app.scheme.NormalColors());
    console.setCursor(2, 1);
}

// Shown for every printed page: drawn again only when the screen changed since (or for
// another report), and its rows put together on the stack.
void PrintingNotice(App& app) {
    Console& console = app.console;
    ReportWriter& writer = app.writer;
    const std::string_view title = TrimBlanks(writer.ReportTitle).substr(0, kNoticeTitleWidth);
    if (writer.NoticeDrawn && writer.NoticeRevision == console.cellRevision() && writer.NoticeTitle == title) {
        console.setAttr(app.scheme.NormalColors());
        console.present();
        return;
    }
    console.setAttr(app.scheme.NormalColors());
    console.clear();
    console.setAttr(app.scheme.BoxColors());
    char row[kBoxInnerWidth + 2];
    const auto boxRow = [&row](char left, char fill, char right) {
        row[0] = left;
        std::fill_n(row + 1, kBoxInnerWidth, fill);
        row[kBoxInnerWidth + 1] = right;
        return std::string_view(row, sizeof row);
    };
    console.writeAt(8, kBoxColumn, boxRow(cp437::DoubleTopLeft, cp437::DoubleHorizontal, cp437::DoubleTopRight));
    const std::string_view side = boxRow(cp437::DoubleVertical, ' ', cp437::DoubleVertical);
    for (int boxLine = 9; boxLine <= 13; ++boxLine) console.writeAt(boxLine, kBoxColumn, side);
    console.writeAt(10, kBoxColumn + 1, "  Report:");
    console.writeAt(14, kBoxColumn, boxRow(cp437::DoubleBottomLeft, cp437::DoubleHorizontal, cp437::DoubleBottomRight));
    console.setAttr(app.scheme.BlinkColors());
    console.writeAt(12, 34, "NOW PRINTING");
    console.setAttr(app.scheme.BoxColors());
    // The title's field, columns 27-61, is blank from the box row.
    console.writeAt(10, 27, title);
    console.setAttr(app.scheme.NormalColors());
    writer.NoticeDrawn = true;
    writer.NoticeTitle = title;
    writer.NoticeRevision = console.cellRevision();
    // No key is read while printing, and the terminal shows only what is presented:
    // without this a slow printer would leave the stale menu on the screen.
    console.present();
}

void PrintedPageHeader(App& app) {
    Console& console = app.console;
    const CursorPos cursor = console.cursor();
    PrintingNotice(app);
    // The date in a field of 72 characters, then the time.
    const std::string date = console.dateText();
    const std::string_view dateField = std::string_view(date).substr(0, 72);
    char blanks[72];
    std::fill_n(blanks, sizeof blanks, ' ');
    char rule[80];
    std::fill_n(rule, sizeof rule, '_');
    PutLine(app, "");
    PutJoinedLine(app, 0, {dateField, std::string_view(blanks, 72 - dateField.size()), console.timeText()});
    PutLine(app, std::string_view(rule, sizeof rule));
    PutJoinedLine(app, 0, {"      Report: ", TrimBlanks(app.writer.ReportTitle)});
    PutLine(app, "");
    PutLine(app, "");
    console.setCursor(cursor.row, cursor.column);
}

void WriteCountedLine(App& app, std::string_view text) {
    ReportWriter& writer = app.writer;
    PutJoinedLine(app, std::max(writer.LeftMargin, 0) + std::max(writer.LeftIndent, 0), {text});
    ++writer.LineCount;
    for (int extra = 1; extra < writer.LineSpacing; ++extra) {
        PutLine(app, "");
        ++writer.LineCount;
    }
}

// The break position (1-based, the piece keeps characters 1..position): the last blank
// among characters width..2, else width.
size_t BreakPosition(const std::string& rest, size_t width) {
    for (size_t position = width; position >= 2; --position)
        if (rest[position - 1] == ' ') return position;
    return width;
}

void BreakLongLine(App& app, std::string_view text) {
    ReportWriter& writer = app.writer;
    const int widthValue = kLineWidth - (writer.LeftMargin + writer.LeftIndent);
    const size_t continuationIndent = static_cast<size_t>(writer.WrapIndent + writer.LeftIndent);
    std::string rest(text);
    // With an indent as wide as the line no cut can shorten a continuation; the rest
    // then goes out unbroken rather than never.
    if (widthValue < 1 || static_cast<size_t>(widthValue) <= continuationIndent) {
        WriteCountedLine(app, rest);
        return;
    }
    const size_t width = static_cast<size_t>(widthValue);
    bool continuation = false;
    while (rest.size() > width && !Failed(app)) {
        size_t position = BreakPosition(rest, width);
        // A continuation whose only blanks up to the width are its own indent would
        // come back unchanged: cut it at the width so the writer moves on.
        if (continuation && position <= continuationIndent) position = width;
        const std::string piece = rest.substr(0, position);
        // The first piece belongs to the page (and header) this line already has; the
        // later ones may end the page and start the next.
        if (continuation) EmitLine(app, piece, LineMode::LineNormal); else WriteCountedLine(app, piece);
        rest = std::string(continuationIndent, ' ') + rest.substr(position);
        continuation = true;
    }
    EmitLine(app, rest, LineMode::LineNormal);
}

void EmitPlainLine(App& app, std::string_view text) {
    PutJoinedLine(app, app.writer.LeftIndent, {text});
}

}  // namespace

void BeginReport(App& app, std::string_view title, int lineSpacing, int leftIndent, int wrapIndent) {
    app.writer.ReportTitle = std::string(title);
    app.writer.LineSpacing = lineSpacing;
    app.writer.LeftIndent = leftIndent;
    app.writer.WrapIndent = wrapIndent;
    app.writer.LineCount = 0;
}

void EmitLine(App& app, std::string_view text, LineMode mode) {
    ReportWriter& writer = app.writer;
    if (Failed(app)) return;
    if (writer.Plain) {
        if (mode == LineMode::LineNormal && !app.shell.AbortRequested) EmitPlainLine(app, text);
        return;
    }
    const bool screen = OutputIsScreen(app);

    if (writer.LineCount >= writer.PageLength || mode == LineMode::LineEndPage) {
        if (screen) ScreenPageEnd(app); else PageFooter(app);
        if (Failed(app)) return;
    }

    if (mode != LineMode::LineNormal || app.shell.AbortRequested) return;

    if (writer.LineCount == 0) {
        if (screen) ScreenPageHeader(app); else PrintedPageHeader(app);
        if (Failed(app)) return;
    }

    if (static_cast<int>(text.size()) > kLineWidth - writer.LeftMargin)
        BreakLongLine(app, text);
    else
        WriteCountedLine(app, text);
}

void EndReport(App& app) { EmitLine(app, "", LineMode::LineEndPage); }

void WriteToChannel(App& app, std::string_view text) { Put(app, text); }

bool OutputIsScreen(const App& app) {
    return !app.writer.OutputChannel || app.writer.OutputChannel->kind() == ChannelKind::Screen;
}

void ResetReportWriter(ReportWriter& writer) {
    writer.ReportTitle = "none";
    writer.LineCount = 0;
    writer.PageNumber = 1;
    writer.LeftIndent = 0;
    writer.LineSpacing = 1;
    writer.FailureCode = 0;
    writer.NoticeDrawn = false;
}

}  // namespace telvaran
