#include "image/HexDump.h"

#include "image/ConfigImage.h"

namespace telvaran {

HexResult ReadHexDump(const std::string&, ConfigImage&, const ProgressFn&) { return {}; }  // placeholder

}  // namespace telvaran
