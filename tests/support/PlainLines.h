#pragma once
// A report's plain lines, and a readable listing's text, for tests that look at the lines
// themselves (the program writes them in one pass without keeping them).
#include <string>
#include <vector>

#include "cli/PlainListing.h"
#include "reports/ReportContext.h"

namespace telvaran::testing {

// The report run in plain form on its writer, its lines without their line breaks.
std::vector<std::string> PlainReportLines(ReportContext& report, ReportRoutine routine);
// The listing's lines, each with its line break.
std::string ReadableText(const ReadableListing& listing);

}  // namespace telvaran::testing
