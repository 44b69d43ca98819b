#include "cli/SourceDate.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace telvaran {

std::optional<std::time_t> ParseSourceDateEpoch(const char* text) {
    if (text == nullptr) return std::nullopt;
    const std::string_view digits(text);
    const char* const end = digits.data() + digits.size();
    // Unsigned, so that a sign is refused like any other character that is no digit.
    unsigned long long seconds = 0;
    const auto [stop, error] = std::from_chars(digits.data(), end, seconds);
    if (error != std::errc{} || stop != end || seconds > static_cast<unsigned long long>(LatestSourceDate))
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

std::time_t DocumentDate() {
    return ParseSourceDateEpoch(std::getenv("SOURCE_DATE_EPOCH")).value_or(FixedDocumentDate);
}

}  // namespace telvaran
