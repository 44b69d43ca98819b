#include "output/Settings.h"

#include <cstdlib>

namespace telvaran {

std::optional<double> NumberTextValue(std::string_view numberText) {
    std::string text;
    text.reserve(numberText.size() + 1);
    for (const char ch : numberText) {
        if (ch == ' ') continue;
        text += ch == 'D' ? 'E' : ch;
    }
    if (text.empty()) return std::nullopt;
    // A number text may start with its point (".5"), which strtod takes as it is.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::string SettingKey(std::string_view label) {
    std::string key;
    bool pendingSeparator = false;
    for (const char ch : label) {
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        const bool upper = ch >= 'A' && ch <= 'Z';
        if (!letter && !upper) {
            pendingSeparator = true;
            continue;
        }
        if (pendingSeparator && !key.empty()) key += '_';
        pendingSeparator = false;
        key += upper ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return key;
}

std::string_view SettingLabel(std::string_view label) {
    size_t end = label.size();
    // Dot leaders, and the " = " or ":" some labels end with.
    while (end > 0 && (label[end - 1] == '.' || label[end - 1] == ' ' || label[end - 1] == '=' ||
                       label[end - 1] == ':'))
        --end;
    size_t start = 0;
    while (start < end && label[start] == ' ') ++start;
    return label.substr(start, end - start);
}

}  // namespace telvaran
