// The HEX dump reader over arbitrary file contents. An independent reading of the same
// bytes predicts the outcome: which line fails its checksum, how many records there
// are, which rows hold what and whether the image is expanded; every record the reader
// accepts re-encodes to the very line it came from; a refused dump leaves the image as
// it was; the progress callback counts every line once and, after a load, ends full.
// The full check of the same bytes agrees: it says a dump loads exactly when the reader
// loads it, it passes exactly the dumps whose records all stand in upper-case digits with
// their checksums, in address order from 0000, at least 384 of them and an end record,
// and it names each line once at most, in order, before the faults of the whole dump.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "image/ConfigImage.h"
#include "image/HexCheck.h"
#include "image/HexDump.h"

using namespace telvaran;
using telvaran::fuzz::Check;

namespace {

constexpr size_t RecordLength = 43;
constexpr const char* Digits = "0123456789ABCDEF";

bool IsUpperHex(std::string_view text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// A character's value as the dump's digits count, worked out here rather than taken
// from the program's table: '0' to '9' their own, every other character its code less
// that of 'A' plus 10 ('A' to 'F' 10 to 15, 'G' 16, 'a' 42), and below '0' negative.
int DigitValue(char ch) {
    const int code = static_cast<unsigned char>(ch);
    return code <= '9' ? code - '0' : code - 'A' + 10;
}

int PairValue(std::string_view pair) { return 16 * DigitValue(pair[0]) + DigitValue(pair[1]); }

// Whether the record's checksum text matches: the low byte of the sum of (256 - byte)
// over the 20 checked bytes, in upper-case digits. A sum below 16 would have a single
// digit and can never match two characters.
bool ChecksumMatches(std::string_view line) {
    int sum = 0;
    for (size_t position = 1; position < 41; position += 2) sum += 256 - PairValue(line.substr(position, 2));
    if (sum >= 0 && sum < 16) return false;
    const unsigned low = static_cast<unsigned>(sum) & 0xFFu;
    return line[41] == Digits[low >> 4] && line[42] == Digits[low & 15];
}

std::string Pair(int value) { return {Digits[(value >> 4) & 15], Digits[value & 15]}; }

// The record written back from what the image holds in its row.
std::string Reencode(std::string_view original, const ConfigImage& image, int row) {
    std::string line(original.substr(0, 9));  // ":", count, address, type: never stored
    int sum = 0;
    for (size_t position = 1; position < 9; position += 2) sum += PairValue(original.substr(position, 2));
    for (int offset = 1; offset <= 16; ++offset) {
        line += Pair(image.ImageByte(row, offset));
        sum += image.ImageByte(row, offset);
    }
    return line + Pair((256 - (sum & 0xFF)) & 0xFF);
}

struct Expected {
    int lines = 0;
    int records = 0;
    int failingLine = 0;  // 0: every record passes
    std::vector<std::string_view> rows;  // the record text for each row, up to 512
};

Expected Predict(std::string_view text) {
    Expected expected;
    fuzz::ForEachLine(text, [&](std::string_view line) {
        ++expected.lines;
        if (expected.failingLine != 0 || line.size() != RecordLength || line[0] != ':') return;
        ++expected.records;
        if (!ChecksumMatches(line)) {
            expected.failingLine = expected.lines;
            return;
        }
        if (expected.rows.size() < ConfigImage::MaxRows) expected.rows.push_back(line);
    });
    return expected;
}

// What the full check should find, read independently of it.
struct ExpectedCheck {
    long records = 0;
    long skippedLines = 0;  // lines that are no record and not the end record
    long earlyEndRecords = 0;  // end records with a record after them
    bool passes = false;
};

ExpectedCheck PredictCheck(std::string_view text) {
    ExpectedCheck expected;
    bool sound = true, endRecord = false, endRecordWaiting = false;
    int address = 0;
    fuzz::ForEachLine(text, [&](std::string_view line) {
        if (line == ":00000001FF") {
            endRecord = true;
            endRecordWaiting = true;
            return;
        }
        if (line.size() != RecordLength || line[0] != ':') {
            ++expected.skippedLines;
            return;
        }
        ++expected.records;
        if (std::exchange(endRecordWaiting, false)) {
            ++expected.earlyEndRecords;
            sound = false;
        }
        if (!IsUpperHex(line.substr(1)) || !ChecksumMatches(line) ||
            PairValue(line.substr(3, 2)) * 256 + PairValue(line.substr(5, 2)) != address)
            sound = false;
        address = (address + 16) & 0xFFFF;
    });
    expected.passes = sound && endRecord && expected.records >= ConfigImage::StandardRows;
    return expected;
}

// Something the reader must not touch when it refuses a dump.
void Mark(ConfigImage& image) {
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset)
            image.SetImageByte(row, offset, static_cast<uint8_t>(row * 7 + offset));
}

bool StillMarked(const ConfigImage& image) {
    ConfigImage marked;
    Mark(marked);
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset)
            if (image.ImageByte(row, offset) != marked.ImageByte(row, offset))
                return false;
    return image.RowCount() == ConfigImage::StandardRows;
}

}  // namespace

