/*
 * Keeps one entry per key by a linear scan, merging repeats in place, so entries stay in
 * first-declared order.
 */
#include "output/SettingsDictionary.h"

#include <algorithm>

namespace telvaran {

void FieldDictionary::Add(FieldDeclaration field) {
    for (FieldDeclaration& declared : fields_) {
        if (declared.key != field.key) continue;
        // "on, off" followed by "off, auto" gives "on, off, auto".
        for (std::string& word : field.words)
            if (std::find(declared.words.begin(), declared.words.end(), word) == declared.words.end())
                declared.words.push_back(std::move(word));
        // Once nullable, a key stays so.
        declared.nullable = declared.nullable || field.nullable;
        return;
    }
    fields_.push_back(std::move(field));
}

// The pointer is into the vector: an Add of a new key can invalidate it.
const FieldDeclaration* FieldDictionary::Find(std::string_view key) const {
    for (const FieldDeclaration& field : fields_)
        if (field.key == key) return &field;
    return nullptr;
}

}  // namespace telvaran
