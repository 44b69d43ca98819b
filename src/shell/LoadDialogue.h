#pragma once
// The file-name dialogue and the screens of the load of a HEX dump or its ".DAT" cache.
#include <string>

namespace telvaran {

struct App;

enum class LoadOutcome { Loaded, Aborted, ChecksumFailed };
// The dialogue until an image is loaded. A given name is taken as if it had been typed and
// ENTER pressed, without showing the field; after a refusal the dialogue asks as usual.
LoadOutcome LoadImage(App& app, const std::string& givenName = "");

}  // namespace telvaran
