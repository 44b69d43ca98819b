#pragma once
// The single path by which every report writes its text: margins and indents, line
// breaking, page headers, and page ends (a key wait on the screen, a footer and a form
// feed on the printer and in files). The writer also knows whether the report is
// stopped, and reports ask it.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/Redaction.h"
#include "output/Settings.h"
#include "platform/Channel.h"

namespace telvaran {

enum class LineMode { LineNormal = 0, LineEndPage = 1 };

// Lines per page and the blanks before every line.
struct PageGeometry {
    int pageLength = 22;
    int leftMargin = 0;
};

// The one place for the page geometry of a destination: 22 lines without a margin on
// the screen, 51 lines after a margin of 5 on the printer and in report files.
PageGeometry GeometryFor(ChannelKind destination);

// Pages: margins, breaking, spacing, headers, footers and page ends. Plain (the command
// line's --plain and --diff, and tests): each normal line is written once as LeftIndent
// blanks + text + line break, and nothing else; the writer notes where each title's
// lines begin (TitleStarts). SettingsOnly (the data forms): no line is made or written,
// the settings alone go to the sink.
enum class PageForm { Pages, Plain, SettingsOnly };

// Where a title's lines begin on a plain destination: the number of lines written there
// before its first one, and the title with its blanks trimmed.
struct TitleStart {
    int line = 0;
    std::string title;
};

// The date and time in printed page headers.
class PageClock {
public:
    virtual ~PageClock() = default;
    virtual std::string DateText() const = 0;  // "mm-dd-yyyy"
    virtual std::string TimeText() const = 0;  // "hh:mm:ss"
};

// A clock that stands still: a command-line run takes its moment once, at its start.
class FixedClock : public PageClock {
public:
    FixedClock(std::string date, std::string time) : date_(std::move(date)), time_(std::move(time)) {}
    std::string DateText() const override { return date_; }
    std::string TimeText() const override { return time_; }

private:
    std::string date_;
    std::string time_;
};

// What the writer needs of the screen, done by the shell. A writer without one (the
// command line's) never touches the screen.
class PageScreen {
public:
    virtual ~PageScreen() = default;
    // Clears the screen for a new screen page and shows the header: the date and time
    // bar on row 1, "Report: " and the title on row 25. keepPromptRow keeps row 24.
    virtual void PageHeader(std::string_view title, bool keepPromptRow) = 0;
    // Ends a screen page: "PRESS ANY KEY TO CONTINUE", then a key wait unless the
    // report is already stopped. True when the key was ESC (or the program is ending).
    virtual bool PageEnd(bool stopped) = 0;
    // The notice while the printer or a report file gets a page; the cursor stays put.
    virtual void PrintingNotice(std::string_view title) = 0;
};

// One piece of a report line: a text, or a setting, whose text the piece is. The views
// need to live only for the call that takes the pieces.
struct LinePiece {
    LinePiece(std::string_view pieceText) : text(pieceText) {}
    LinePiece(const char* pieceText) : text(pieceText) {}
    LinePiece(const std::string& pieceText) : text(pieceText) {}
    LinePiece(const Setting& pieceSetting) : text(pieceSetting.text), setting(&pieceSetting) {}
    // A part of a list's value (the list handed over by RecordList), withheld where the
    // list is secret, each part as wide as itself.
    static LinePiece PartOf(const Setting& list, std::string_view part) {
        LinePiece piece(part);
        piece.setting = &list;
        piece.listPart = true;
        return piece;
    }

    std::string_view text;
    const Setting* setting = nullptr;
    bool listPart = false;
};

class ReportWriter {
public:
    explicit ReportWriter(const PageClock& clock, PageScreen* screen = nullptr) : clock_(&clock), screen_(screen) {}

    // --- the destination (the menu round, the command-line run) ---
    // A new destination: its geometry, the input file its footers name, page 1 and no
    // failure. The channel may follow: a report file is created after its name is typed.
    void StartOutput(PageGeometry geometry, std::string inputFileName);
    void SetChannel(Channel* channel) { channel_ = channel; }
    // The usual start: the channel's own geometry, in pages or plain lines.
    void StartOutput(Channel& channel, std::string inputFileName, PageForm form = PageForm::Pages);
    void EndOutput() { channel_ = nullptr; }

    // --- a report ---
    // Title and layout of a new report; its first line starts a new page with a header.
    // A stop of the report before is cleared (a channel failure is not).
    void BeginReport(std::string_view title, int lineSpacing, int leftIndent, int wrapIndent);
    void EmitLine(std::string_view text, LineMode mode = LineMode::LineNormal);
    void EndReport() { EmitLine("", LineMode::LineEndPage); }
    // The next line starts a new page under this title.
    void NewTitledPage(std::string_view title);
    // Changes spacing and indents in the middle of a report, the page count kept.
    void SetLayout(int lineSpacing, int leftIndent, int wrapIndent);
    // The screen page header keeps row 24 (a question or a progress bar stands there).
    void KeepPromptRow(bool keep) { keepPromptRow_ = keep; }
    // Writes text straight to the channel, outside paging (no margin, not counted).
    void WriteToChannel(std::string_view text) { Put(text); }

