#include "image/HexDump.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "image/ConfigImage.h"
#include "image/HexLines.h"
#include "image/UpperCaseRecord.h"
#include "platform/HostError.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr size_t RecordLength = HexLineReader::RecordLength;
constexpr int BytesChecked = 20;  // count, two address bytes, type, 16 data bytes
constexpr size_t ChecksumAt = 41;  // 0-based: positions 42-43 of the record layout

// Every pair of characters by the digit rule, indexed by the two characters as they lie
// in memory: one lookup per pair.
constexpr std::array<int16_t, 65536> PairValues = [] {
    std::array<int16_t, 65536> values{};
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second) {
            const int index = std::endian::native == std::endian::little ? first | second << 8 : first << 8 | second;
            values[static_cast<size_t>(index)] = static_cast<int16_t>(
                16 * HexDigitValue(static_cast<unsigned char>(first)) + HexDigitValue(static_cast<unsigned char>(second)));
        }
    return values;
}();

int PairAt(const char* pair) {
    uint16_t index;
    std::memcpy(&index, pair, sizeof index);
    return PairValues[index];
}

// The sum of (256 - byte) over the checked bytes, positions 2-41 of the record: twenty
// lookups, written out.
template <size_t... Pair>
int SumOfPairs(const char* first, std::index_sequence<Pair...>) {
    return (PairAt(first + 2 * Pair) + ...);
}

int CheckedSum(const char* record) {
    return 256 * BytesChecked - SumOfPairs(record + 1, std::make_index_sequence<BytesChecked>());
}

// The checksum text a record should carry: the sum's last two upper-case hexadecimal
// digits. A sum below 16 (only from characters that are not hexadecimal digits) is
// written with one digit, so it can never equal a two-character checksum.
struct ChecksumText {
    char digits[2];
    size_t length;
};

ChecksumText ExpectedText(int sum) {
    auto digit = [](unsigned value) { return HexDigitTable[value & 15][0]; };
    if (sum >= 0 && sum < 16) return {{digit(static_cast<unsigned>(sum)), 0}, 1};
    const unsigned low = static_cast<unsigned>(sum) & 0xFFu;  // two's complement for odd input
    return {{digit(low >> 4), digit(low)}, 2};
}

// Compared as text: a checksum written in lower-case letters never matches.
bool Matches(const char* record, int sum) {
    const ChecksumText expected = ExpectedText(sum);
    return expected.length == 2 && record[ChecksumAt] == expected.digits[0] &&
           record[ChecksumAt + 1] == expected.digits[1];
}

constexpr int RecordBytes = 16;  // data bytes of a record: the address step

// The address a record carries, by the digit rule.
int AddressOf(const char* record) { return 256 * PairAt(record + 3) + PairAt(record + 5); }

bool IsRecord(std::string_view kept, size_t length) { return length == RecordLength && kept[0] == ':'; }

uint8_t ByteValue(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The lines from the reader's place to the end of the file, counted without building
// them (a huge file takes a while to count too: the counter looks for a stop now and
// then). False when the count ended the reading instead: a read error or a stop, told
// in result.
bool CountRemainingLines(HexLineReader& reader, const StopFn& stopRequested, HexResult& result, long& lines) {
    const std::optional<size_t> counted = reader.CountLines(stopRequested);
    if (reader.Failed()) {
        result.errorCode = HostErrorCode(reader.Error());
        return false;
    }
    if (!counted) {
        result.status = HexStatus::Interrupted;
        return false;
    }
    lines = static_cast<long>(*counted);
    return true;
}

}  // namespace

bool IsRecordLine(const HexLine& line) { return IsRecord(line.text, line.length); }

