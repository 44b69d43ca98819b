#include "support/CollectedSettings.h"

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
    kept.key = setting.key.empty() ? SettingKey(kept.label) : std::string(setting.key);
    kept.type = setting.value.type;
    kept.number = setting.value.number;
    kept.valueText = std::string(setting.value.text);
    kept.flag = setting.value.flag;
    kept.unit = std::string(setting.unit);
    kept.text = std::string(TrimmedView(setting.text));
    kept.address = setting.address;
    kept.bytes = setting.bytes;
    kept.secret = setting.secret;
    kept.width = setting.width;
    settings.push_back(std::move(kept));
}

ReportSettings CollectSettings(ReportContext& report, ReportRoutine routine) {
    SettingsCollector collector;
    report.writer.SetSettingsSink(&collector);
    ReportSettings result;
    result.plainLines = PlainReportLines(report, routine);
    report.writer.SetSettingsSink(nullptr);
    result.settings = std::move(collector.settings);
    return result;
}

std::vector<std::string> RepeatedPlaces(const std::vector<CollectedSetting>& settings) {
    std::set<std::tuple<std::string, std::optional<int>, std::string>> places;
    std::vector<std::string> repeated;
    for (const CollectedSetting& setting : settings)
        if (!places.insert({setting.section, setting.index, setting.key}).second)
            repeated.push_back(setting.section + "/" + (setting.index ? std::to_string(*setting.index) : "-") + "/" +
                               setting.key);
    return repeated;
}

const CollectedSetting* FindSetting(const std::vector<CollectedSetting>& settings, const std::string& key,
                                    const std::optional<std::string>& section) {
    for (const CollectedSetting& setting : settings)
        if (setting.key == key && (!section || setting.section == *section)) return &setting;
    return nullptr;
}

}  // namespace telvaran::testing
