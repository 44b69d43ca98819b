/*
 * Sizes the stars that stand for a secret setting and lays them over its text in an already joined
 * line.
 */
#include "output/Redaction.h"

#include <algorithm>

#include "tables/Decoders.h"

namespace telvaran {

size_t WithheldWidth(const Setting& setting) {
    return setting.width > 0 ? static_cast<size_t>(setting.width) : TrimmedView(setting.text).size();
}

std::string WithheldText(const Setting& setting) { return std::string(WithheldWidth(setting), '*'); }

void WithholdSpan(std::string& line, size_t at, size_t length, size_t stars) {
    // Must come before the subtraction below, which is unsigned and would wrap.
    if (at > line.size()) return;
    length = std::min(length, line.size() - at);
    // The span's own blanks are not its text.
    while (length > 0 && line[at] == ' ') ++at, --length;
    while (length > 0 && line[at + length - 1] == ' ') --length;
    if (length == 0) return;
    // With "ab", four blanks after it and 5 stars, covered grows from 2 to 5, so later columns
    // stay put.
    size_t covered = length;
    while (covered < stars && at + covered < line.size() && line[at + covered] == ' ') ++covered;
    line.replace(at, covered, stars, '*');
}

}  // namespace telvaran
