#pragma once
namespace telvaran {

struct App;

// The main menu, one round per choice, until x or a termination.
void RunMainMenu(App& app);

}  // namespace telvaran
