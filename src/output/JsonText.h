#pragma once
// JSON written straight into a text, as every data form writes it: on one line (JSON
// Lines) or indented by two blanks a level (the document). Keys are the program's own
// words and go out as they stand; a string from a report or a dump is escaped as it is
// copied: '"', '\' and the controls below a blank, the controls as \b \t \n \f \r or
// \u00XX. Every other byte, UTF-8 included, is copied as it is.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace telvaran {

namespace json_text {
// What follows the backslash of each byte's escape; 0: the byte stands for itself.
inline constexpr std::array<char, 256> Escapes = [] {
    std::array<char, 256> escapes{};
    for (int code = 0; code < 0x20; ++code) escapes[code] = 'u';
    escapes['\b'] = 'b';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\f'] = 'f';
    escapes['\r'] = 'r';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    return escapes;
}();
inline constexpr char HexDigits[] = "0123456789ABCDEF";
}  // namespace json_text

// A text that grows by doubling, written through a pointer: a writer asks for the room
// it needs and then writes without a check per byte.
class TextBuffer {
public:
    explicit TextBuffer(size_t capacity = 256) { Grow(capacity); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Where to write at least more bytes; CommitTo(the end written) keeps them.
    [[gnu::always_inline]] char* Room(size_t more) {
        if (static_cast<size_t>(limit_ - end_) < more) Grow(more);
        return end_;
    }
    void CommitTo(char* end) { end_ = end; }
    // Where the next byte goes, for a writer whose caller asked for all its room before.
    char* End() const { return end_; }
    [[gnu::always_inline]] void Put(char ch) {
        *Room(1) = ch;
        ++end_;
    }
    [[gnu::always_inline]] void Append(std::string_view text) {
        if (text.empty()) return;  // its data may be null, which memcpy may not be given
        std::memcpy(Room(text.size()), text.data(), text.size());
        end_ += text.size();
    }
    std::string_view View() const { return {storage_.get(), static_cast<size_t>(end_ - storage_.get())}; }
    size_t Size() const { return static_cast<size_t>(end_ - storage_.get()); }
    void Clear() { end_ = storage_.get(); }

private:
    // Out of line: seldom taken, and kept out of the writes that check for room.
    void Grow(size_t more);

    std::unique_ptr<char[]> storage_;
    char* end_ = nullptr;
    char* limit_ = nullptr;
};

enum class JsonLayout { OneLine, Indented };
// Whether each write asks the buffer for its room, or the caller asked once for all the
// room the value it writes can take (a setting's record: SettingRecordRoom).
enum class JsonRoom { Asked, Reserved };

// Writes one JSON value (objects and arrays nested at most MaxDepth deep) into a buffer.
// The caller keeps to JSON's grammar: in an object a key before every value.
template <JsonLayout Layout, JsonRoom RoomFor = JsonRoom::Asked>
class JsonWriter {
public:
    static constexpr int MaxDepth = 15;

    explicit JsonWriter(TextBuffer& out) : out_(out) {}
    // Starts the next value afresh, at the top level.
    void Reset() { depth_ = 0; }

    [[gnu::always_inline]] void StartObject() { Open('{'); }
    [[gnu::always_inline]] void EndObject() { Close('}'); }
    [[gnu::always_inline]] void StartArray() { Open('['); }
    [[gnu::always_inline]] void EndArray() { Close(']'); }

