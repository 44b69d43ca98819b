/*
 * Answers every load request with Aborted and leaves the App unread and unchanged.
 */
#include "image/Loader.h"

#include "shell/App.h"

namespace telvaran {

LoadOutcome LoadImage(App&) { return LoadOutcome::Aborted; }  // placeholder

}  // namespace telvaran
