#include "output/JsonText.h"

namespace telvaran {

void TextBuffer::Grow(size_t more) {
    const size_t size = storage_ ? Size() : 0;
    const size_t capacity = std::max({size + more, 2 * static_cast<size_t>(limit_ - storage_.get()), size_t{256}});
    // Not filled first: every byte is written before it is read.
    std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size > 0) std::memcpy(bigger.get(), storage_.get(), size);
    storage_ = std::move(bigger);
    end_ = storage_.get() + size;
    limit_ = storage_.get() + capacity;
}

}  // namespace telvaran
