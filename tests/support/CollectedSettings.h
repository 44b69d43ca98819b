#pragma once
// The settings a report hands over, kept as owned copies beside its plain lines, for
// tests that look at the records of a report.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "output/Settings.h"
#include "reports/ReportContext.h"

namespace telvaran::testing {

struct CollectedSetting {
    std::string section;
    std::optional<int> index;
    std::string key;    // SettingKey of the label, unless the report named one
    std::string label;  // SettingLabel of the label
    SettingType type = SettingType::Null;
    double number = 0;
    std::string valueText;
    bool flag = false;
    std::string unit;
    std::string text;  // trimmed at both ends
    int address = 0;
    int bytes = 0;
    MemorySpan alsoAt;
    std::optional<int> count;
    bool secret = false;
    int width = 0;  // a secret's widest text, as the report gives it
};

class SettingsCollector : public SettingsSink {
public:
    void Add(const SettingPlace& place, const Setting& setting) override;
    std::vector<CollectedSetting> settings;
};

struct ReportSettings {
    std::vector<CollectedSetting> settings;
    std::vector<std::string> plainLines;
};
// Runs the report in plain form (the writer's indent included in the lines) with a
// collector as the writer's sink.
ReportSettings CollectSettings(ReportContext& report, ReportRoutine routine);

// The places, "section/index/key", that more than one setting takes: a key must be unique
// within its section and index. Empty when every setting has a place of its own.
std::vector<std::string> RepeatedPlaces(const std::vector<CollectedSetting>& settings);

// The first setting of this key (and section, when given), or nullptr.
const CollectedSetting* FindSetting(const std::vector<CollectedSetting>& settings, const std::string& key,
                                    const std::optional<std::string>& section = std::nullopt);

// What a test expects of a setting: only the fields it names are compared.
struct ExpectedSetting {
    std::optional<std::string> section;
    std::optional<std::optional<int>> index;  // NoIndex: the setting stands under no number
    std::optional<std::string> key;
    std::optional<std::string> label;
    std::optional<SettingType> type;
    std::optional<double> number;  // compared exactly: the value is the page's rounded number
    std::optional<std::string> valueText;
    std::optional<bool> flag;
    std::optional<std::string> unit;
    std::optional<std::string> text;
    std::optional<int> address;
    std::optional<int> bytes;
    std::optional<bool> secret;
    std::optional<int> width;
};
inline constexpr std::optional<int> NoIndex = std::nullopt;

// Success when every field the expectation names matches; otherwise a failure that names
// the setting and every field that differs, with what it is and what was expected:
// EXPECT_TRUE(SettingIs(setting, {.key = "hang_time", .bytes = 2})).
::testing::AssertionResult SettingIs(const CollectedSetting& setting, const ExpectedSetting& expected);

}  // namespace telvaran::testing