bool HasUpperCaseDigitsOnly(std::string_view record) {
    return std::all_of(record.begin() + std::min<size_t>(1, record.size()), record.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string ExpectedChecksum(const HexLine& line) {
    const ChecksumText expected = ExpectedText(CheckedSum(line.text.data()));
    return std::string(expected.digits, expected.length);
}

bool ChecksumMatches(const HexLine& line) { return Matches(line.text.data(), CheckedSum(line.text.data())); }

namespace {

// The dump from the stream's place (its start) to its end.
HexResult ReadHexFile(std::FILE* file, ConfigImage& image, const ProgressFn& progress, const StopFn& stopRequested) {
    auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    HexResult result;

    // Only a progress function needs the total before the first line: the counting pass
    // reads the whole file once more. Without one, the lines are counted as they are read.
    const bool counted = static_cast<bool>(progress);
    if (counted) {
        HexLineReader counter(file);
        if (!CountRemainingLines(counter, stopRequested, result, result.totalLines)) return result;
        std::rewind(file);
    }

    // The image is filled only when the whole dump has passed its checks, so a failed
    // load never leaves part of a dump behind.
    ConfigImage loaded;
    int stored = 0;
    HexLineReader reader(file);
    HexLineView line;
    long linesRead = 0;
    int expectedAddress = 0;  // the address the next record should carry, until the first break
    for (long lineNumber = 1;; ++lineNumber) {
        if (progress && lineNumber <= result.totalLines) progress(result.totalLines, lineNumber);
        if (stopped()) {
            result.status = HexStatus::Interrupted;
            return result;
        }
        // Nearly every line is a record the controller wrote, taken straight from the block:
        // upper-case digits leave no room for a line end among its characters.
        const char* record = reader.Ahead(RecordLength + 2);
        UpperCaseRecord judged = UpperCaseRecord::Other;
        if (record && record[0] == ':' && (record[RecordLength] == '\r' || record[RecordLength] == '\n'))
            judged = JudgeUpperCaseRecord(record);
        if (judged != UpperCaseRecord::Other) {
            reader.Pass(RecordLength + 1 + (record[RecordLength] == '\r' && record[RecordLength + 1] == '\n'));
        } else {
            if (!reader.Next(line)) {
                linesRead = lineNumber - 1;
                break;
            }
            if (!IsRecord(line.kept, line.length)) {
                if (line.length == EndRecordText.size() && line.kept == EndRecordText) result.endRecord = true;
                continue;
            }
            record = line.kept.data();
        }
        ++result.records;
        if (judged == UpperCaseRecord::ChecksumError ||
            (judged == UpperCaseRecord::Other && !Matches(record, CheckedSum(record)))) {
            // Kept before the rest is counted, which reads over the block the record lies in.
            result.failingRecord.assign(record, RecordLength);
            if (!counted) {
                // The rest is only counted.
                long rest = 0;
                if (!CountRemainingLines(reader, stopRequested, result, rest)) return result;
                result.totalLines = lineNumber + rest;
            }
            result.status = HexStatus::ChecksumError;
            result.failingLine = lineNumber;
            return result;
        }
        // As the check follows the order: a record with digits the controller never
        // writes is taken as in its place, its address not being trusted.
        if (result.orderBreak.line == 0) {
            const int address = AddressOf(record);
            if (address != expectedAddress &&
                (judged == UpperCaseRecord::Sound || HasUpperCaseDigitsOnly(std::string_view(record, RecordLength))))
                result.orderBreak = {lineNumber, address, expectedAddress};
            else
                expectedAddress = (expectedAddress + RecordBytes) & 0xFFFF;
        }
        // Records past the largest image are checked but have no row to go to.
        if (result.records > ConfigImage::MaxRows) continue;
        stored = static_cast<int>(result.records);
        for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset)
            loaded.SetImageByte(stored, offset, ByteValue(PairAt(record + 9 + 2 * (offset - 1))));
    }
    if (reader.Failed()) {
        result.errorCode = HostErrorCode(reader.Error());
        return result;
    }
    if (!counted) result.totalLines = linesRead;
    if (result.records == 0) {
        result.status = HexStatus::NoDataRecords;
        return result;
    }

    loaded.SetRowCount(ConfigImage::RowsForRecords(stored));
    image = loaded;
    result.status = HexStatus::Loaded;
    return result;
}

}  // namespace

HexResult ReadHexDump(const std::string& path, ConfigImage& image, const ProgressFn& progress,
                      const StopFn& stopRequested) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        HexResult result;
        result.errorCode = HostErrorCode(errno);
        return result;
    }
    return ReadHexFile(file.get(), image, progress, stopRequested);
}

HexResult ReadHexDumpFrom(int descriptor, ConfigImage& image, const ProgressFn& progress,
                          const StopFn& stopRequested) {
    // A stream of its own on a copy of the descriptor, which the caller keeps.
    const int copy = ::dup(descriptor);
    FilePtr file(copy >= 0 ? ::fdopen(copy, "rb") : nullptr);
    if (!file) {
        const int error = errno;
        if (copy >= 0) ::close(copy);
        HexResult result;
        result.errorCode = HostErrorCode(error);
        return result;
    }
    std::rewind(file.get());
    return ReadHexFile(file.get(), image, progress, stopRequested);
}

bool HexResult::Incomplete() const { return records < ConfigImage::StandardRows || !endRecord; }

}  // namespace telvaran
