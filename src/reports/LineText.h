#pragma once
// A report line put together from its pieces in one string the report keeps for all its
// lines, so a line costs no string of its own.
#include <string>
#include <string_view>

#include "tables/Decoders.h"

namespace telvaran {

class LineText {
public:
    // The line of these pieces (texts, characters, number texts); valid until the next.
    template <typename... Pieces>
    std::string_view Of(const Pieces&... pieces) {
        text_.clear();
        (Append(pieces), ...);
        return text_;
    }

private:
    void Append(std::string_view piece) { text_ += piece; }
    void Append(char piece) { text_ += piece; }
    void Append(const NumberChars& number) { text_ += number.View(); }

    std::string text_;
};

}  // namespace telvaran
