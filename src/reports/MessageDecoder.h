#pragma once
// The controller's stored-message encoding: one message's bytes become speech words,
// Morse characters, touch-tone keys and tagged numbers.
#include <string>

#include "image/ConfigImage.h"
#include "tables/SpeechVocabulary.h"
#include "tables/Tables.h"

namespace telvaran {

// The report line of one catalogue entry: its name blank-filled to 25 characters, "...",
// then the decoded items. Reads the image and one vocabulary record per word shown; a
// record number beyond the vocabulary file's end reads as an empty text.
std::string DecodeMessage(const ConfigImage& image, const SpeechVocabulary& speech, const MessageEntry& entry);
// The same line put into `line` (one string for all the lines of a report).
void DecodeMessage(const ConfigImage& image, const SpeechVocabulary& speech, const MessageEntry& entry,
                   std::string& line);

}  // namespace telvaran
