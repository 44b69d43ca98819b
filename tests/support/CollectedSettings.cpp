/*
 * Captures the settings a report emits while it runs and gives tests the means to examine them.
 * CollectSettings hooks a SettingsCollector to the report's writer, and Add copies each setting
 * into a record that outlives the run. Tests then pick a record with FindSetting, compare chosen
 * fields with SettingIs, or look for clashing keys with RepeatedPlaces. The unnamed namespace
 * holds the text helpers for failure messages.
 */
#include "support/CollectedSettings.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "support/PlainLines.h"
#include "tables/Decoders.h"

namespace telvaran::testing {

void SettingsCollector::Add(const SettingPlace& place, const Setting& setting) {
    CollectedSetting kept;
    kept.section = std::string(place.section);
    kept.index = place.index;
    kept.label = std::string(SettingLabel(setting.label));
    // Relies on kept.label being filled already, since a setting without a key of its own gets one
    // made from its label, as "Initial ID" gives initial_id.
    kept.key = setting.key.empty() ? SettingKey(kept.label) : std::string(setting.key);
    kept.type = setting.value.type;
    kept.number = setting.value.number;
    kept.valueText = std::string(setting.value.text);
    kept.flag = setting.value.flag;
    kept.unit = std::string(setting.unit);
    // Outer blanks are dropped here but kept in valueText, so expectations for the two fields
    // differ in that respect.
    kept.text = std::string(TrimmedView(setting.text));
    kept.address = setting.address;
    kept.bytes = setting.bytes;
    kept.alsoAt = setting.alsoAt;
    kept.count = setting.count;
    kept.secret = setting.secret;
    kept.width = setting.width;
    settings.push_back(std::move(kept));
}

// A single run yields both results, so the lines and the settings describe the same memory.
ReportSettings CollectSettings(ReportContext& report, ReportRoutine routine) {
    SettingsCollector collector;
    report.writer.SetSettingsSink(&collector);
    ReportSettings result;
    result.plainLines = PlainReportLines(report, routine);
    // The collector is local to this function, so the writer must let go of its address before the
    // return.
    report.writer.SetSettingsSink(nullptr);
    result.settings = std::move(collector.settings);
    return result;
}

namespace {

// A setting without an index shows "-", as in "/-/initial_id" when the section is empty too.
std::string PlaceText(const std::string& section, const std::optional<int>& index, const std::string& key) {
    return section + "/" + (index ? std::to_string(*index) : "-") + "/" + key;
}

std::string Shown(const std::string& text) { return ::testing::PrintToString(text); }
// Without this overload a bool would be promoted to int and shown as 1 or 0.
std::string Shown(bool flag) { return flag ? "true" : "false"; }
std::string Shown(int count) { return std::to_string(count); }
std::string Shown(double number) { return ::testing::PrintToString(number); }
std::string Shown(const std::optional<int>& index) { return index ? std::to_string(*index) : "none"; }
std::string Shown(SettingType type) {
    switch (type) {
        case SettingType::Null: return "Null";
        case SettingType::Number: return "Number";
        case SettingType::Text: return "Text";
        case SettingType::Flag: return "Flag";
        case SettingType::NumberList: return "NumberList";
    }
    // Reached just for a value outside the named types, which is then shown by its number.
    return "SettingType " + std::to_string(static_cast<int>(type));
}
// Addresses are read against memory maps, which are in hexadecimal.
std::string ShownAddress(int address) {
    // Room for "0x", eight digits of a 32-bit int and the terminator. Four digits are the minimum
    // width, so 845 becomes 0x034D.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

// An empty expectation means the field is not compared. For index, Value is itself an optional: an
// empty outer one skips the check, while an outer one holding an empty inner one demands that the
// setting has no index.
template <typename Value>
void Compare(std::vector<std::string>& mismatches, const char* field, const Value& got,
             const std::optional<Value>& expected) {
    if (expected && got != *expected)
        mismatches.push_back(std::string(field) + " is " + Shown(got) + ", expected " + Shown(*expected));
}

}  // namespace

::testing::AssertionResult SettingIs(const CollectedSetting& setting, const ExpectedSetting& expected) {
    // Mismatches are gathered rather than returned at the first, so one failure shows every
    // differing field.
    std::vector<std::string> mismatches;
    Compare(mismatches, "section", setting.section, expected.section);
    Compare(mismatches, "index", setting.index, expected.index);
    Compare(mismatches, "key", setting.key, expected.key);
    Compare(mismatches, "label", setting.label, expected.label);
    Compare(mismatches, "type", setting.type, expected.type);
    Compare(mismatches, "number", setting.number, expected.number);
    Compare(mismatches, "valueText", setting.valueText, expected.valueText);
    Compare(mismatches, "flag", setting.flag, expected.flag);
    Compare(mismatches, "unit", setting.unit, expected.unit);
    Compare(mismatches, "text", setting.text, expected.text);
    // Handled apart from Compare, whose Shown for int would print the address in decimal.
    if (expected.address && setting.address != *expected.address)
        mismatches.push_back("address is " + ShownAddress(setting.address) + ", expected " +
                             ShownAddress(*expected.address));
    Compare(mismatches, "bytes", setting.bytes, expected.bytes);
    Compare(mismatches, "secret", setting.secret, expected.secret);
    Compare(mismatches, "width", setting.width, expected.width);
    if (mismatches.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "setting " << setting.key;
    if (setting.index) failure << " #" << *setting.index;
    if (!setting.section.empty()) failure << " under \"" << setting.section << "\"";
    failure << ":";
    for (const std::string& mismatch : mismatches) failure << "\n  " << mismatch;
    return failure;
}

// The first setting at a place is not listed, each later one is: three settings sharing a place
// give two entries.
std::vector<std::string> RepeatedPlaces(const std::vector<CollectedSetting>& settings) {
    // Comparing the parts as a tuple keeps places distinct even if a section or key contains a
    // slash.
    std::set<std::tuple<std::string, std::optional<int>, std::string>> places;
    std::vector<std::string> repeated;
    for (const CollectedSetting& setting : settings)
        if (!places.insert({setting.section, setting.index, setting.key}).second)
            repeated.push_back(PlaceText(setting.section, setting.index, setting.key));
    return repeated;
}

// Without a section the earliest match in report order wins, whichever section it is in. The
// result points into the given vector, so it is valid only while that vector lives unchanged.
const CollectedSetting* FindSetting(const std::vector<CollectedSetting>& settings, const std::string& key,
                                    const std::optional<std::string>& section) {
    for (const CollectedSetting& setting : settings)
        if (setting.key == key && (!section || setting.section == *section)) return &setting;
    return nullptr;
}

}  // namespace telvaran::testing
