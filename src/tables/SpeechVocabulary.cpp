#include "tables/SpeechVocabulary.h"

namespace telvaran {

SpeechVocabulary::~SpeechVocabulary() {
    if (file_) std::fclose(file_);
}
bool SpeechVocabulary::Open(const std::string&) { return false; }  // placeholder
std::string SpeechVocabulary::SpeechText(int) const { return {}; }
std::string FindSpeechFile(const std::string&) { return {}; }

}  // namespace telvaran
