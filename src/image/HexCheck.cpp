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

std::string RecordFault(const HexLine& line) {
    const std::string expected = ExpectedChecksum(line);
    const std::string found = line.text.substr(41, 2);
    if (UpperCase(found) == expected) return "checksum " + found + " is written in lower case (expected " + expected + ")";
    return "checksum error: expected " + expected + ", found " + found;
}

std::string SkippedFault(const HexLine& line) {
    if (line.length == 0) return "skipped: an empty line";
    if (line.text[0] != ':') return "skipped: not a record (it does not start with \":\")";
    return "skipped: not a record (" + std::to_string(line.length) + " characters, a record has 43)";
}

}  // namespace

int DumpCheck::ImageRows() const {
    return records > 385 ? ConfigImage::ExpandedRows : ConfigImage::StandardRows;
}

DumpCheck CheckHexDump(const std::string& path) {
    DumpCheck check;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        check.errorCode = HostErrorCode(errno);
        return check;
    }
    HexLineReader reader(file.get());
    HexLine line;
    while (reader.Next(line)) {
        const int lineNumber = ++check.totalLines;
        if (IsRecordLine(line)) {
            ++check.records;
            if (!ChecksumMatches(line)) {
                ++check.checksumErrors;
                check.faults.push_back({lineNumber, RecordFault(line)});
            }
        } else if (!(line.length == 11 && line.text == EndRecord)) {
            check.faults.push_back({lineNumber, SkippedFault(line)});
        }
    }
    if (reader.Failed()) {
        check.errorCode = HostErrorCode(reader.Error());
        return check;
    }
    check.readable = true;
    return check;
}

}  // namespace telvaran
