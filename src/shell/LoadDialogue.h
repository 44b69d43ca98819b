#pragma once
// The file-name dialogue and the screens of the load of a HEX dump or its ".DAT" cache.

namespace telvaran {

struct App;

enum class LoadOutcome { Loaded, Aborted, ChecksumFailed };
LoadOutcome LoadImage(App& app);

}  // namespace telvaran
