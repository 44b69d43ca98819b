#pragma once
// Lines of a HEX dump, found block by block in bounded memory: CR LF, LF or CR end a
// line and are not part of it. Only the first characters of a line are kept (enough to
// hold a record); a longer line is measured, never held whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace telvaran {

// A line as found: its first characters, straight from the block when the whole line
// lies in it, and its length. Valid until the reader moves on.
struct HexLineView {
    std::string_view kept;  // the first KeptCharacters characters of the line (or all of it)
    size_t length = 0;      // the whole line's length, line end excluded
};

// A line copied out, for callers that keep it.
struct HexLine {
    std::string text;   // the first KeptCharacters characters of the line
    size_t length = 0;  // the whole line's length, line end excluded
};

class HexLineReader {
public:
    static constexpr size_t RecordLength = 43;                // a record line's characters
    static constexpr size_t KeptCharacters = RecordLength + 1;  // one more, to tell a record apart
    static constexpr size_t DefaultBlockSize = 64 * 1024;
    // While counting, the stop function is asked after a block once this many lines, or
    // this many bytes, have been counted since it was last asked.
    static constexpr size_t StopLines = 4096;
    static constexpr size_t StopBytes = 1024 * 1024;

    explicit HexLineReader(std::FILE* file, size_t blockSize = DefaultBlockSize);

    // The next line, or false at the end of the file (or on a read error: see Failed).
    bool Next(HexLineView& line) {
        // Most lines of a dump are records ended by CR LF or LF and lie whole in the block:
        // they are taken here, with their line end, without a search and without a call.
        if (!skipLineFeed_ && !lineOpen_ && size_ - position_ > RecordLength + 1) {
            const char* bytes = block_.get() + position_;
            if (IsRecordLengthLine(bytes)) {
                line = {std::string_view(bytes, RecordLength), RecordLength};
                position_ += RecordLength + 1 + (bytes[RecordLength] == '\r' && bytes[RecordLength + 1] == '\n');
                return true;
            }
        }
        return NextLine(line);
    }
    bool Next(HexLine& line);

    // For a caller that recognises its common line in the block itself: the bytes from
    // the reader's place when they start a line and at least `count` of them are in the
    // block, else null (then Next). Valid until the reader moves on.
    const char* Ahead(size_t count) const {
        return !skipLineFeed_ && !lineOpen_ && size_ - position_ >= count ? block_.get() + position_ : nullptr;
    }
    // Passes over count bytes from Ahead: a whole line with its line end.
    void Pass(size_t count) { position_ += count; }

    // The number of lines from here to the end of the file, counted without building
    // them; the reader is then at the end. Empty when stopRequested said so, or on a
    // read error (see Failed).
    std::optional<size_t> CountLines(const std::function<bool()>& stopRequested = {});

    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }

private:
    static constexpr size_t Unknown = static_cast<size_t>(-1);

    static constexpr uint64_t EveryByte(unsigned char value) { return 0x0101010101010101u * value; }
    // A line of exactly the record length starting at `bytes` (where RecordLength + 1
    // bytes can be read): a line end right after its characters and none among them. It
    // looks at eight characters at a time and only asks whether one is below 14 (CR is
    // 13, LF 10): the high bit of a byte of (w - 0E..) & ~w is set for some byte exactly
    // when some byte of w is below 14. A record with such a character is left to the search.
    static bool IsRecordLengthLine(const char* bytes) {
        const char end = bytes[RecordLength];
        if (end != '\r' && end != '\n') return false;
        const auto below14 = [bytes](size_t at) {
            uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            return (word - EveryByte(14)) & ~word;
        };
        // The last word overlaps the one before, to end at the 43rd character.
        const uint64_t below = below14(0) | below14(8) | below14(16) | below14(24) | below14(32) | below14(35);
        return (below & EveryByte(0x80)) == 0;
    }

    bool NextLine(HexLineView& line);  // any line, by search

    bool Refill();  // false at the end of the file or on a read error
    size_t Find(char wanted, size_t& cached);
    void KeepPart(size_t end);  // the block from position_ to end continues the pending line

    std::FILE* file_;
    std::unique_ptr<char[]> block_;
    size_t capacity_;
    size_t size_ = 0;
    size_t position_ = 0;
    // The next CR and LF at or after position_ (size_ when the block holds none), as far
    // as a search found them; Unknown until searched.
    size_t nextCarriageReturn_ = Unknown;
    size_t nextLineFeed_ = Unknown;
    bool skipLineFeed_ = false;  // the last line ended with CR: a following LF belongs to it
    // A line that runs on past the block: its first characters and its length so far.
    bool lineOpen_ = false;
    char pending_[KeptCharacters];
    size_t pendingKept_ = 0;
    size_t pendingLength_ = 0;
    int error_ = 0;
};

}  // namespace telvaran
