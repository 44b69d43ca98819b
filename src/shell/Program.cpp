#include "shell/Program.h"

#include "shell/App.h"

namespace telvaran {

int RunProgram(App&, const std::vector<std::string>&) { return 0; }  // placeholder

}  // namespace telvaran
