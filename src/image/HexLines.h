#pragma once
// Lines of a HEX dump read in bounded memory: CR LF, LF or CR end a line and are not
// part of it. Only the first characters of a line are kept (enough to hold a record);
// a longer line is measured, never held whole.
#include <cstddef>
#include <cstdio>
#include <string>

namespace telvaran {

struct HexLine {
    std::string text;   // the first KeptCharacters characters of the line
    size_t length = 0;  // the whole line's length, line end excluded
};

class HexLineReader {
public:
    static constexpr size_t KeptCharacters = 44;  // one more than a record, to tell it apart

    explicit HexLineReader(std::FILE* file) : file_(file) {}

    // The next line, or false at the end of the file (or on a read error: see Failed).
    bool Next(HexLine& line);
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }

private:
    int Get();  // next byte, or EOF

    std::FILE* file_;
    char buffer_[65536];
    size_t size_ = 0;
    size_t position_ = 0;
    bool skipLineFeed_ = false;  // the last line ended with CR: a following LF belongs to it
    int error_ = 0;
};

}  // namespace telvaran
