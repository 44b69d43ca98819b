#include "image/HexLines.h"

#include <cerrno>

namespace telvaran {

int HexLineReader::Get() {
    if (position_ == size_) {
        if (error_ != 0) return EOF;
        errno = 0;
        size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        position_ = 0;
        if (size_ == 0) {
            if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
            return EOF;
        }
    }
    return static_cast<unsigned char>(buffer_[position_++]);
}

bool HexLineReader::Next(HexLine& line) {
    line.text.clear();
    line.length = 0;
    int ch = Get();
    if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (ch == '\n') ch = Get();
    }
    if (ch == EOF) return false;
    while (ch != EOF && ch != '\n' && ch != '\r') {
        if (line.length < KeptCharacters) line.text.push_back(static_cast<char>(ch));
        ++line.length;
        ch = Get();
    }
    skipLineFeed_ = ch == '\r';
    return true;
}

}  // namespace telvaran