// The full check of the file against the reader's result and an independent reading.
void CheckAgrees(const std::string& path, std::string_view text, const HexResult& result) {
    const ExpectedCheck expected = PredictCheck(text);
    long lineFaults = 0, lastLine = 0;
    bool dumpFaults = false;
    const DumpCheck check = CheckHexDump(path, [&](const DumpFault& fault) {
        if (fault.lineNumber == 0) {
            dumpFaults = true;
            Check(fault.column == 0, "a fault of the whole dump has no column");
        } else {
            Check(!dumpFaults, "the faults of the whole dump come last");
            Check(fault.lineNumber > lastLine, "each line is named once at most, in order");
            Check(fault.column == 0 || (fault.column >= 2 && fault.column <= 43), "a column lies in a record");
            lastLine = fault.lineNumber;
            ++lineFaults;
        }
        Check(!fault.text.empty(), "a fault says what is wrong");
        return true;
    });
    Check(check.readable && !check.stopped, "a readable file is checked to its end");
    Check(check.totalLines == result.totalLines, "the check counts the lines the reader counts");
    Check(check.records == expected.records, "the check counts every record");
    Check(check.Loads() == (result.status == HexStatus::Loaded), "the check says a dump loads when the reader loads it");
    Check(check.Passes() == expected.passes, "the check passes exactly the dumps without a fault");
    Check(check.earlyEndRecords == expected.earlyEndRecords, "the check counts every end record a record follows");
    Check(lineFaults == expected.skippedLines + check.digitErrors + check.checksumErrors + check.sequenceErrors +
                            check.earlyEndRecords,
          "every skipped line, every record fault and every end record a record follows is named");
    Check(dumpFaults == (check.records > 0 && (check.Incomplete() || !check.endRecord)),
          "a cut-off download is named");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Expected expected = Predict(text);

    ConfigImage image;
    Mark(image);
    int lastStep = 0;
    const std::string& path = file.Fill(data, size);
    const HexResult result = ReadHexDump(path, image, [&](int total, int current) {
        Check(total == expected.lines, "the progress total is the number of lines");
        Check(current == lastStep + 1, "the progress steps through every line once, in order");
        lastStep = current;
    });

    Check(result.status != HexStatus::ReadError, "a readable file reads");
    Check(result.totalLines == expected.lines, "the counting pass counts every line");
    CheckAgrees(path, text, result);

    if (expected.failingLine != 0) {
        Check(result.status == HexStatus::ChecksumError, "a bad checksum stops the load");
        Check(result.failingLine == expected.failingLine, "the checksum error names the failing line");
        Check(lastStep == expected.failingLine, "the progress stops at the failing line");
        Check(StillMarked(image), "a failed load leaves the image as it was");
        return 0;
    }
    Check(result.records == expected.records, "every record is counted");
    Check(lastStep == expected.lines, "the progress bar ends at the last line");
    if (expected.records == 0) {
        Check(result.status == HexStatus::NoDataRecords, "a dump without records is refused");
        Check(StillMarked(image), "a refused dump leaves the image as it was");
        return 0;
    }

    Check(result.status == HexStatus::Loaded, "a dump whose records all pass loads");
    const int stored = static_cast<int>(expected.rows.size());
    Check(image.RowCount() == (stored > 385 ? ConfigImage::ExpandedRows : ConfigImage::StandardRows),
          "more than 385 records make an expanded image, no more a standard one");
    for (int row = 1; row <= stored; ++row) {
        const std::string_view line = expected.rows[row - 1];
        if (IsUpperHex(line.substr(1))) Check(Reencode(line, image, row) == line, "an accepted record re-encodes to its line");
    }
    for (int row = stored + 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset)
            Check(image.ImageByte(row, offset) == 0, "rows past the records hold 0");
    return 0;
}
