#pragma once
// A report line put together from its pieces in one buffer the report keeps for all its
// lines, so a line costs no string of its own once the longest has been built. Every
// report builds its lines here; a view of the line, or of a part of it, is valid until
// the line changes, so a piece is never a view of the line it is added to.
#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "tables/Decoders.h"

namespace telvaran {

// A piece that takes at least `width` characters: its text, then `fill` up to the width.
struct Padded {
    std::string_view text;
    size_t width;
    char fill = ' ';
};

// The blanks that fill a piece of `length` characters up to `width` (none past it), as a
// piece of its own: for a setting that stands in a field wider than its text.
inline std::string_view FillTo(size_t length, size_t width) {
    constexpr std::string_view Blanks = "                                                                                ";
    return length >= width ? std::string_view() : Blanks.substr(0, std::min(width - length, Blanks.size()));
}

// A whole number of at least `width` digits, zeros before it: Digits{7, 2} is "07".
struct Digits {
    int value;  // 0 or more
    size_t width;
};

class LineText {
public:
    // The line of these pieces (texts, characters, number texts, padded texts, digits).
    template <typename... Pieces>
    std::string_view Of(const Pieces&... pieces) {
        size_ = 0;
        return Add(pieces...);
    }
    // The line so far with these pieces after it.
    template <typename... Pieces>
    std::string_view Add(const Pieces&... pieces) {
        (Append(pieces), ...);
        return View();
    }
    void Clear() { size_ = 0; }
    // The line without its last `count` characters.
    void DropLast(size_t count) { size_ = count < size_ ? size_ - count : 0; }

    std::string_view View() const { return {buffer_.data(), size_}; }
    size_t Size() const { return size_; }

private:
    // Room for `count` more characters at the line's end. The buffer only grows, so
    // after the longest line a piece is a test and a copy; the prefix scans add a
    // thousand numbers a run.
    char* Extend(size_t count) {
        if (size_ + count > buffer_.size()) Grow(size_ + count);
        char* const at = buffer_.data() + size_;
        size_ += count;
        return at;
    }
    void Grow(size_t least);

    void Append(std::string_view piece) { piece.copy(Extend(piece.size()), piece.size()); }
    void Append(char piece) { *Extend(1) = piece; }
    void Append(const NumberChars& number) { Append(number.View()); }
    void Append(const Padded& piece) {
        Append(piece.text);
        if (piece.text.size() < piece.width) {
            const size_t fill = piece.width - piece.text.size();
            std::fill_n(Extend(fill), fill, piece.fill);
        }
    }
    // As many digits as the field is wide, or as the value has if more, written from the
    // right: the zeros before a value are its digits beyond its top one.
    void Append(Digits digits) {
        static constexpr unsigned Powers[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
        unsigned value = static_cast<unsigned>(digits.value);
        size_t count = std::max<size_t>(digits.width, 1);
        while (count < std::size(Powers) && value >= Powers[count]) ++count;
        char* out = Extend(count) + count;
        for (size_t i = 0; i < count; ++i) {
            *--out = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    }

    std::vector<char> buffer_;
    size_t size_ = 0;
};

}  // namespace telvaran
