#include "image/ImageCache.h"

#include "image/ConfigImage.h"

namespace telvaran {

// placeholders
CacheResult ReadImageCache(const std::string&, ConfigImage&, const ProgressFn&) { return {}; }
int WriteImageCache(const std::string&, const ConfigImage&, const ProgressFn&) { return 0; }
std::string CacheNameFor(const std::string& name) { return name.substr(0, name.find('.')) + ".DAT"; }

}  // namespace telvaran
