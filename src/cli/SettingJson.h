#pragma once
// The records of the change and comparison forms as JSON Lines: what names a setting, and
// each dump's side of it as the exported record has it.
#include <memory>
#include <string>
#include <string_view>

#include "output/SettingsExport.h"

namespace telvaran {

// One JSON object on one line, its fields in the order they are added.
class JsonLineWriter {
public:
    JsonLineWriter();
    ~JsonLineWriter();
    JsonLineWriter(const JsonLineWriter&) = delete;
    JsonLineWriter& operator=(const JsonLineWriter&) = delete;

    void Text(std::string_view key, std::string_view text);
    // report, section, index, key, label and secret: what names the setting.
    void Place(const SettingRecord& record);
    // One dump's side of the setting: value, unit, text, address, bytes and raw, and in a
    // redacted run withheld (and a withheld list's count), as the exported record has
    // them; null where the dump has no such setting.
    void Side(std::string_view key, const SettingRecord* record);
    // An object of sides, one per key, for the fields up to EndObject.
    void BeginObject(std::string_view key);
    void EndObject();
    // The line, ended by a line break.
    std::string Finish();

private:
    struct Output;
    std::unique_ptr<Output> output_;
};

}  // namespace telvaran
