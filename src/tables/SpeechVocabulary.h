#pragma once
// "speech.dat": fixed 15-character records numbered from 1, checked and read whole when
// opened and served from memory, so a file changed or removed later changes nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

// How an Open went: opened, or why not. A file that opens but holds no vocabulary (a
// report or cache written under its name, say) is refused rather than shown as words.
struct SpeechFileStatus {
    bool opened = false;
    int systemError = 0;  // the file could not be read: the errno
    std::string refusal;  // the file is no vocabulary: why, in words
    explicit operator bool() const { return opened; }
};

class SpeechVocabulary {
public:
    static constexpr int RecordLength = 15;
    // No message byte leads past record 1034; a file of more records than this is no
    // vocabulary.
    static constexpr int MaxRecords = 65536;

    // Reads the file, which must be whole records of text: no control character, since a
    // text goes straight to the terminal, the printer and report files. On failure the
    // vocabulary holds no records.
    SpeechFileStatus Open(const std::string& path);
    bool IsOpen() const { return open_; }
    // The record's text without trailing blanks; empty for a record beyond the file's end.
    // The text stays valid until the next Open.
    std::string_view SpeechText(int record) const;

private:
    std::string records_;
    // Each record's length without its trailing blanks, found once when opened: a
    // message report looks up thousands of words.
    std::vector<uint8_t> textLengths_;
    bool open_ = false;
};

// Where "speech.dat" is looked for, in order: the current folder, then the installed data
// folder beside the executable, then the executable's own folder.
std::vector<std::string> SpeechFilePlaces(const std::string& executablePath);
// The first of those places that holds a non-empty file, or "".
std::string FindSpeechFile(const std::string& executablePath);

// Finds "speech.dat" so and opens it as the vocabulary.
struct SpeechFileOpening {
    std::string path;  // the file found; empty: none
    SpeechFileStatus status;
    explicit operator bool() const { return status.opened; }
};
SpeechFileOpening OpenSpeechFile(SpeechVocabulary& speech, const std::string& executablePath);

}  // namespace telvaran
