#include "output/ReportWriter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "tables/Decoders.h"

namespace telvaran {

namespace {

// Widest line the writer puts out before the margin is added.
constexpr int LineWidth = 78;
constexpr char FormFeed = '\f';


int LineBreaks(std::string_view text) {
    int breaks = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))))) {
        ++breaks;
        ++at;
    }
    return breaks;
}

// The break position (1-based, the piece keeps characters 1..position): the last blank
// among characters width..2, else width.
size_t BreakPosition(const std::string& rest, size_t width) {
    for (size_t position = width; position >= 2; --position)
        if (rest[position - 1] == ' ') return position;
    return width;
}

// Writes `indent` blanks, the pieces and a line end from `line` on.
void JoinLine(char* line, size_t indent, std::initializer_list<std::string_view> pieces) {
    char* end = std::fill_n(line, indent, ' ');
    for (const std::string_view piece : pieces) end = std::copy(piece.begin(), piece.end(), end);
    *end = '\n';
}

}  // namespace

PageGeometry GeometryFor(ChannelKind destination) {
    if (destination == ChannelKind::Screen) return {22, 0};
    return {51, 5};
}

void ReportWriter::StartOutput(PageGeometry geometry, std::string inputFileName) {
    channel_ = nullptr;
    geometry_ = geometry;
    form_ = PageForm::Pages;
    inputFileName_ = std::move(inputFileName);
    title_ = "none";
    lineCount_ = 0;
    pageNumber_ = 1;
    leftIndent_ = 0;
    lineSpacing_ = 1;
    stopped_ = false;
    failureCode_ = 0;
    lineBreaksPut_ = 0;
    titleHasLines_ = false;
    titleStarts_.clear();
}

void ReportWriter::StartOutput(Channel& channel, std::string inputFileName, PageForm form) {
    StartOutput(GeometryFor(channel.kind()), std::move(inputFileName));
    channel_ = &channel;
    form_ = form;
}

// Every byte for the channel passes here: the first failure is kept, the report is
// stopped, and nothing more is written.
void ReportWriter::Put(std::string_view text) {
    if (failureCode_ != 0 || !channel_) return;
    if (const int code = channel_->errorCode(); code != 0) {  // failed before its first line
        failureCode_ = code;
        return;
    }
    channel_->write(text);
    // Only plain lines note where their titles begin.
    if (form_ == PageForm::Plain) lineBreaksPut_ += LineBreaks(text);
    if (const int code = channel_->errorCode(); code != 0) failureCode_ = code;
}

void ReportWriter::PutLine(std::string_view text) { PutJoinedLine(0, {text}); }

// Put together on the stack when of a usual length, as this runs for every line; one
// write per line keeps the channel's work per line small.
void ReportWriter::PutJoinedLine(int blanks, std::initializer_list<std::string_view> pieces) {
    const size_t indent = static_cast<size_t>(std::max(blanks, 0));
    size_t length = indent + 1;
    for (const std::string_view piece : pieces) length += piece.size();
    char usual[160];
    if (length <= sizeof usual) {
        JoinLine(usual, indent, pieces);
        Put(std::string_view(usual, length));
        return;
    }
    std::string longer(length, ' ');
    JoinLine(longer.data(), indent, pieces);
    Put(longer);
}

void ReportWriter::PageFooter() {
    // Filling lines bring every page to the same length; a page that already ran one
    // line over (double spacing) gets none.
    for (int count = lineCount_; count <= geometry_.pageLength; ++count) Put("\n");
    Put("\n");
    // The name as the file system has it may hold control characters: not for a printer.
    std::string footer = "      [Input File: " + WithoutControlCharacters(std::string(TrimmedView(inputFileName_))) + "]";
    if (footer.size() < 72) footer.resize(72, ' ');
    footer += "Page " + std::to_string(pageNumber_);
    Put(footer);
    ++pageNumber_;
    Put(std::string(1, FormFeed));
    lineCount_ = 0;
}

void ReportWriter::PrintedPageHeader() {
    if (screen_) screen_->PrintingNotice(title_);
    // The date in a field of 72 characters, then the time.
    const std::string date = clock_->DateText();
    const std::string_view dateField = std::string_view(date).substr(0, 72);
    constexpr std::string_view blanks = "                                                                        ";
    static_assert(blanks.size() == 72);
    constexpr std::string_view rule = "________________________________________________________________________________";
    static_assert(rule.size() == 80);
    PutLine("");
    PutJoinedLine(0, {dateField, blanks.substr(dateField.size()), clock_->TimeText()});
    PutLine(rule);
    PutJoinedLine(0, {"      Report: ", TrimmedView(title_)});
    PutLine("");
    PutLine("");
}

void ReportWriter::WriteCountedLine(std::string_view text) {
    PutJoinedLine(std::max(geometry_.leftMargin, 0) + std::max(leftIndent_, 0), {text});
    ++lineCount_;
    for (int extra = 1; extra < lineSpacing_; ++extra) {
        PutLine("");
        ++lineCount_;
    }
}

