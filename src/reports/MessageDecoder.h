#pragma once
// The controller's stored-message encoding: one message's bytes become speech words,
// Morse characters, touch-tone keys and tagged numbers.
#include <cstddef>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "reports/LineText.h"
#include "tables/SpeechVocabulary.h"
#include "tables/Tables.h"

namespace telvaran {

// The report line of one catalogue entry: its name blank-filled to 25 characters, "...",
// then the decoded items. Reads the image and one vocabulary record per word shown; a
// record number beyond the vocabulary file's end reads as an empty text.
std::string DecodeMessage(const ConfigImage& image, const SpeechVocabulary& speech, const MessageEntry& entry);

// Where the parts of a decoded line stand, for the settings the report hands over.
struct MessageParts {
    size_t itemsBegin = 0;  // after the name, its blank fill and dots
    size_t itemsEnd = 0;    // end of the decoded items (the access code's note follows)
    // The access code's digits in the "[IUAC = ...]" note; length 0: the line has none.
    size_t accessBegin = 0;
    size_t accessLength = 0;
    int bytesTaken = 0;  // from the entry's first byte: prefix followers and end code included
};
// The same line put into `line` (one for all the lines of a report).
MessageParts DecodeMessage(const ConfigImage& image, const SpeechVocabulary& speech, const MessageEntry& entry,
                           LineText& line);

// A call sign's entry, whose first word may be a user's access code.
bool IsCallSign(const MessageEntry& entry);
// The address of every call sign's first byte that holds its access code, in catalogue
// order.
std::vector<int> AccessCodeAddresses(const ConfigImage& image, const SpeechVocabulary& speech);

}  // namespace telvaran
