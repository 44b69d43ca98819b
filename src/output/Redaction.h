#pragma once
// Withholding secret settings in page and plain lines (--redact): each secret text of a
// line is replaced by "*" filling its field's widest value, so neither the value nor its
// length shows and the columns after it stay where they were.
#include <string>
#include <string_view>
#include <vector>

#include "output/Settings.h"

namespace telvaran {

// The "*" run standing for a secret setting: as wide as its field's widest value,
// whatever the value (a text without a width: as wide as itself).
std::string WithheldText(const Setting& setting);

// The settings of the line under way, in page order, and the line with their secret
// texts withheld. Each text is looked for left to right after the one before it, so a
// secret whose digits also stand in a label or an earlier cell is found in its own place.
class LineRedaction {
public:
    // A setting of the line to come; searchFrom: where on the line its text can start at
    // the earliest (after its label, for a label + text line). A recorded setting whose
    // label stands on the line ("A tone = A") is looked for after its label.
    void Note(const Setting& setting, size_t searchFrom = 0);
    bool Pending() const { return !settings_.empty(); }
    // The line with every noted secret withheld; the noted settings are forgotten. The
    // view lives until the next call.
    std::string_view Apply(std::string_view line);
    void Clear();

private:
    struct Noted {
        size_t textBegin = 0;  // in texts_
        size_t textLength = 0;
        size_t labelLength = 0;  // its label follows its text in texts_
        size_t searchFrom = 0;
        size_t stars = 0;  // for a secret; 0 for a setting only passed over
    };
    std::vector<Noted> settings_;
    std::string texts_;
    std::string line_;
};

}  // namespace telvaran
