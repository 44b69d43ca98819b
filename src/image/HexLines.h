#pragma once
// Lines of a HEX dump, found block by block in bounded memory: CR LF, LF or CR end a
// line and are not part of it. Only the first characters of a line are kept (enough to
// hold a record); a longer line is measured, never held whole.
#include <cstddef>
#include <cstdio>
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
    bool Next(HexLineView& line);
    bool Next(HexLine& line);

    // The number of lines from here to the end of the file, counted without building
    // them; the reader is then at the end. Empty when stopRequested said so, or on a
    // read error (see Failed).
    std::optional<size_t> CountLines(const std::function<bool()>& stopRequested = {});

    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }

private:
    static constexpr size_t Unknown = static_cast<size_t>(-1);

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
