#include "cli/SettingJson.h"

namespace telvaran {

void AddSettingPlace(OrderedJson& json, const SettingRecord& record) {
    json["report"] = record.report;
    json["section"] = record.section.empty() ? OrderedJson(nullptr) : OrderedJson(record.section);
    json["index"] = record.index ? OrderedJson(*record.index) : OrderedJson(nullptr);
    json["key"] = record.key;
    json["label"] = record.label;
    json["secret"] = record.secret;
}

OrderedJson SettingSide(const SettingRecord* record, bool withhold) {
    if (record == nullptr) return nullptr;
    // The exporter's own record, so that a side says its value, address and bytes
    // exactly as --format=jsonl does.
    const OrderedJson exported = OrderedJson::parse(JsonSettingLine(*record));
    OrderedJson side;
    for (const char* field : {"value", "unit", "text", "address", "bytes", "raw"}) side[field] = exported[field];
    if (withhold && record->secret)
        for (const char* field : {"value", "text", "raw"}) side[field] = nullptr;
    return side;
}

std::string JsonLine(const OrderedJson& json) {
    // Invalid UTF-8 (a dump's file name need not be any) is replaced rather than refused.
    return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
}

}  // namespace telvaran
