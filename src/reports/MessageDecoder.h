#pragma once
// The controller's stored-message encoding: one message's bytes become speech words,
// Morse characters, touch-tone keys and tagged numbers.
#include <string>

#include "tables/Tables.h"

namespace telvaran {

struct App;

// The report line of one catalogue entry: its name blank-filled to 25 characters, "...",
// then the decoded items. Reads the image and one vocabulary record per word shown; a
// record number beyond the vocabulary file's end reads as an empty text.
std::string DecodeMessage(const App& app, const MessageEntry& entry);

}  // namespace telvaran
