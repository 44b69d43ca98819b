#include "image/HexCheck.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "image/HexLines.h"
#include "image/UpperCaseRecord.h"
#include "platform/HostError.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr size_t RecordLength = HexLineReader::RecordLength;
constexpr size_t ChecksumColumn = 42;  // the checksum's first character, 1-based
constexpr int RecordBytes = 16;         // data bytes of a record: the address step

// The fault texts are written into one string that lives through the whole check, so
// a file of millions of faults costs no memory per fault.

enum class DigitKind : uint8_t { None, Upper, Lower };

constexpr std::array<DigitKind, 256> DigitKinds = [] {
    std::array<DigitKind, 256> kinds{};
    for (char c = '0'; c <= '9'; ++c) kinds[static_cast<unsigned char>(c)] = DigitKind::Upper;
    for (char c = 'A'; c <= 'F'; ++c) kinds[static_cast<unsigned char>(c)] = DigitKind::Upper;
    for (char c = 'a'; c <= 'f'; ++c) kinds[static_cast<unsigned char>(c)] = DigitKind::Lower;
    return kinds;
}();

DigitKind KindOf(char c) { return DigitKinds[static_cast<unsigned char>(c)]; }


int UpperDigitValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// A character as it can be read on a terminal: itself when printable, else \xHH.
void AppendReadable(char c, std::string& text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\') {
        text += '\\';
        text += c;
    } else if (code >= 0x20 && code < 0x7F) {
        text += c;
    } else {
        text += "\\x";
        text += HexDigitTable[code >> 4];
        text += HexDigitTable[code & 15];
    }
}

// Every character after the ":" must be an upper-case hexadecimal digit. A character
// that is no digit at all is named with its column. Lower case before the checksum
// means the record was written by another program and loads as other values; a record
// whose only lower case is its checksum is left to the checksum's own text.
bool DescribeDigitFault(std::string_view record, DumpFault& fault) {
    bool lowerCase = false;
    for (size_t index = 1; index < record.size(); ++index) {
        const DigitKind kind = KindOf(record[index]);
        if (kind == DigitKind::None) {
            fault.column = static_cast<int>(index + 1);
            fault.text = "'";
            AppendReadable(record[index], fault.text);
            fault.text += "' is not a hexadecimal digit";
            return true;
        }
        if (kind == DigitKind::Lower && index + 1 < ChecksumColumn) lowerCase = true;
    }
    if (!lowerCase) return false;
    fault.text = "lower-case hexadecimal digits; the controller writes upper case";
    return true;
}

void DescribeChecksumFault(const HexLine& line, std::string& text) {
    const std::string expected = ExpectedChecksum(line);
    const std::string found = line.text.substr(ChecksumColumn - 1, 2);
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

// Characters 4-7 of a record whose digits are all upper-case hexadecimal.
int RecordAddress(std::string_view record) {
    int address = 0;
    for (size_t index = 3; index < 7; ++index) address = address * 16 + UpperDigitValue(record[index]);
    return address;
}

void AppendAddress(int address, std::string& text) { text += HexWord(address).View(); }

void DescribeSkippedLine(const HexLineView& line, std::string& text) {
    if (line.length == 0) {
        text = "skipped: an empty line";
    } else if (line.kept[0] != ':') {
        text = "skipped: not a record (it does not start with \":\")";
    } else {
        text = "skipped: not a record (";
        text += std::to_string(line.length);
        text += " characters, a record has 43)";
    }
}

// Counts the record's fault, if it has one, and describes it. Records fill the image by
// their order, so each record's address must be the one after the previous record's.
// After a jump the records are followed on from where it landed: one missing record is
// one fault, not a fault on every later record.
// The record's line is copied out only for the rules that take one: a record in upper-case
// digits throughout (judged, as most are) has no digit fault to look for.
bool FindRecordFault(const HexLineView& view, UpperCaseRecord judged, HexLine& line, int& expectedAddress,
                     DumpCheck& check, DumpFault& fault) {
    const std::string_view record(view.kept.data(), view.length);
    const int expected = expectedAddress;
    // A damaged record's address cannot be trusted: it is taken as in its place.
    expectedAddress = (expected + RecordBytes) & 0xFFFF;
    const bool copied = judged != UpperCaseRecord::Sound;
    if (copied) {
        line.text.assign(view.kept);
        line.length = view.length;
    }
    const bool refused = judged == UpperCaseRecord::Other ? !ChecksumMatches(line) : judged == UpperCaseRecord::ChecksumError;
    if (refused) ++check.refusedRecords;
    if (judged == UpperCaseRecord::Other && DescribeDigitFault(record, fault)) {
        ++check.digitErrors;
        return true;
    }
    if (refused) {
        ++check.checksumErrors;
        DescribeChecksumFault(line, fault.text);
        fault.namesChecksums = true;
        return true;
    }
    const int address = RecordAddress(record);
    expectedAddress = (address + RecordBytes) & 0xFFFF;
    if (address == expected) return false;
    ++check.sequenceErrors;
    fault.text = SequenceFaultText(address, expected);
    return true;
}

}  // namespace

