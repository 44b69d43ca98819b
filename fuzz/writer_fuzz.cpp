// The report writer's line breaking over arbitrary texts, margins, indents and spacing,
// to report-file pages. Input: four setting bytes, then the report's lines separated by
// line feeds (a form feed in a line asks for a page end there). The writer must end;
// no character of any text is lost or reordered (the body lines, their margin and
// indent blanks aside, hold the texts' characters in order); where a break is possible
// no line is wider than 78 columns except a text the rule leaves whole; every page has
// its header and holds 60 lines before its form feed (page ends in a row give one page).
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"

using namespace telvaran;
using telvaran::fuzz::Check;

namespace {

constexpr int Width = 78;

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string WithoutBlanks(std::string_view text) {
    std::string kept;
    for (char ch : text)
        if (ch != ' ') kept += ch;
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int margin = data[0] % 11;
    const int leftIndent = data[1] % 41;
    const int wrapIndent = data[2] % 41;
    const int spacing = data[3] % 2 + 1;
    const std::string_view body(reinterpret_cast<const char*>(data + 4), size - 4);

    // A writer without a screen needs no console at all.
    const FixedClock clock("12-22-2026", "10:00:00");
    ReportWriter writer(clock);
    StringChannel file(ChannelKind::File);
    writer.StartOutput(PageGeometry{GeometryFor(ChannelKind::File).pageLength, margin}, "FUZZ.HEX");
    writer.SetChannel(&file);

    writer.BeginReport("Fuzz", spacing, leftIndent, wrapIndent);
    std::string expectedText;
    std::set<std::string_view> texts;
    for (std::string_view line : Split(body, '\n')) {
        for (std::string_view text : Split(line, '\f')) {
            if (text.data() != line.data()) writer.EmitLine("", LineMode::LineEndPage);
            writer.EmitLine(text);
            expectedText += WithoutBlanks(text);
            texts.insert(text);
        }
    }
    writer.EndReport();
    Check(writer.FailureCode() == 0 && !writer.Stopped(), "writing to memory never fails");

    const int width = Width - (margin + leftIndent);
    const bool breakable = width >= 1 && width > wrapIndent + leftIndent;
    const std::string prefix(static_cast<size_t>(margin + leftIndent), ' ');
    std::string writtenText;
    const std::vector<std::string_view> pages = Split(file.text(), '\f');
    Check(pages.back().empty(), "the output ends with a form feed");
    for (size_t page = 0; page + 1 < pages.size(); ++page) {
        const std::vector<std::string_view> lines = Split(pages[page], '\n');
        const bool headed = lines.size() > 3 && lines[0].empty() && lines[3] == "      Report: Fuzz";
        Check(headed, "every page has its header");
        Check(lines.size() == 60u, "a page holds 60 lines before its form feed");
        std::string footer = "      [Input File: FUZZ.HEX]";
        footer.resize(72, ' ');
        Check(lines.back() == footer + "Page " + std::to_string(page + 1), "the footer names the file and numbers the page");
        for (size_t index = 6; index + 2 < lines.size(); ++index) {
            const std::string_view line = lines[index];
            if (line.empty()) continue;  // a filling or spacing line
            Check(line.substr(0, prefix.size()) == prefix, "every line starts with the margin and the indent");
            const std::string_view text = line.substr(prefix.size());
            if (breakable && line.size() > static_cast<size_t>(Width))
                Check(texts.count(text) == 1 && text.size() <= static_cast<size_t>(Width - margin),
                      "a line wider than 78 columns is only a whole text the rule does not break");
            writtenText += WithoutBlanks(text);
        }
    }
    Check(writtenText == expectedText, "every character of the texts is written, in order");
    return 0;
}
