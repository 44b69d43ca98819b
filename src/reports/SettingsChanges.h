#pragma once
// How many settings differ between two images, as a load says it when it replaces a
// cache of another image: every report's records, their questions answered as in a
// print-all run, paired by report, section, index and key.
#include <string>

namespace telvaran {

class ConfigImage;
class SpeechVocabulary;

// The settings that one image has and the other has not, or that both have with another
// text or other stored bytes.
int ChangedSettingCount(const ConfigImage& before, const ConfigImage& after, const SpeechVocabulary& speech);

// "12 settings changed since the last download (see --diff E2PROM.PREV.DAT E2PROM.HEX)".
std::string ChangedSinceText(int count, const std::string& previousCache, const std::string& dump);

}  // namespace telvaran
