#include "reports/SettingsChanges.h"

#include <map>
#include <optional>
#include <tuple>

#include "image/ConfigImage.h"
#include "output/ReportWriter.h"
#include "output/SettingsExport.h"
#include "platform/Channel.h"
#include "reports/ReportContext.h"
#include "reports/Reports.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

// A print-all run's answers: every macro set, the disallowed prefixes, the TM-274 type.
class PrintAllAnswers : public ReportQuestions {
public:
    std::optional<int> MacroSet() override { return AllMacroSets; }
    char TollList() override { return 'D'; }
    RemoteBaseAnswer RemoteBaseType() override { return {2, false}; }
};

// Only the settings are wanted, not the lines.
class NoLines : public Channel {
public:
    ChannelKind kind() const override { return ChannelKind::File; }
    void write(std::string_view) override {}
};

using SettingIdentity = std::tuple<std::string, std::string, int, std::string>;
struct Shown {
    std::string text;
    std::string raw;
    bool operator==(const Shown&) const = default;
};

std::map<SettingIdentity, Shown> SettingsOf(const ConfigImage& image, const SpeechVocabulary& speech) {
    FixedClock clock("", "");
    ReportWriter writer(clock);
    PrintAllAnswers questions;
    SettingsRecorder recorder(image);
    NoLines lines;
    writer.SetSettingsSink(&recorder);
    writer.StartOutput(lines, image.InputFileName(), PageForm::Plain);
    ReportContext report{image, speech, writer, questions};
    for (const ReportEntry& entry : ReportCatalog) {
        recorder.BeginReport(entry.slug, entry.letter, entry.TitleFor(image.Expanded()));
        entry.run(report);
    }
    writer.EndOutput();
    writer.SetSettingsSink(nullptr);
    std::map<SettingIdentity, Shown> settings;
    for (const SettingRecord& record : recorder.Records())
        settings[{record.report, record.section, record.index.value_or(-1), record.key}] = {record.text, record.raw};
    return settings;
}

}  // namespace

int ChangedSettingCount(const ConfigImage& before, const ConfigImage& after, const SpeechVocabulary& speech) {
    const std::map<SettingIdentity, Shown> old = SettingsOf(before, speech), next = SettingsOf(after, speech);
    int changed = 0;
    for (const auto& [identity, shown] : old) {
        const auto match = next.find(identity);
        if (match == next.end() || !(match->second == shown)) ++changed;
    }
    for (const auto& [identity, shown] : next)
        if (!old.contains(identity)) ++changed;
    return changed;
}

std::string ChangedSinceText(int count, const std::string& previousCache, const std::string& dump) {
    return std::to_string(count) + (count == 1 ? " setting" : " settings") + " changed since the last download (see --diff " +
           previousCache + " " + dump + ")";
}

}  // namespace telvaran
