#include "output/Settings.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "image/ConfigImage.h"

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
    MakeSettingKey(label, key);
    return key;
}

namespace {

// Each character of a label as it stands in a key: a digit or a lower-case letter (an
// upper-case one lowered); 0 for every other, which separates the words.
constexpr std::array<char, 256> KeyCharacters = [] {
    std::array<char, 256> characters{};
    for (char ch = '0'; ch <= '9'; ++ch) characters[static_cast<unsigned char>(ch)] = ch;
    for (char ch = 'a'; ch <= 'z'; ++ch) characters[static_cast<unsigned char>(ch)] = ch;
    for (char ch = 'A'; ch <= 'Z'; ++ch) characters[static_cast<unsigned char>(ch)] = static_cast<char>(ch - 'A' + 'a');
    return characters;
}();

}  // namespace

void MakeSettingKey(std::string_view label, std::string& key) {
    // Every "_" stands for at least one character of the label: the key is never longer.
    key.resize(label.size());
    // Written through a pointer taken once: a store through the string's own operator[]
    // makes the compiler read its data pointer again for every character.
    char* const out = key.data();
    size_t length = 0;
    for (const char ch : label) {
        const char keyCharacter = KeyCharacters[static_cast<unsigned char>(ch)];
        if (keyCharacter != 0) out[length++] = keyCharacter;
        else if (length != 0 && out[length - 1] != '_') out[length++] = '_';
    }
    // A run of other characters at the end left its "_".
    if (length != 0 && out[length - 1] == '_') --length;
    key.resize(length);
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

SecretBytes::SecretBytes() : secret_(ConfigImage::MaxRows * 16, false) {}

void SecretBytes::Mark(int address, int bytes) {
    const int first = std::clamp(address, 0, static_cast<int>(secret_.size()));
    const int last = std::clamp(address + std::max(bytes, 0), first, static_cast<int>(secret_.size()));
    for (int at = first; at < last; ++at) secret_[static_cast<size_t>(at)] = true;
}

void SecretBytes::Mark(const Setting& setting) {
    if (!setting.secret) return;
    Mark(setting.address, setting.bytes);
    Mark(setting.alsoAt.address, setting.alsoAt.bytes);
}

bool SecretBytes::Holds(int address) const {
    return address >= 0 && address < static_cast<int>(secret_.size()) && secret_[static_cast<size_t>(address)];
}

}  // namespace telvaran
