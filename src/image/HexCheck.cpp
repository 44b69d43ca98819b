#include "image/HexCheck.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "image/HexLines.h"
#include "platform/HostError.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr const char* EndRecord = ":00000001FF";

// The fault texts are written into one string that lives through the whole check, so
// a file of millions of faults costs no memory per fault.
void DescribeRecordFault(const HexLine& line, std::string& text) {
    const std::string expected = ExpectedChecksum(line);
    const std::string found = line.text.substr(41, 2);
    if (UpperCase(found) == expected) {
        text = "checksum ";
        text += found;
        text += " is written in lower case (expected ";
        text += expected;
        text += ")";
        return;
    }
    text = "checksum error: expected ";
    text += expected;
    text += ", found ";
    text += found;
}

void DescribeSkippedLine(const HexLine& line, std::string& text) {
    if (line.length == 0) {
        text = "skipped: an empty line";
    } else if (line.text[0] != ':') {
        text = "skipped: not a record (it does not start with \":\")";
    } else {
        text = "skipped: not a record (";
        text += std::to_string(line.length);
        text += " characters, a record has 43)";
    }
}

}  // namespace

int DumpCheck::ImageRows() const {
    return records > 385 ? ConfigImage::ExpandedRows : ConfigImage::StandardRows;
}

DumpCheck CheckHexDump(const std::string& path, const DumpFaultSink& sink) {
    DumpCheck check;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        check.errorCode = HostErrorCode(errno);
        return check;
    }
    HexLineReader reader(file.get());
    HexLine line;
    DumpFault fault{0, {}};
    while (!check.stopped && reader.Next(line)) {
        fault.lineNumber = ++check.totalLines;
        if (IsRecordLine(line)) {
            ++check.records;
            if (ChecksumMatches(line)) continue;
            ++check.checksumErrors;
            DescribeRecordFault(line, fault.text);
        } else if (line.length == 11 && line.text == EndRecord) {
            continue;
        } else {
            DescribeSkippedLine(line, fault.text);
        }
        check.stopped = !sink(fault);
    }
    if (reader.Failed()) {
        check.errorCode = HostErrorCode(reader.Error());
        return check;
    }
    check.readable = true;
    return check;
}

}  // namespace telvaran
