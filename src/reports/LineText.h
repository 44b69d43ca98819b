#pragma once
// A report line put together from its pieces in one string the report keeps for all its
// lines, so a line costs no string of its own once the longest has been built. Every
// report builds its lines here; a view of the line, or of a part of it, is valid until
// the line changes.
#include <string>
#include <string_view>

#include "tables/Decoders.h"

namespace telvaran {

// A piece that takes at least `width` characters: its text, then `fill` up to the width.
struct Padded {
    std::string_view text;
    size_t width;
    char fill = ' ';
};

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
        text_.clear();
        return Add(pieces...);
    }
    // The line so far with these pieces after it.
    template <typename... Pieces>
    std::string_view Add(const Pieces&... pieces) {
        (Append(pieces), ...);
        return text_;
    }
    void Clear() { text_.clear(); }
    // The line without its last `count` characters.
    void DropLast(size_t count) { text_.resize(count < text_.size() ? text_.size() - count : 0); }

    std::string_view View() const { return text_; }
    size_t Size() const { return text_.size(); }

private:
    void Append(std::string_view piece) { text_ += piece; }
    void Append(char piece) { text_ += piece; }
    void Append(const NumberChars& number) { text_ += number.View(); }
    void Append(const Padded& piece) {
        text_ += piece.text;
        if (piece.text.size() < piece.width) text_.append(piece.width - piece.text.size(), piece.fill);
    }
    void Append(Digits digits) {
        char reversed[12];
        size_t count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + digits.value % 10);
            digits.value /= 10;
        } while (digits.value > 0 && count < sizeof reversed);
        if (count < digits.width) text_.append(digits.width - count, '0');
        while (count > 0) text_ += reversed[--count];
    }

    std::string text_;
};

}  // namespace telvaran
