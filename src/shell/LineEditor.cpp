#include "shell/App.h"
#include "shell/Services.h"

namespace telvaran {

std::string LineEditor(App&, std::string_view field, bool, bool) { return std::string(field); }  // placeholder

}  // namespace telvaran
