#include "shell/LineEntry.h"

#include "shell/App.h"

namespace telvaran {

std::string InputText(App&, std::string_view) { return {}; }  // placeholder
std::optional<long> InputNumber(App&, std::string_view) { return std::nullopt; }  // placeholder

}  // namespace telvaran