    // --- settings: each value a line shows, also handed over as data ---
    // Where the settings go; none (every page run) costs nothing.
    void SetSettingsSink(SettingsSink* sink) { sink_ = sink; }
    // Secret settings withheld on the lines (--redact): each secret text, wherever a
    // line shows it, becomes "*" as wide as its field. The reports must then hand over
    // their settings even without a sink, so that the writer knows which texts to cover.
    void SetRedaction(bool redact) { redact_ = redact; }
    bool TakesSettings() const { return sink_ != nullptr || redact_; }
    // The heading and entry number the next settings stand under, until the next call or
    // the next report; an empty section and no index: none.
    // picture: what the section's settings make a picture of, where a form draws one.
    void SetSection(std::string_view section, std::optional<int> index = std::nullopt,
                    SectionPicture picture = SectionPicture::None);
    // A line made of its pieces, some of them settings: the writer joins them, hands
    // each setting over with where its text stands on the line, and withholds a secret's
    // text there when redacting. The one path of every setting a page shows.
    void EmitPieces(std::initializer_list<LinePiece> pieces, LineMode mode = LineMode::LineNormal) {
        EmitPieces(std::span<const LinePiece>(pieces.begin(), pieces.size()), mode);
    }
    void EmitPieces(std::span<const LinePiece> pieces, LineMode mode = LineMode::LineNormal);
    // The usual settings line: its label, then its text.
    void EmitSetting(const Setting& setting) { EmitPieces({setting.label, setting}); }
    // A setting whose value stands on several lines (a list of numbers), handed over
    // once; its lines show its parts (LinePiece::PartOf).
    void RecordList(const Setting& setting) {
        if (sink_) sink_->Add({section_, sectionIndex_, picture_}, setting);
    }

    // --- stop ---
    // ESC polled while a report works without waits (a table scan).
    void Stop() { stopped_ = true; }
    // True after ESC at a page wait, after Stop(), and once the channel failed: lines
    // are dropped from then on, and reports that can end early do.
    bool Stopped() const { return stopped_ || failureCode_ != 0; }
    // The channel's first failure, kept until the next destination.
    int FailureCode() const { return failureCode_; }

    // --- state, read only ---
    bool OnScreen() const { return channel_ && channel_->kind() == ChannelKind::Screen; }
    const std::string& Title() const { return title_; }
    int LineSpacing() const { return lineSpacing_; }
    int LeftIndent() const { return leftIndent_; }
    int WrapIndent() const { return wrapIndent_; }
    int LineCount() const { return lineCount_; }
    int PageNumber() const { return pageNumber_; }
    int PageLength() const { return geometry_.pageLength; }
    int LeftMargin() const { return geometry_.leftMargin; }
    bool KeepsPromptRow() const { return keepPromptRow_; }
    // Plain form: where each title's lines begin on this destination, in order. A title
    // (BeginReport, NewTitledPage) that gets no line has no start; a title set again
    // starts anew, also under the same words.
    const std::vector<TitleStart>& TitleStarts() const { return titleStarts_; }

private:
    void Put(std::string_view text);
    void PutLine(std::string_view text);
    // A line of `blanks` blanks and the pieces, with its line end, in one write.
    void PutJoinedLine(int blanks, std::initializer_list<std::string_view> pieces);
    void PageFooter();
    void PrintedPageHeader();
    void WriteCountedLine(std::string_view text);
    void BreakLongLine(std::string_view text);

    const PageClock* clock_;
    PageScreen* screen_;
    Channel* channel_ = nullptr;
    PageGeometry geometry_{};
    PageForm form_ = PageForm::Pages;
    std::string inputFileName_;
    std::string title_ = "none";
    int lineSpacing_ = 1;
    int leftIndent_ = 0;
    int wrapIndent_ = 0;
    int lineCount_ = 0;
    int pageNumber_ = 1;
    bool keepPromptRow_ = false;
    bool stopped_ = false;
    int failureCode_ = 0;
    int lineBreaksPut_ = 0;
    bool titleHasLines_ = false;
    std::vector<TitleStart> titleStarts_;
    SettingsSink* sink_ = nullptr;
    bool redact_ = false;
    // A line being joined from its pieces.
    std::string joined_;
    // Where the line's secrets stand, while redacting: begin, length, stars.
    struct Withheld {
        size_t at, length, stars;
    };
    std::vector<Withheld> withheld_;
    std::string section_;
    std::optional<int> sectionIndex_;
    SectionPicture picture_ = SectionPicture::None;
};

}  // namespace telvaran
