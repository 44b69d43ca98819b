// The HEX dump reader over arbitrary file contents. An independent reading of the same
// bytes predicts the outcome: which line fails its checksum, how many records there
// are, which rows hold what and whether the image is expanded; every record the reader
// accepts re-encodes to the very line it came from; a refused dump leaves the image as
// it was; the progress callback counts every line once and, after a load, ends full.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "tables/Decoders.h"

using namespace telvaran;
using telvaran::fuzz::Check;

namespace {

constexpr size_t RecordLength = 43;
constexpr const char* Digits = "0123456789ABCDEF";

bool IsUpperHex(std::string_view text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// Whether the record's checksum text matches: the low byte of the sum of (256 - byte)
// over the 20 checked bytes, in upper-case digits. A sum below 16 would have a single
// digit and can never match two characters.
bool ChecksumMatches(std::string_view line) {
    int sum = 0;
    for (size_t position = 1; position < 41; position += 2) sum += 256 - HexPairValue(line.substr(position, 2));
    if (sum >= 0 && sum < 16) return false;
    const unsigned low = static_cast<unsigned>(sum) & 0xFFu;
    return line[41] == Digits[low >> 4] && line[42] == Digits[low & 15];
}

std::string Pair(int value) { return {Digits[(value >> 4) & 15], Digits[value & 15]}; }

// The record written back from what the image holds in its row.
std::string Reencode(std::string_view original, const ConfigImage& image, int row) {
    std::string line(original.substr(0, 9));  // ":", count, address, type: never stored
    int sum = 0;
    for (size_t position = 1; position < 9; position += 2) sum += HexPairValue(original.substr(position, 2));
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

// Something the reader must not touch when it refuses a dump.
void Mark(ConfigImage& image) {
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset) image.SetImageByte(row, offset, static_cast<uint8_t>(row * 7 + offset));
    image.SetInputFileName("MARKED.HEX");
}

bool StillMarked(const ConfigImage& image) {
    ConfigImage marked;
    Mark(marked);
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset)
            if (image.ImageByte(row, offset) != marked.ImageByte(row, offset)) return false;
    return image.InputFileName() == "MARKED.HEX" && image.RowCount() == ConfigImage::StandardRows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Expected expected = Predict(text);

    ConfigImage image;
    Mark(image);
    int lastStep = 0;
    const HexResult result = ReadHexDump(file.Fill(data, size), image, [&](int total, int current) {
        Check(total == expected.lines, "the progress total is the number of lines");
        Check(current == lastStep + 1, "the progress steps through every line once, in order");
        lastStep = current;
    });

    Check(result.status != HexStatus::ReadError, "a readable file reads");
    Check(result.totalLines == expected.lines, "the counting pass counts every line");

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
    Check(image.InputFileName() == "MARKED.HEX", "the reader leaves the name to the dialogue");
    for (int row = 1; row <= stored; ++row) {
        const std::string_view line = expected.rows[row - 1];
        if (IsUpperHex(line.substr(1))) Check(Reencode(line, image, row) == line, "an accepted record re-encodes to its line");
    }
    for (int row = stored + 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset) Check(image.ImageByte(row, offset) == 0, "rows past the records hold 0");
    return 0;
}
