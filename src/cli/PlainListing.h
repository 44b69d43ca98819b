#pragma once
// The reports' plain lines by title, and the readable listing --plain and --diff write.
#include <string>
#include <string_view>
#include <vector>

#include "output/ReportWriter.h"
#include "reports/ReportContext.h"

namespace telvaran {

class Channel;

// Plain lines that stand under one title.
struct TitledLines {
    std::string title;
    std::vector<std::string> lines;
};

// A writer's plain text cut where its titles begin; lines before the first start (none
// are written there today) join the first title.
std::vector<TitledLines> LinesByTitle(const std::string& plainText, const std::vector<TitleStart>& starts);
// Runs one report in plain form and returns its lines by title.
std::vector<TitledLines> PlainReportSections(ReportContext& report, ReportRoutine routine);

// Plain lines as --plain writes them, to be read: no line ends in blanks, and when more
// than one title has lines, each title's lines (the first's too) follow a line
// "=== TITLE". The lines of a lone title stay bare, as the reports wrote them less their
// trailing blanks.
struct ReadableListing {
    struct Span {
        std::string title;
        size_t first = 0;  // its first line in lines; a "=== TITLE" line stands just before
    };
    std::vector<std::string> lines;
    std::vector<Span> titles;  // in order: a title's lines run to the next one's
};
ReadableListing Readable(const std::vector<TitledLines>& sections);
ReadableListing Readable(std::vector<TitledLines>&& sections);
// The lines Readable(LinesByTitle(plainText, starts)) holds, each ended by a line break,
// made in one pass over the text without a string per line and written to the channel in
// a few pieces: what --plain writes. The starts are in line order, as the writer notes
// them.
void WriteReadablePlainText(std::string_view plainText, const std::vector<TitleStart>& starts, Channel& channel);

}  // namespace telvaran