void ReportWriter::BreakLongLine(std::string_view text) {
    const int widthValue = LineWidth - (geometry_.leftMargin + leftIndent_);
    const size_t continuationIndent = static_cast<size_t>(wrapIndent_ + leftIndent_);
    std::string rest(text);
    // With an indent as wide as the line no cut can shorten a continuation; the rest
    // then goes out unbroken rather than never.
    if (widthValue < 1 || static_cast<size_t>(widthValue) <= continuationIndent) {
        WriteCountedLine(rest);
        return;
    }
    const size_t width = static_cast<size_t>(widthValue);
    bool continuation = false;
    while (rest.size() > width && failureCode_ == 0) {
        size_t position = BreakPosition(rest, width);
        // A continuation whose only blanks up to the width are its own indent would
        // come back unchanged: cut it at the width so the writer moves on.
        if (continuation && position <= continuationIndent) position = width;
        const std::string piece = rest.substr(0, position);
        // The first piece belongs to the page (and header) this line already has; the
        // later ones may end the page and start the next.
        if (continuation) EmitLine(piece, LineMode::LineNormal); else WriteCountedLine(piece);
        rest = std::string(continuationIndent, ' ') + rest.substr(position);
        continuation = true;
    }
    EmitLine(rest, LineMode::LineNormal);
}

void ReportWriter::BeginReport(std::string_view title, int lineSpacing, int leftIndent, int wrapIndent) {
    title_ = std::string(title);
    SetSection({});
    titleHasLines_ = false;
    SetLayout(lineSpacing, leftIndent, wrapIndent);
    lineCount_ = 0;
    stopped_ = false;
}

void ReportWriter::SetLayout(int lineSpacing, int leftIndent, int wrapIndent) {
    lineSpacing_ = lineSpacing;
    leftIndent_ = leftIndent;
    wrapIndent_ = wrapIndent;
}

void ReportWriter::NewTitledPage(std::string_view title) {
    title_ = std::string(title);
    titleHasLines_ = false;
    lineCount_ = 0;
}

void ReportWriter::SetSection(std::string_view section, std::optional<int> index, SectionPicture picture) {
    section_.assign(section);
    sectionIndex_ = index;
    picture_ = picture;
}

void ReportWriter::EmitPieces(std::span<const LinePiece> pieces, LineMode mode) {
    if (form_ == PageForm::SettingsOnly) {
        // No line to join or withhold: each setting goes over with its place alone.
        if (!sink_) return;
        const SettingPlace place{section_, sectionIndex_, picture_};
        for (const LinePiece& piece : pieces) {
            if (!piece.setting) continue;
            if (piece.listPart) sink_->AddPart(place, *piece.setting, piece.text);
            else sink_->Add(place, *piece.setting);
        }
        return;
    }
    size_t length = 0;
    for (const LinePiece& piece : pieces) length += piece.text.size();
    joined_.resize(length);
    char* at = joined_.data();
    for (const LinePiece& piece : pieces) at = std::copy(piece.text.begin(), piece.text.end(), at);
    if (TakesSettings()) {
        withheld_.clear();
        size_t column = 0;
        for (const LinePiece& piece : pieces) {
            if (const Setting* setting = piece.setting) {
                const SettingPlace place{section_, sectionIndex_, picture_, joined_, column};
                if (sink_ && piece.listPart) sink_->AddPart(place, *setting, piece.text);
                else if (sink_) sink_->Add(place, *setting);
                if (redact_ && setting->secret)
                    withheld_.push_back({column, piece.text.size(),
                                         piece.listPart ? TrimmedView(piece.text).size() : WithheldWidth(*setting)});
            }
            column += piece.text.size();
        }
        // From the right, so that a span's stars leave the places of those before it.
        for (auto span = withheld_.rbegin(); span != withheld_.rend(); ++span)
            WithholdSpan(joined_, span->at, span->length, span->stars);
    }
    EmitLine(joined_, mode);
}

void ReportWriter::EmitLine(std::string_view text, LineMode mode) {
    if (failureCode_ != 0 || form_ == PageForm::SettingsOnly) return;
    if (form_ == PageForm::Plain) {
        if (mode != LineMode::LineNormal || stopped_) return;
        if (!titleHasLines_) {
            titleStarts_.push_back({lineBreaksPut_, std::string(TrimmedView(title_))});
            titleHasLines_ = true;
        }
        PutJoinedLine(leftIndent_, {text});
        return;
    }
    const bool screen = OnScreen();

    if (lineCount_ >= geometry_.pageLength || mode == LineMode::LineEndPage) {
        if (screen) {
            if (screen_ && screen_->PageEnd(Stopped())) stopped_ = true;
            lineCount_ = 0;
        } else if (lineCount_ > 0) {
            // Only a page that has its header gets a footer: a page end with no page
            // open (a stopped report ending again, a report with no lines) writes
            // nothing, so printed output is always whole pages.
            PageFooter();
        }
        if (failureCode_ != 0) return;
    }

    if (mode != LineMode::LineNormal || Stopped()) return;

    if (lineCount_ == 0) {
        if (screen) {
            if (screen_) screen_->PageHeader(title_, keepPromptRow_);
        } else {
            PrintedPageHeader();
        }
        if (failureCode_ != 0) return;
    }

    if (static_cast<int>(text.size()) > LineWidth - geometry_.leftMargin)
        BreakLongLine(text);
    else
        WriteCountedLine(text);
}

}  // namespace telvaran
