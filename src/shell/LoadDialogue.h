#pragma once
// The file-name dialogue and the screens of the load of a HEX dump or its ".DAT" cache.
#include <string>

#include "image/ConfigImage.h"
#include "shell/Terminal.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

enum class LoadOutcome { Loaded, Aborted, ChecksumFailed };
// The dialogue until an image is loaded. A given name is taken as if it had been typed and
// ENTER pressed, without showing the field; after a refusal the dialogue asks as usual.
// The image is filled; the vocabulary counts the settings a new download changed.
LoadOutcome LoadImage(Terminal& terminal, ConfigImage& image, const SpeechVocabulary& speech,
                      const std::string& givenName = "");

}  // namespace telvaran
