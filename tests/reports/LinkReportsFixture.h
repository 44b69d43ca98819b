#pragma once
// Small images for the pager, remote base, mapping and meter face report tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/Harness.h"

namespace telvaran::testing {

struct ImageFixture : ::testing::Test {
    Harness harness;
    App& app = harness.app;

    // Every byte erased (FF), as in a controller that was never programmed.
    void Erase(bool expanded = false) {
        app.image.SetRowCount(expanded ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
        for (int row = 1; row <= ConfigImage::MaxRows; ++row)
            for (int offset = 1; offset <= 16; ++offset) app.image.SetImageByte(row, offset, 0xFF);
    }
    void Put(int address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t value : bytes) {
            const ByteCursor at = ByteCursor::AtAddress(address++);
            app.image.SetImageByte(at.row, at.offset, value);
        }
    }
    // Plain lines with the report's left indent removed (it must be there).
    std::vector<std::string> ReportLines(ReportRoutine report, size_t indent = 0) {
        std::vector<std::string> lines = harness.RunPlain(report);
        for (std::string& line : lines) {
            EXPECT_EQ(line.substr(0, indent), std::string(std::min(indent, line.size()), ' ')) << line;
            line.erase(0, std::min(indent, line.size()));
        }
        return lines;
    }
};

}  // namespace telvaran::testing
