#include "reports/LineText.h"

namespace telvaran {

// Apart from the pieces' fast path, which it would only weigh down.
void LineText::Grow(size_t least) { buffer_.resize(std::max({2 * buffer_.size(), least, size_t{80}})); }

}  // namespace telvaran
