#pragma once
#include "shell/Terminal.h"

namespace telvaran {

// The start-up animation: the name letter by letter, "Program Loading", the version,
// then a double frame. It stays on the screen; no key is awaited. The pause is the busy
// pause of the second and third phases, in milliseconds.
void ShowSplash(Terminal& terminal, int pauseMs);

}  // namespace telvaran
