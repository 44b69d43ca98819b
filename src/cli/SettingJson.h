#pragma once
// The parts of a setting that the change and comparison records share, as JSON.
#include <nlohmann/json.hpp>

#include "output/SettingsExport.h"

namespace telvaran {

using OrderedJson = nlohmann::ordered_json;

// report, section, index, key, label and secret: what names the setting.
void AddSettingPlace(OrderedJson& json, const SettingRecord& record);
// One dump's side of it: value, unit, text, address, bytes and raw, as the exported
// record has them; null where the dump has no such setting. Withheld, a secret's value,
// text and raw are null.
OrderedJson SettingSide(const SettingRecord* record, bool withhold);
// A record as one line of JSON Lines.
std::string JsonLine(const OrderedJson& json);

}  // namespace telvaran
