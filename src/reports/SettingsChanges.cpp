#include "reports/SettingsChanges.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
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
Identity IdentityOf(const SettingFields& fields) { return {fields.report, fields.section, fields.key, fields.index}; }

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

// The rows in page order from which row follows which (node 0 stands before every row,
// row n is node n + 1). Depth first, the followers added last first: a row a later image
// added comes just after the row it follows, before the rows the earlier images had there.
std::vector<size_t> PageOrder(const std::vector<std::vector<size_t>>& followers) {
    std::vector<size_t> order;
    order.reserve(followers.size() - 1);
    std::vector<size_t> pending(followers[0].begin(), followers[0].end());
    while (!pending.empty()) {
        const size_t node = pending.back();
        pending.pop_back();
        order.push_back(node - 1);
        pending.insert(pending.end(), followers[node].begin(), followers[node].end());
    }
    return order;
}

// Whether a record and the fields of the same setting are one form of it: alike in every
// field besides the four that name it (a field added to the records belongs here too),
// the number by its bits, so that no form stands for one written otherwise.
bool SameForm(const SettingRecord& a, const SettingFields& b) {
    return a.dump == b.dump && a.keyNumbered == b.keyNumbered && a.label == b.label && a.type == b.type &&
           std::bit_cast<uint64_t>(a.number) == std::bit_cast<uint64_t>(b.number) && a.valueText == b.valueText &&
           a.flag == b.flag && a.unit == b.unit && a.text == b.text && a.address == b.address && a.bytes == b.bytes &&
           a.raw == b.raw && a.alsoAddress == b.alsoAddress && a.alsoBytes == b.alsoBytes && a.alsoRaw == b.alsoRaw &&
           a.secret == b.secret && a.redacted == b.redacted && a.withheld == b.withheld && a.count == b.count &&
           a.picture == b.picture && a.role == b.role && a.part == b.part;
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
    std::vector<SettingRow> ordered;
    ordered.reserve(rows.size());
    for (const size_t row : PageOrder(followers)) ordered.push_back(std::move(rows[row]));
    return ordered;
}

namespace {

// A row of the matcher: the form its setting has in the first image that has it, the
// other forms, and the images after that one that hold another form or none.
struct MatcherRow {
    static constexpr uint32_t Absent = std::numeric_limits<uint32_t>::max();
    struct Other {
        uint32_t image;
        uint32_t form;  // 1 + its place in others, or Absent
    };
    SettingRecord first;
    std::vector<SettingRecord> others;
    std::vector<Other> otherImages;  // in image order
    uint32_t firstImage = 0;
    uint32_t lastImage = 0;  // the last image that had it
    // Some image lacks it, or holds a text or value another does not.
    bool differs = false;
};

}  // namespace

struct SettingsMatcher::State {
    std::deque<MatcherRow> rows;  // a deque: the index holds views of its first records
    std::unordered_map<Identity, size_t, IdentityHash> nodeOf;
    // Which rows follow which (node 0 stands before every row, row n is node n + 1).
    std::vector<std::vector<size_t>> followers = std::vector<std::vector<size_t>>(1);
    uint32_t images = 0;
    size_t previous = 0;  // the node of the image's last setting so far

    void Take(const SettingFields& fields);
    void EndImage();
};

void SettingsMatcher::State::Take(const SettingFields& fields) {
    const uint32_t image = images;
    const auto found = nodeOf.find(IdentityOf(fields));
    if (found == nodeOf.end()) {
        MatcherRow& row = rows.emplace_back();
        row.first = fields.As<std::string>();
        row.firstImage = row.lastImage = image;
        row.differs = image > 0;
        const size_t node = rows.size();
        nodeOf.emplace(IdentityOf(row.first), node);
        followers.emplace_back();
        followers[previous].push_back(node);
        previous = node;
        return;
    }
    MatcherRow& row = rows[found->second - 1];
    // A setting the image has twice (ImageSettings keeps the first) changes nothing.
    if (row.lastImage == image) return;
    row.lastImage = image;
    previous = found->second;
    if (SameForm(row.first, fields)) return;
    size_t form = 0;
    while (form < row.others.size() && !SameForm(row.others[form], fields)) ++form;
    if (form == row.others.size()) {
        row.others.push_back(fields.As<std::string>());
        row.differs = row.differs || !SameSetting(row.first, row.others.back());
    }
    row.otherImages.push_back({image, static_cast<uint32_t>(form + 1)});
}

void SettingsMatcher::State::EndImage() {
    for (MatcherRow& row : rows)
        if (row.lastImage != images) {
            row.otherImages.push_back({images, MatcherRow::Absent});
            row.differs = true;
        }
    ++images;
    previous = 0;
}

// Hands each setting of the kept reports to the matcher as its fields.
class SettingsMatcher::Sink : public SettingsSink {
public:
    Sink(const ConfigImage& image, State& state, std::string_view letters)
        : maker_(image), state_(state), reports_(letters.empty() ? std::vector<const ReportEntry*>{} : SelectedReports(letters)),
          allReports_(letters.empty()) {}
    void SetRedaction(bool redact, const SecretBytes* secretBytes) { maker_.SetRedaction(redact, secretBytes); }
    void BeginReport(std::string_view slug, char, std::string_view) override {
        maker_.BeginReport(slug);
        keep_ = allReports_ || std::any_of(reports_.begin(), reports_.end(),
                                           [slug](const ReportEntry* entry) { return entry->slug == slug; });
    }
    void Add(const SettingPlace& place, const Setting& setting) override {
        if (keep_) state_.Take(maker_.Make(place, setting));
    }

private:
    SettingFieldMaker maker_;
    State& state_;
    std::vector<const ReportEntry*> reports_;
    bool allReports_;
    bool keep_ = true;
};

SettingsMatcher::SettingsMatcher() : state_(std::make_unique<State>()) {}
SettingsMatcher::~SettingsMatcher() = default;

void SettingsMatcher::AddImage(const ConfigImage& image, const SpeechVocabulary& speech, const ReportAnswers& answers,
                               bool redact, std::string_view letters) {
    Sink sink(image, *state_, letters);
    SecretBytes secretBytes;
    if (redact) {
        secretBytes = ImageSecretBytes(image, speech);
        sink.SetRedaction(true, &secretBytes);
    }
    RecordAllReports(image, speech, answers, sink);
    state_->EndImage();
}

void SettingsMatcher::AddImage(const std::vector<SettingRecord>& records) {
    for (const SettingRecord& record : records) state_->Take(record.Fields());
    state_->EndImage();
}

size_t SettingsMatcher::ImageCount() const { return state_->images; }

std::vector<size_t> SettingsMatcher::RowsInOrder() const { return PageOrder(state_->followers); }

bool SettingsMatcher::Differs(size_t row) const { return state_->rows[row].differs; }

SettingRow SettingsMatcher::Row(size_t number) const {
    const MatcherRow& row = state_->rows[number];
    SettingRow records{std::vector<const SettingRecord*>(state_->images, nullptr)};
    for (size_t image = row.firstImage; image < records.records.size(); ++image) records.records[image] = &row.first;
    for (const MatcherRow::Other& other : row.otherImages)
        records.records[other.image] = other.form == MatcherRow::Absent ? nullptr : &row.others[other.form - 1];
    return records;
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
