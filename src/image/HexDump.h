#pragma once
// Reading the controller's Intel HEX dump into a ConfigImage.
#include <functional>
#include <string>
#include <string_view>

namespace telvaran {

class ConfigImage;
struct HexLine;

enum class HexStatus { Loaded, ChecksumError, NoDataRecords, ReadError, Interrupted };

// The record that ends every dump the controller sends.
inline constexpr std::string_view EndRecordText = ":00000001FF";

// The first record whose address does not follow the one before it: the records fill
// the image by their order, so from this one on every setting most likely sits in the
// wrong place (a record lost or moved in transfer).
struct OrderBreak {
    long line = 0;     // 1-based line of the file; 0: the records are in order
    int address = 0;   // the address the record carries
    int expected = 0;  // the address that would have followed
};

// Line numbers and counts are long, as the check counts them: a file of billions of
// lines is read to its end.
struct HexResult {
    HexStatus status = HexStatus::ReadError;
    long failingLine = 0;  // 1-based line number of the checksum error
    std::string failingRecord;  // and that record's characters, to say what is wrong with it
    long records = 0;      // records read (stored or, past row 512, only checked)
    bool endRecord = false;  // the end record was among the lines
    OrderBreak orderBreak;
    long totalLines = 0;   // the file's lines; 0 after a stop or a read error, unless a
                           // progress function had them counted first
    int errorCode = 0;     // host error code for ReadError

    // A loaded dump with fewer records than a standard image, or without its end record:
    // most likely a transfer that was cut off.
    bool Incomplete() const;
};

// Line progress: called with (total lines, 1-based line number) before each line is read.
using ProgressFn = std::function<void(long total, long current)>;
// Asked between lines (while counting, every few thousand lines): true ends the reading
// at once (a termination signal arrived).
using StopFn = std::function<bool()>;

// Fills rows in file order (the address field is not used for placement, only compared
// with the order to find the first break), checks every record's checksum as text, and
// sets the row count by the 385-record rule. On a checksum error, or when stopRequested
// says so, the image is left as it was. With a
// progress function the lines are counted in a pass of their own first, for the total;
// without one the file is read once.
HexResult ReadHexDump(const std::string& path, ConfigImage& image, const ProgressFn& progress = {},
                      const StopFn& stopRequested = {});
// The same from a file already open for reading, from its start; the descriptor stays
// open and the caller's.
HexResult ReadHexDumpFrom(int descriptor, ConfigImage& image, const ProgressFn& progress = {},
                          const StopFn& stopRequested = {});

// A line of exactly 43 characters starting with ":" is a record; every other line is skipped.
bool IsRecordLine(const HexLine& line);
// Every character after the ":" an upper-case hexadecimal digit: a record the controller
// wrote, whose address can be trusted.
bool HasUpperCaseDigitsOnly(std::string_view record);
// Of a record line: the checksum text it should carry, in upper case, and whether it does.
std::string ExpectedChecksum(const HexLine& line);
bool ChecksumMatches(const HexLine& line);

}  // namespace telvaran
