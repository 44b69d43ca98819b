#pragma once
namespace telvaran {

struct App;

// The start-up animation: the name letter by letter, "Program Loading", the version,
// then a double frame. It stays on the screen; no key is awaited.
void ShowSplash(App& app);

}  // namespace telvaran
