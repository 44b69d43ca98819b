#include "image/HexLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace telvaran {

namespace {

// Line ends among the Chunk bytes from `bytes` on, where bytes[-1] may be read: every CR,
// and every LF that does not follow a CR. A fixed count and a byte-sized sum let the
// compiler compare many bytes at once.
constexpr size_t Chunk = 128;

unsigned ChunkLineEnds(const char* bytes) {
    const char* const before = bytes - 1;
    unsigned char ends = 0;
    for (size_t i = 0; i < Chunk; ++i)
        ends += static_cast<unsigned char>((bytes[i] == '\r') | ((bytes[i] == '\n') & (before[i] != '\r')));
    return ends;
}

// Line ends among bytes[0..count) (afterCarriageReturn: the byte before bytes[0] was a CR).
size_t CountLineEnds(const char* bytes, size_t count, bool afterCarriageReturn) {
    if (count == 0) return 0;
    size_t ends = bytes[0] == '\r' || (bytes[0] == '\n' && !afterCarriageReturn);
    size_t index = 1;
    for (; index + Chunk <= count; index += Chunk) ends += ChunkLineEnds(bytes + index);
    for (; index < count; ++index) ends += bytes[index] == '\r' || (bytes[index] == '\n' && bytes[index - 1] != '\r');
    return ends;
}

}  // namespace

HexLineReader::HexLineReader(std::FILE* file, size_t blockSize)
    : file_(file), block_(new char[std::max<size_t>(blockSize, 1)]), capacity_(std::max<size_t>(blockSize, 1)) {}

bool HexLineReader::Refill() {
    position_ = 0;
    size_ = 0;
    nextCarriageReturn_ = Unknown;
    nextLineFeed_ = Unknown;
    if (error_ != 0) return false;
    errno = 0;
    size_ = std::fread(block_.get(), 1, capacity_, file_);
    if (size_ == 0) {
        if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

size_t HexLineReader::Find(char wanted, size_t& cached) {
    // A search runs to the next occurrence and is kept until the position passes it, so
    // each kind of line end is searched for once per block at most.
    if (cached == Unknown || cached < position_) {
        const void* found = std::memchr(block_.get() + position_, wanted, size_ - position_);
        cached = found ? static_cast<size_t>(static_cast<const char*>(found) - block_.get()) : size_;
    }
    return cached;
}

void HexLineReader::KeepPart(size_t end) {
    const size_t count = end - position_;
    const size_t room = KeptCharacters - pendingKept_;
    const size_t kept = std::min(count, room);
    std::memcpy(pending_ + pendingKept_, block_.get() + position_, kept);
    pendingKept_ += kept;
    pendingLength_ += count;
}

bool HexLineReader::NextLine(HexLineView& line) {
    for (;;) {
        if (position_ == size_ && !Refill()) {
            if (!lineOpen_) return false;
            // The last line has no line end.
            lineOpen_ = false;
            line = {std::string_view(pending_, pendingKept_), pendingLength_};
            return true;
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (block_[position_] == '\n' && ++position_ == size_) continue;
        }
        size_t end;
        if (!lineOpen_ && size_ - position_ > RecordLength && IsRecordLengthLine(block_.get() + position_))
            end = position_ + RecordLength;
        else
            end = std::min(Find('\n', nextLineFeed_), Find('\r', nextCarriageReturn_));
        if (end == size_) {
            // The line runs on into the next block.
            if (!lineOpen_) {
                lineOpen_ = true;
                pendingKept_ = 0;
                pendingLength_ = 0;
            }
            KeepPart(end);
            position_ = end;
            continue;
        }
        if (lineOpen_) {
            KeepPart(end);
            lineOpen_ = false;
            line = {std::string_view(pending_, pendingKept_), pendingLength_};
        } else {
            const size_t length = end - position_;
            line = {std::string_view(block_.get() + position_, std::min(length, KeptCharacters)), length};
        }
        position_ = end + 1;
        skipLineFeed_ = block_[end] == '\r';
        // The LF of a CR LF is passed over now when it is in the block, so that the next
        // line can take the quick way.
        if (skipLineFeed_ && position_ < size_) {
            skipLineFeed_ = false;
            position_ += block_[position_] == '\n';
        }
        return true;
    }
}

bool HexLineReader::Next(HexLine& line) {
    HexLineView view;
    if (!Next(view)) {
        line.text.clear();
        line.length = 0;
        return false;
    }
    line.text.assign(view.kept);
    line.length = view.length;
    return true;
}

std::optional<size_t> HexLineReader::CountLines(const std::function<bool()>& stopRequested) {
    size_t lines = 0;
    size_t linesAtLastAsk = 0;
    size_t bytesSinceAsk = 0;
    bool afterCarriageReturn = skipLineFeed_;
    bool lineOpen = lineOpen_;
    skipLineFeed_ = false;
    lineOpen_ = false;
    for (;;) {
        if (position_ == size_ && !Refill()) break;
        const char* bytes = block_.get() + position_;
        const size_t count = size_ - position_;
        lines += CountLineEnds(bytes, count, afterCarriageReturn);
        const char last = bytes[count - 1];
        afterCarriageReturn = last == '\r';
        lineOpen = last != '\r' && last != '\n';
        position_ = size_;
        bytesSinceAsk += count;
        if (lines - linesAtLastAsk >= StopLines || bytesSinceAsk >= StopBytes) {
            if (stopRequested && stopRequested()) return std::nullopt;
            linesAtLastAsk = lines;
            bytesSinceAsk = 0;
        }
    }
    if (Failed()) return std::nullopt;
    return lines + (lineOpen ? 1 : 0);
}

}  // namespace telvaran