void DescribeRefusedRecord(const HexLine& line, DumpFault& fault) {
    fault.column = 0;
    if (!DescribeDigitFault(std::string_view(line.text.data(), line.length), fault)) {
        DescribeChecksumFault(line, fault.text);
        fault.namesChecksums = true;
    }
}

std::string SequenceFaultText(int address, int expected) {
    std::string text = "address ";
    AppendAddress(address, text);
    text += ", expected ";
    AppendAddress(expected, text);
    text += ": a record is missing or out of order";
    return text;
}

int DumpCheck::ImageRows() const {
    return ConfigImage::RowsForRecords(records);
}

bool DumpCheck::Incomplete() const { return records < ConfigImage::StandardRows; }

DumpCheck CheckHexDump(const std::string& path, const DumpFaultSink& sink) {
    DumpCheck check;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        check.errorCode = HostErrorCode(errno);
        return check;
    }
    HexLineReader reader(file.get());
    HexLineView view;
    HexLine line;  // a record copied out for the rules that take one
    DumpFault fault{0, 0, {}};
    int expectedAddress = 0;  // the address the next record should carry
    long endRecordLine = 0;   // the last end record, while no record has followed it
    // The faults of the lines after an end record wait until it is known whether a record
    // follows: the end record's own fault then comes first, so the faults stay in line order.
    std::vector<DumpFault> afterEndRecord;
    const auto sayWaiting = [&] {
        for (const DumpFault& waiting : afterEndRecord)
            if (!check.stopped && !sink(waiting)) check.stopped = true;
        afterEndRecord.clear();
    };
    while (!check.stopped) {
        // Most lines are records in upper-case digits, taken straight from the block as
        // the loader takes them; the others by the reader's search.
        UpperCaseRecord judged = UpperCaseRecord::Other;
        const char* ahead = reader.Ahead(RecordLength + 2);
        if (ahead && ahead[0] == ':' && (ahead[RecordLength] == '\r' || ahead[RecordLength] == '\n'))
            judged = JudgeUpperCaseRecord(ahead);
        if (judged != UpperCaseRecord::Other) {
            view = {std::string_view(ahead, RecordLength), RecordLength};
            reader.Pass(RecordLength + 1 + (ahead[RecordLength] == '\r' && ahead[RecordLength + 1] == '\n'));
        } else if (!reader.Next(view)) {
            break;
        }
        fault.lineNumber = ++check.totalLines;
        fault.column = 0;
        fault.namesChecksums = false;
        if (view.length == RecordLength && view.kept[0] == ':') {
            ++check.records;
            // The loader reads on past an end record, so what follows it lands in memory.
            if (endRecordLine != 0) {
                ++check.earlyEndRecords;
                const DumpFault early{endRecordLine, 0, "end record in the middle of the dump: the records after it are read too"};
                endRecordLine = 0;
                if (!sink(early)) {
                    check.stopped = true;
                    break;
                }
                sayWaiting();
                if (check.stopped) break;
            }
            if (judged == UpperCaseRecord::Other) judged = JudgeUpperCaseRecord(view.kept.data());
            if (!FindRecordFault(view, judged, line, expectedAddress, check, fault)) continue;
        } else if (view.length == EndRecordText.size() && view.kept == EndRecordText) {
            check.endRecord = true;
            sayWaiting();
            endRecordLine = check.totalLines;
            continue;
        } else {
            DescribeSkippedLine(view, fault.text);
            if (endRecordLine != 0) {
                afterEndRecord.push_back(fault);
                continue;
            }
        }
        check.stopped = !sink(fault);
    }
    sayWaiting();
    if (reader.Failed()) {
        check.errorCode = HostErrorCode(reader.Error());
        return check;
    }
    check.readable = true;
    if (check.stopped || check.records == 0) return check;  // no records: nothing was cut off

    // Faults of the whole dump: a transfer that stopped early.
    fault.lineNumber = 0;
    fault.column = 0;
    if (check.Incomplete()) {
        fault.text = std::to_string(check.records);
        fault.text += check.records == 1 ? " record of " : " records of ";
        fault.text += std::to_string(ConfigImage::StandardRows);
        fault.text += ": the download is incomplete";
        check.stopped = !sink(fault);
    }
    if (!check.stopped && !check.endRecord) {
        fault.text = "no end record";
        check.stopped = !sink(fault);
    }
    return check;
}

}  // namespace telvaran
