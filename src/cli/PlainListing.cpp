#include "cli/PlainListing.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/Channel.h"

namespace telvaran {

namespace {

// The lines of the text, each without its line break; a last line without one counts.
std::vector<std::string> SplitPlainText(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

}  // namespace

std::vector<TitledLines> LinesByTitle(const std::string& plainText, const std::vector<TitleStart>& starts) {
    std::vector<std::string> lines = SplitPlainText(plainText);
    if (starts.empty()) return lines.empty() ? std::vector<TitledLines>{} : std::vector<TitledLines>{{"", lines}};
    std::vector<TitledLines> sections;
    for (size_t index = 0; index < starts.size(); ++index) {
        auto lineAt = [&](size_t start) { return std::min(lines.size(), static_cast<size_t>(starts[start].line)); };
        const size_t first = index == 0 ? 0 : lineAt(index);
        const size_t end = index + 1 < starts.size() ? std::max(first, lineAt(index + 1)) : lines.size();
        sections.push_back({starts[index].title, {std::make_move_iterator(lines.begin() + first),
                                                  std::make_move_iterator(lines.begin() + end)}});
    }
    return sections;
}

std::vector<TitledLines> PlainReportSections(ReportContext& report, ReportRoutine routine) {
    StringChannel channel(ChannelKind::File);
    // Plain lines carry no page footer, so no dump name.
    report.writer.StartOutput(channel, {}, PageForm::Plain);
    routine(report);
    report.writer.EndOutput();
    return LinesByTitle(channel.text(), report.writer.TitleStarts());
}

ReadableListing Readable(const std::vector<TitledLines>& sections) { return Readable(std::vector<TitledLines>(sections)); }

// The lines are moved into the listing and their trailing blanks cut there.
ReadableListing Readable(std::vector<TitledLines>&& sections) {
    const bool marked = sections.size() > 1;
    ReadableListing listing;
    size_t lines = 0;
    for (const TitledLines& section : sections) lines += section.lines.size() + 1;
    listing.lines.reserve(lines);
    for (TitledLines& section : sections) {
        if (marked) listing.lines.push_back("=== " + section.title);
        const size_t first = listing.lines.size();
        for (std::string& line : section.lines) {
            line.erase(line.find_last_not_of(' ') + 1);
            listing.lines.push_back(std::move(line));
        }
        listing.titles.push_back({std::move(section.title), first});
    }
    return listing;
}

void WriteReadablePlainText(std::string_view plainText, const std::vector<TitleStart>& starts, Channel& channel) {
    // Written in pieces of about this size, so that the text is not held a second time.
    constexpr size_t PieceSize = 16 * 1024;
    std::string piece;
    piece.reserve(PieceSize + 256);
    auto flush = [&] {
        if (!piece.empty()) channel.write(piece);
        piece.clear();
    };
    size_t at = 0;  // where the next line begins
    size_t line = 0;  // its number
    // The lines from here up to line `end` (past the last one when it is larger), their
    // trailing blanks cut.
    auto copyLinesTo = [&](size_t end) {
        for (; line < end && at < plainText.size(); ++line) {
            const char* begin = plainText.data() + at;
            const auto* lineBreak = static_cast<const char*>(std::memchr(begin, '\n', plainText.size() - at));
            const size_t length = lineBreak ? static_cast<size_t>(lineBreak - begin) : plainText.size() - at;
            at += length + (lineBreak ? 1 : 0);
            size_t kept = length;
            while (kept > 0 && begin[kept - 1] == ' ') --kept;
            piece.append(begin, kept).push_back('\n');
            if (piece.size() >= PieceSize) flush();
        }
    };
    constexpr size_t AllLines = static_cast<size_t>(-1);
    const bool marked = starts.size() > 1;
    for (size_t index = 0; index < starts.size(); ++index) {
        if (marked) piece.append("=== ").append(starts[index].title).push_back('\n');
        // Lines before the first start join the first title; the last title takes the rest.
        copyLinesTo(index + 1 < starts.size() ? static_cast<size_t>(starts[index + 1].line) : AllLines);
    }
    if (starts.empty()) copyLinesTo(AllLines);
    flush();
}

}  // namespace telvaran
