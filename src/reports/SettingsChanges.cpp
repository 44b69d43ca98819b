#include "reports/SettingsChanges.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "image/ConfigImage.h"
#include "output/ReportWriter.h"
#include "reports/ReportContext.h"
#include "reports/Reports.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

// What matches a setting in one image to the same setting in another: views of the
// record's own fields, so that matching thousands of records a dump makes no string of
// its own for each (that took a fifth of a comparison's instructions).
struct Identity {
    std::string_view report, section, key;
    std::optional<int> index;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const SettingRecord& record) { return {record.report, record.section, record.key, record.index}; }

struct IdentityHash {
    size_t operator()(const Identity& identity) const {
        const std::hash<std::string_view> text;
        size_t hash = text(identity.report);
        for (const size_t part : {text(identity.section), text(identity.key),
                                  identity.index ? static_cast<size_t>(*identity.index) + 1 : 0})
            hash = (hash ^ part) * 0x100000001B3ull;
        return hash;
    }
};

// What the page shows: the stored bytes alone do not count, since one byte often holds
// several settings (the toll tables keep eight prefixes a byte), and a bit of another
// setting would make each of them look changed.
// A withheld list's count is what it shows of itself.
bool SameSetting(const SettingRecord& a, const SettingRecord& b) {
    return a.text == b.text && a.type == b.type && ValueFieldText(a) == ValueFieldText(b) && a.count == b.count;
}

void RecordReports(const ConfigImage& image, const SpeechVocabulary& speech, const ReportAnswers& answers,
                   const std::vector<const ReportEntry*>& entries, SettingsSink& sink) {
    FixedClock clock("", "");
    ReportWriter writer(clock);
    PresetQuestions questions(answers);
    ReportContext report{image, speech, writer, questions};
    RunReportsForSettings(report, entries, sink);
}

// Every report, the remote base of both types on an expanded image unless answers name one.
void RecordAllReports(const ConfigImage& image, const SpeechVocabulary& speech, const ReportAnswers& answers,
                      SettingsSink& sink) {
    const bool bothTypes = image.Expanded() && answers.remoteBaseType == 0;
    std::vector<const ReportEntry*> entries, remoteBase;
    for (const ReportEntry& entry : ReportCatalog)
        (bothTypes && entry.run == RemoteBaseReport ? remoteBase : entries).push_back(&entry);
    RecordReports(image, speech, answers, entries, sink);
    for (const int type : {1, 2}) {
        if (remoteBase.empty()) break;
        ReportAnswers typed = answers;
        typed.remoteBaseType = type;
        RecordReports(image, speech, typed, remoteBase, sink);
    }
}

// Marks the bytes of each secret setting handed over.
class SecretBytesSink : public SettingsSink {
public:
    explicit SecretBytesSink(SecretBytes& bytes) : bytes_(bytes) {}
    void Add(const SettingPlace&, const Setting& setting) override { bytes_.Mark(setting); }

private:
    SecretBytes& bytes_;
};

}  // namespace

SecretBytes ImageSecretBytes(const ConfigImage& image, const SpeechVocabulary& speech) {
    SecretBytes bytes;
    SecretBytesSink sink(bytes);
    RecordAllReports(image, speech, {}, sink);
    return bytes;
}

std::vector<SettingRecord> ImageSettings(const ConfigImage& image, const SpeechVocabulary& speech,
                                         const ReportAnswers& answers, bool redact) {
    SettingsRecorder recorder(image);
    SecretBytes secretBytes;
    if (redact) {
        secretBytes = ImageSecretBytes(image, speech);
        recorder.SetRedaction(true, &secretBytes);
    }
    RecordAllReports(image, speech, answers, recorder);

    std::vector<SettingRecord> records;
    records.reserve(recorder.Records().size());
    // Views of the recorder's records, which outlive the set.
    std::unordered_set<Identity, IdentityHash> seen;
    seen.reserve(recorder.Records().size());
    for (const SettingRecord& record : recorder.Records())
        if (seen.insert(IdentityOf(record)).second) records.push_back(record);
    return records;
}

const SettingRecord& SettingRow::Any() const {
    for (const SettingRecord* record : records)
        if (record != nullptr) return *record;
    static const SettingRecord none;
    return none;
}

std::vector<SettingRow> MatchSettings(const std::vector<const std::vector<SettingRecord>*>& images) {
    // Each row is a node that follows another (node 0 stands before every setting); a
    // row found in a later image only follows the row of that image's record before it.
    std::vector<SettingRow> rows;
    std::vector<std::vector<size_t>> followers(1);
    // Views of the images' records, which outlive the map.
    std::unordered_map<Identity, size_t, IdentityHash> nodeOf;
    for (size_t image = 0; image < images.size(); ++image) {
        size_t previous = 0;
        for (const SettingRecord& record : *images[image]) {
            const auto [found, added] = nodeOf.try_emplace(IdentityOf(record), rows.size() + 1);
            if (added) {
                rows.push_back({std::vector<const SettingRecord*>(images.size(), nullptr)});
                followers.emplace_back();
                followers[previous].push_back(found->second);
            }
            rows[found->second - 1].records[image] = &record;
            previous = found->second;
        }
    }
    // Depth first, the followers added last first: a row a later image added comes just
    // after the row it follows, before the rows the earlier images had there.
    std::vector<SettingRow> ordered;
    ordered.reserve(rows.size());
    std::vector<size_t> pending(followers[0].begin(), followers[0].end());
    while (!pending.empty()) {
        const size_t node = pending.back();
        pending.pop_back();
        ordered.push_back(std::move(rows[node - 1]));
        pending.insert(pending.end(), followers[node].begin(), followers[node].end());
    }
    return ordered;
}

bool RowDiffers(const SettingRow& row) {
    const SettingRecord* first = row.records.empty() ? nullptr : row.records.front();
    for (const SettingRecord* record : row.records) {
        if ((record == nullptr) != (first == nullptr)) return true;
        if (record != nullptr && !SameSetting(*first, *record)) return true;
    }
    return false;
}

int ChangedSettingCount(const ConfigImage& before, const ConfigImage& after, const SpeechVocabulary& speech) {
    const std::vector<SettingRecord> old = ImageSettings(before, speech), next = ImageSettings(after, speech);
    int changed = 0;
    for (const SettingRow& row : MatchSettings({&old, &next}))
        if (RowDiffers(row)) ++changed;
    return changed;
}

std::string ChangedSinceText(int count, const std::string& previousCache, const std::string& dump) {
    return std::to_string(count) + (count == 1 ? " setting" : " settings") + " changed since the last download (see --diff " +
           previousCache + " " + dump + ")";
}

}  // namespace telvaran
