#pragma once
// Withholding secret settings in page and plain lines (--redact): the writer knows where
// each setting stands on its line, and replaces a secret's text there by "*" filling its
// field's widest value, so neither the value nor its length shows and the columns after
// it stay where they were.
#include <string>
#include <string_view>

#include "output/Settings.h"

namespace telvaran {

// How many "*" stand for a secret setting: its field's widest value, whatever the value
// (a text without a width: as wide as itself, blanks at either end not counted).
size_t WithheldWidth(const Setting& setting);
std::string WithheldText(const Setting& setting);

// The text of line from `at` on, `length` characters (blanks at either end not counted),
// replaced by `stars` "*": they take the text's place and the blanks that fill its field
// after it; only at the line's end do they make it longer (or, for a text longer than its
// field's usual widest, shorter).
void WithholdSpan(std::string& line, size_t at, size_t length, size_t stars);

}  // namespace telvaran
