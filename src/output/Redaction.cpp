#include "output/Redaction.h"

#include <algorithm>

#include "tables/Decoders.h"

namespace telvaran {

namespace {

size_t StarCount(const Setting& setting, std::string_view text) {
    return setting.width > 0 ? static_cast<size_t>(setting.width) : text.size();
}

}  // namespace

std::string WithheldText(const Setting& setting) { return std::string(StarCount(setting, TrimmedView(setting.text)), '*'); }

void LineRedaction::Note(const Setting& setting, size_t searchFrom) {
    const std::string_view text = TrimmedView(setting.text);
    if (text.empty()) return;
    const std::string_view label = SettingLabel(setting.label);
    settings_.push_back({texts_.size(), text.size(), label.size(), searchFrom,
                         setting.secret ? StarCount(setting, text) : 0});
    texts_.append(text);
    texts_.append(label);
}

void LineRedaction::Clear() {
    settings_.clear();
    texts_.clear();
}

std::string_view LineRedaction::Apply(std::string_view line) {
    line_.assign(line);
    size_t cursor = 0;
    for (const Noted& noted : settings_) {
        const std::string_view text = std::string_view(texts_).substr(noted.textBegin, noted.textLength);
        const std::string_view label = std::string_view(texts_).substr(noted.textBegin + noted.textLength, noted.labelLength);
        size_t from = std::max(cursor, noted.searchFrom);
        if (!label.empty())
            if (const size_t labelAt = line_.find(label, from); labelAt != std::string::npos) from = labelAt + label.size();
        size_t at = line_.find(text, from);
        if (at == std::string::npos) at = line_.find(text, std::max(cursor, noted.searchFrom));
        // A secret must not stay on the line even where the report put its cells out of
        // the order it handed them over in, or its text before where it was said to start.
        if (at == std::string::npos && noted.stars > 0) at = line_.find(text, noted.searchFrom);
        if (at == std::string::npos && noted.stars > 0) at = line_.find(text);
        if (at == std::string::npos) continue;
        if (noted.stars == 0) {
            cursor = at + text.size();
            continue;
        }
        // The stars take the text's place and the blanks that fill its field after it;
        // only at the line's end do they make it longer (or, for a text longer than
        // its field's usual widest, shorter).
        size_t covered = text.size();
        while (covered < noted.stars && at + covered < line_.size() && line_[at + covered] == ' ') ++covered;
        line_.replace(at, covered, noted.stars, '*');
        cursor = at + noted.stars;
    }
    Clear();
    return line_;
}

}  // namespace telvaran
