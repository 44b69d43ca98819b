#pragma once
// "speech.dat": fixed 15-character records numbered from 1, read one record per word.
#include <cstdio>
#include <string>

namespace telvaran {

class SpeechVocabulary {
public:
    static constexpr int RecordLength = 15;

    SpeechVocabulary() = default;
    ~SpeechVocabulary();
    SpeechVocabulary(const SpeechVocabulary&) = delete;
    SpeechVocabulary& operator=(const SpeechVocabulary&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // The record's text without trailing blanks; empty for a record beyond the file's end.
    std::string SpeechText(int record) const;

private:
    std::FILE* file_ = nullptr;
};

// Where "speech.dat" is looked for: the current folder, then the installed data folder
// beside the executable. Returns the first path that names a non-empty file, or "".
std::string FindSpeechFile(const std::string& executablePath);

}  // namespace telvaran
