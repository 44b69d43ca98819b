#pragma once
// "speech.dat": fixed 15-character records numbered from 1, read whole when opened and
// served from memory, so a file changed or removed later changes nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

class SpeechVocabulary {
public:
    static constexpr int RecordLength = 15;
    // No message byte leads past record 1034; a larger file is read this far only, so a
    // wrong file costs no more memory than this.
    static constexpr int MaxRecords = 65536;

    // Reads the file; false (and no records) when it cannot be opened or read.
    bool Open(const std::string& path);
    bool IsOpen() const { return open_; }
    // The record's text without trailing blanks; empty for a record beyond the file's end.
    // Control characters read as "?": the text goes straight to the terminal, the
    // printer and report files. The text stays valid until the next Open.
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
// Finds "speech.dat" so and opens it as the vocabulary; false when there is none to open.
bool OpenSpeechFile(SpeechVocabulary& speech, const std::string& executablePath);

}  // namespace telvaran
