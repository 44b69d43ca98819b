#include "image/HexDump.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "image/ConfigImage.h"
#include "image/HexLines.h"
#include "platform/HostError.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr size_t RecordLength = 43;
constexpr int BytesChecked = 20;  // count, two address bytes, type, 16 data bytes

int PairAt(const HexLine& line, size_t position) {  // position 1-based, as in the record layout
    return HexPairValue(std::string_view(line.text).substr(position - 1, 2));
}

uint8_t ByteValue(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool IsRecordLine(const HexLine& line) { return line.length == RecordLength && line.text[0] == ':'; }

// The last two upper-case hexadecimal digits of the sum of (256 - byte) over the 20 bytes.
std::string ExpectedChecksum(const HexLine& line) {
    int sum = 0;
    for (int i = 0; i < BytesChecked; ++i) sum += 256 - PairAt(line, 2 + 2 * i);
    static const char* digits = "0123456789ABCDEF";
    // A sum below 16 (only from characters that are not hexadecimal digits) is written
    // with one digit, so it can never equal a two-character checksum.
    if (sum >= 0 && sum < 16) return std::string(1, digits[sum]);
    const unsigned low = static_cast<unsigned>(sum) & 0xFFu;  // two's complement for odd input
    return {digits[low >> 4], digits[low & 15]};
}

// Compared as text: a checksum written in lower-case letters never matches.
bool ChecksumMatches(const HexLine& line) { return line.text.compare(41, 2, ExpectedChecksum(line)) == 0; }

HexResult ReadHexDump(const std::string& path, ConfigImage& image, const ProgressFn& progress,
                      const StopFn& stopRequested) {
    auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    HexResult result;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        result.errorCode = HostErrorCode(errno);
        return result;
    }

    HexLineReader counter(file.get());
    HexLine line;
    while (counter.Next(line)) {
        // A huge file takes a while to count too; look for a stop now and then.
        if (++result.totalLines % 4096 == 0 && stopped()) {
            result.status = HexStatus::Interrupted;
            return result;
        }
    }
    if (counter.Failed()) {
        result.errorCode = HostErrorCode(counter.Error());
        return result;
    }
    std::rewind(file.get());

    // The image is filled only when the whole dump has passed its checks, so a failed
    // load never leaves part of a dump behind.
    ConfigImage loaded;
    int stored = 0;
    HexLineReader reader(file.get());
    for (int lineNumber = 1;; ++lineNumber) {
        if (progress && lineNumber <= result.totalLines) progress(result.totalLines, lineNumber);
        if (stopped()) {
            result.status = HexStatus::Interrupted;
            return result;
        }
        if (!reader.Next(line)) break;
        if (!IsRecordLine(line)) continue;
        ++result.records;
        if (!ChecksumMatches(line)) {
            result.status = HexStatus::ChecksumError;
            result.failingLine = lineNumber;
            return result;
        }
        // Records past the largest image are checked but have no row to go to.
        if (result.records > ConfigImage::MaxRows) continue;
        stored = result.records;
        for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset) {
            loaded.SetImageByte(stored, offset, ByteValue(PairAt(line, 10 + 2 * (offset - 1))));
        }
    }
    if (reader.Failed()) {
        result.errorCode = HostErrorCode(reader.Error());
        return result;
    }
    if (result.records == 0) {
        result.status = HexStatus::NoDataRecords;
        return result;
    }

    // 385 records still make a standard image; only more than that make it expanded.
    loaded.SetRowCount(stored > 385 ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
    loaded.SetInputFileName(image.InputFileName());
    image = loaded;
    result.status = HexStatus::Loaded;
    return result;
}

}  // namespace telvaran
