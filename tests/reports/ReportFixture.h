#pragma once
// Report tests on small images: bytes set by memory address (support/ImageBytes.h), and
// a report's plain lines with its left indent taken off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ImageBytes.h"
#include "support/ReportRun.h"

namespace telvaran::testing {

// Plain lines of a report, each with the report's left indent of `indent` blanks taken
// off (it must be there).
inline std::vector<std::string> PlainLines(ReportRun& harness, ReportRoutine report, size_t indent = 0) {
    std::vector<std::string> lines = harness.RunPlain(report);
    for (std::string& line : lines) {
        const size_t blanks = std::min(indent, line.size());
        EXPECT_EQ(line.substr(0, blanks), std::string(blanks, ' ')) << line;
        line.erase(0, blanks);
    }
    return lines;
}

// A report run on the screen whose image a test fills byte by byte.
struct ImageFixture : ::testing::Test {
    ScreenRun harness;
    ConfigImage& image = harness.image;

    // Every byte erased (FF), as in a controller that was never programmed.
    void Erase(bool expanded = false) {
        image.SetRowCount(expanded ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
        FillImage(image, 0xFF);
    }
    std::vector<std::string> ReportLines(ReportRoutine report, size_t indent = 0) {
        return PlainLines(harness, report, indent);
    }
};

}  // namespace telvaran::testing
