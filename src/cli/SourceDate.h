#pragma once
// SOURCE_DATE_EPOCH, the common convention for reproducible output: the clock of the
// page headers as a whole number of seconds since 01-01-1970 00:00:00 UTC.
#include <ctime>
#include <optional>

namespace telvaran {

// 12-31-9999 23:59:59 UTC: the page headers have room for a four-digit year.
inline constexpr std::time_t LatestSourceDate = 253402300799;

// The seconds a SOURCE_DATE_EPOCH value stands for: decimal digits only (no sign, blank,
// fraction or unit), 0 to LatestSourceDate. Nothing for a missing, empty or other value.
std::optional<std::time_t> ParseSourceDateEpoch(const char* text);

// 01-01-1980 00:00:00 UTC, the earliest date a zip archive's entries can hold, which the
// workbook's entries hold already.
inline constexpr std::time_t FixedDocumentDate = 315532800;
// The date a document made of dumps alone carries (a workbook's creation time):
// SOURCE_DATE_EPOCH when it is set and valid, else FixedDocumentDate, never the clock, so
// the same dumps give the same bytes on any day.
std::time_t DocumentDate();

}  // namespace telvaran
