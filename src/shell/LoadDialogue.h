#pragma once
// The file-name dialogue and the screens of the load of a HEX dump or its ".DAT" cache.
#include <string>

#include "image/LoadedDump.h"
#include "shell/Terminal.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

enum class LoadOutcome { Loaded, Aborted, ChecksumFailed };
// The dialogue until an image is loaded. A given name is taken as if it had been typed and
// ENTER pressed, without showing the field; after a refusal the dialogue asks as usual.
// The dump is filled (image, name, what the load found, a previous cache kept); the
// vocabulary counts the settings a new download changed.
LoadOutcome LoadImage(Terminal& terminal, LoadedDump& dump, const SpeechVocabulary& speech,
                      const std::string& givenName = "");

}  // namespace telvaran
