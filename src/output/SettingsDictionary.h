#pragma once
// The keys every report declares: what each of its settings is, beside the code that
// shows it and from the same tables, so that the dictionary of the data forms (the
// schema's checks, the fields document) is made from the declarations rather than read
// back from dumps.
#include <string>
#include <string_view>
#include <vector>

#include "output/Settings.h"

namespace telvaran {

// One key of a report: every record of the report under this key has this label, a value
// of this type (or null, where the key may be null), this unit, one of these words for a
// text that is a choice, and is secret or not.
struct FieldDeclaration {
    std::string key;
    std::string label;
    SettingType type = SettingType::Text;
    // Null where the page says the setting is off, not programmed, erased or invalid.
    bool nullable = false;
    std::string unit;                // empty: none
    std::vector<std::string> words;  // the texts a choice can take; empty: any text
    bool secret = false;
};

// A report's declarations, in page order, each key once.
class FieldDictionary {
public:
    // A key declared again (each courtesy tone's segments, each macro set) must say the
    // same; its first declaration stands, and the second's words are added to it.
    void Add(FieldDeclaration field);
    const std::vector<FieldDeclaration>& Fields() const { return fields_; }
    const FieldDeclaration* Find(std::string_view key) const;

private:
    std::vector<FieldDeclaration> fields_;
};

}  // namespace telvaran
