/*
 * Cuts printed text apart at line breaks and form feeds, and reads console rows back for
 * comparison. LinesStartingWith and PageTitle build on SplitLines, so a last line without a break
 * counts for them too.
 */
#include "support/PageText.h"

#include <algorithm>
#include <sstream>

namespace telvaran::testing {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(text))
        if (line.rfind(start, 0) == 0) found.push_back(line);
    return found;
}

std::vector<std::string> SplitPages(const std::string& text) {
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1)
        pages.push_back(text.substr(start, feed - start));
    // Text that ends in a form feed gets no empty last page, but two feeds in a row do give an
    // empty one: "a\f\fb" becomes "a", "" and "b".
    if (start < text.size()) pages.push_back(text.substr(start));
    return pages;
}

int FormFeeds(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\f')); }

std::string PageTitle(const std::string& page) {
    const std::string label = "      Report: ";
    const std::vector<std::string> lines = SplitLines(page);
    return lines.size() > 3 && lines[3].starts_with(label) ? lines[3].substr(label.size()) : "";
}

std::vector<std::string> TrimmedRows(const Console& console, int first, int last) {
    std::vector<std::string> rows;
    for (int row = first; row <= last; ++row) {
        std::string text = console.rowText(row);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the row becomes "".
        rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
}

}  // namespace telvaran::testing
