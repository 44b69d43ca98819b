#pragma once
// Printed text taken apart: its lines, its pages and a page's title; and a console's
// rows as a test compares them.
#include <string>
#include <vector>

#include "platform/Console.h"

namespace telvaran::testing {

std::vector<std::string> SplitLines(const std::string& text);
// The lines of text that begin with start, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start);
// The pages of printed text, each without its form feed; text after the last form feed
// is a page of its own.
std::vector<std::string> SplitPages(const std::string& text);
int FormFeeds(const std::string& text);
// The title a printed page's header names ("Report: <title>" on its fourth line), or "".
std::string PageTitle(const std::string& page);

// The console's rows first to last (1-based), each without its trailing blanks.
std::vector<std::string> TrimmedRows(const Console& console, int first, int last);

}  // namespace telvaran::testing
