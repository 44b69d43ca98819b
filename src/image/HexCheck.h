#pragma once
// A full check of a HEX dump: every fault at once, where loading stops at the first.
// Faults are handed on as they are found and never gathered, so the check's memory
// stays the same whatever the file holds.
#include <functional>
#include <string>

namespace telvaran {

struct DumpFault {
    long lineNumber;  // 0: a fault of the whole dump
    int column;       // 0: the fault is not one character's
    std::string text;  // what is wrong
    // The text gives the record's checksum and the one expected, which follow from its
    // bytes: a redacted text leaves them out, as they could give away a secret's digits.
    bool namesChecksums = false;
};

// Takes each fault in line order, the whole dump's last; false stops the check (the
// output has failed).
using DumpFaultSink = std::function<bool(const DumpFault&)>;

struct DumpCheck {
    bool readable = false;
    bool stopped = false;  // the sink asked to stop: the counts cover only the lines before
    int errorCode = 0;     // host error code when the dump cannot be read
    long totalLines = 0;
    long records = 0;
    // Each record is named for one fault at most: its digits, else its checksum, else
    // its place.
    long digitErrors = 0;     // characters that are not upper-case hexadecimal digits
    long checksumErrors = 0;  // sound digits, but a checksum that does not match as text
    long sequenceErrors = 0;  // an address that does not follow the previous record's
    long refusedRecords = 0;  // records loading stops at: every checksum error, and the
                              // digit errors whose invented values miss their checksum
    bool endRecord = false;
    long earlyEndRecords = 0;  // end records with records after them (two files joined, most likely)

    // Whether loading the dump would succeed, and the rows of the image it gives.
    bool Loads() const { return readable && !stopped && records > 0 && refusedRecords == 0; }
    int ImageRows() const;
    // Fewer records than the smallest image has rows: most likely a cut-off download.
    bool Incomplete() const;
    // Loads, and as the controller writes a dump: no fault at all.
    bool Passes() const {
        return Loads() && digitErrors == 0 && sequenceErrors == 0 && earlyEndRecords == 0 && !Incomplete() && endRecord;
    }
};

DumpCheck CheckHexDump(const std::string& path, const DumpFaultSink& sink);

struct HexLine;
// What is wrong with a record loading stops at (a checksum that does not match as text),
// in the check's words: a character that is no digit, with its column, or lower case,
// else the checksum found and the one expected. Sets fault's column and text.
void DescribeRefusedRecord(const HexLine& line, DumpFault& fault);
// A record whose address does not follow the previous record's, in the check's words.
std::string SequenceFaultText(int address, int expected);

}  // namespace telvaran