    // A key of the program's own, as a literal (letters, digits, "_"): written as it
    // stands, copied by its known length without a call.
    template <size_t Size>
    [[gnu::always_inline]] void Key(const char (&name)[Size]) {
        KeyOf(std::string_view(name, Size - 1));
    }
    // A key made of outside text (a dump's name): escaped.
    void Key(std::string_view name) {
        BeforeKey();
        Escaped(name);
        AfterKey();
    }
    // A string from outside the writer's control: escaped.
    [[gnu::always_inline]] void String(std::string_view text) {
        Prefix();
        Escaped(text);
    }
    // A string that holds nothing to escape (hex digits, a key): copied as it is.
    [[gnu::always_inline]] void Word(std::string_view text) {
        Prefix();
        char* at = Space(text.size() + 2);
        *at++ = '"';
        at = CopyShort(at, text);
        *at++ = '"';
        out_.CommitTo(at);
    }
    // A value already in JSON's form (a number's digits, null, true, false).
    [[gnu::always_inline]] void Raw(std::string_view json) {
        Prefix();
        char* at = Space(json.size());
        if (!json.empty()) std::memcpy(at, json.data(), json.size());
        out_.CommitTo(at + json.size());
    }
    [[gnu::always_inline]] void Null() { Raw("null"); }
    [[gnu::always_inline]] void Bool(bool value) { Raw(value ? std::string_view("true") : std::string_view("false")); }
    [[gnu::always_inline]] void Int(long long value) {
        // Most are a byte's count or an entry's number: one or two digits.
        if (value >= 0 && value < 100) {
            Prefix();
            char* at = Space(2);
            if (value >= 10) *at++ = static_cast<char>('0' + value / 10);
            *at++ = static_cast<char>('0' + value % 10);
            out_.CommitTo(at);
            return;
        }
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error;
        Raw({digits, static_cast<size_t>(end - digits)});
    }

private:
    // Room for more bytes after the end: asked for here, or there already.
    [[gnu::always_inline]] char* Space(size_t more) {
        if constexpr (RoomFor == JsonRoom::Reserved) {
            (void)more;
            return out_.End();
        } else {
            return out_.Room(more);
        }
    }
    struct Level {
        bool inArray = false;
        bool empty = true;
    };
    // A literal key in one piece of room: what comes before it, the key, its colon (written
    // here rather than by a helper: a helper's stores came out slower).
    [[gnu::always_inline]] void KeyOf(std::string_view name) {
        Level& level = levels_[depth_];
        char* at = Separated(Space(name.size() + 2 * depth_ + 8), level);
        *at++ = '"';
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        *at++ = '"';
        *at++ = ':';
        if constexpr (Layout == JsonLayout::Indented) *at++ = ' ';
        out_.CommitTo(at);
        afterKey_ = true;
    }
    [[gnu::always_inline]] void BeforeKey() {
        Level& level = levels_[depth_];
        out_.CommitTo(Separated(Space(2 * depth_ + 2), level));
    }
    [[gnu::always_inline]] void AfterKey() {
        char* at = Space(2);
        *at++ = ':';
        if constexpr (Layout == JsonLayout::Indented) *at++ = ' ';
        out_.CommitTo(at);
        afterKey_ = true;
    }
    // At `at`, where room was made: the comma after the member or element before in the
    // current level (and, indented, a line of its own); the level has one more from now on.
    [[gnu::always_inline]] char* Separated(char* at, Level& level) {
        if (!level.empty) *at++ = ',';
        if constexpr (Layout == JsonLayout::Indented) {
            *at++ = '\n';
            at = Indent(at, depth_);
        }
        level.empty = false;
        return at;
    }
    // Eight bytes at a time while none of them needs an escape (nearly every text).
    static bool PlainWord(uint64_t bytes) {
        constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
        const auto hasZeroByte = [](uint64_t word) { return (word - Ones) & ~word & Highs; };
        const uint64_t belowBlank = (bytes - Ones * 0x20) & ~bytes & Highs;
        return (belowBlank | hasZeroByte(bytes ^ (Ones * '"')) | hasZeroByte(bytes ^ (Ones * '\\'))) == 0;
    }
    void Escaped(std::string_view text) {
        char* at = Space(text.size() * 6 + 2);
        *at++ = '"';
        // Whole when every word is plain, the last one overlapping the one before it.
        if (text.size() >= 8) {
            const size_t lastWord = text.size() - 8;
            size_t word = 0;
            for (;; word = std::min(word + 8, lastWord)) {
                uint64_t bytes;
                std::memcpy(&bytes, text.data() + word, 8);
                if (!PlainWord(bytes)) break;
                std::memcpy(at + word, &bytes, 8);
                if (word == lastWord) {
                    at += text.size();
                    *at++ = '"';
                    out_.CommitTo(at);
                    return;
                }
            }
            at += word;
            text.remove_prefix(word);
        } else if (text.size() >= 4) {
            // Two halves that overlap where the text is shorter than eight.
            uint32_t head, tail;
            std::memcpy(&head, text.data(), 4);
            std::memcpy(&tail, text.data() + text.size() - 4, 4);
            if (PlainWord(head | uint64_t{tail} << 32)) {
                std::memcpy(at, &head, 4);
                std::memcpy(at + text.size() - 4, &tail, 4);
                at += text.size();
                *at++ = '"';
                out_.CommitTo(at);
                return;
            }
        }
        for (const char ch : text) {
            const auto code = static_cast<unsigned char>(ch);
            const char escape = json_text::Escapes[code];
            if (escape == 0) {
                *at++ = ch;
                continue;
            }
            *at++ = '\\';
            *at++ = escape;
            if (escape == 'u') {
                *at++ = '0';
                *at++ = '0';
                *at++ = json_text::HexDigits[code >> 4];
                *at++ = json_text::HexDigits[code & 15];
            }
        }
        *at++ = '"';
        out_.CommitTo(at);
    }
    // A short text copied here rather than by a call, in words that may overlap.
    [[gnu::always_inline]] static char* CopyShort(char* at, std::string_view text) {
        const char* from = text.data();
        const size_t size = text.size();
        if (size >= 8) {
            // The last eight bytes overlap the words before them.
            for (size_t word = 0; word + 8 < size; word += 8) std::memcpy(at + word, from + word, 8);
            std::memcpy(at + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(at, from, 4);
            std::memcpy(at + size - 4, from + size - 4, 4);
        } else {
            for (size_t byte = 0; byte < size; ++byte) at[byte] = from[byte];
        }
        return at + size;
    }
    static char* Indent(char* at, int depth) {
        std::memset(at, ' ', static_cast<size_t>(2 * depth));
        return at + 2 * depth;
    }
    // What stands before a value: nothing after its key; in an array the comma after the
    // one before it (and, indented, a line of its own).
    [[gnu::always_inline]] void Prefix() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        Level& level = levels_[depth_];
        if (depth_ == 0) return;
        out_.CommitTo(Separated(Space(2 * depth_ + 2), level));
    }
    [[gnu::always_inline]] void Open(char bracket) {
        Prefix();
        char* at = Space(1);
        *at++ = bracket;
        out_.CommitTo(at);
        levels_[++depth_] = {bracket == '[', true};
    }
    [[gnu::always_inline]] void Close(char bracket) {
        const bool empty = levels_[depth_].empty;
        --depth_;
        char* at = Space(2 * depth_ + 2);
        if constexpr (Layout == JsonLayout::Indented) {
            if (!empty) {
                *at++ = '\n';
                at = Indent(at, depth_);
            }
        }
        *at++ = bracket;
        out_.CommitTo(at);
    }

    TextBuffer& out_;
    Level levels_[MaxDepth + 1];
    int depth_ = 0;
    bool afterKey_ = false;
};

using JsonLineText = JsonWriter<JsonLayout::OneLine>;
using JsonDocumentText = JsonWriter<JsonLayout::Indented>;

}  // namespace telvaran
