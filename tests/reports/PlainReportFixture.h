#pragma once
// Small image fixtures for the report tests: bytes set by memory address, and the
// report's plain lines with its left indent taken off.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/Harness.h"

namespace telvaran::testing {

inline void SetBytes(App& app, int address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t value : bytes) {
        app.image.SetImageByte(address / 16 + 1, address % 16 + 1, value);
        ++address;
    }
}

// A 16-bit value, low byte first.
inline void SetWord(App& app, int address, int value) {
    SetBytes(app, address, {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)});
}

// The whole image as the erased memory (every byte 0xFF).
inline void FillErased(App& app) {
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset) app.image.SetImageByte(row, offset, 0xFF);
}

// Plain lines of a report, each with `indent` leading blanks removed when it has them.
inline std::vector<std::string> PlainLines(Harness& harness, ReportRoutine report, size_t indent = 0) {
    std::vector<std::string> lines = harness.RunPlain(report);
    const std::string blanks(indent, ' ');
    for (std::string& line : lines)
        if (line.compare(0, indent, blanks) == 0) line.erase(0, indent);
    return lines;
}

}  // namespace telvaran::testing
