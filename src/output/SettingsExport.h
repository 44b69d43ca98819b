#pragma once
// The settings of a run as data: the fields of each setting the reports hand over (its
// stored bytes read from the image, its key made unique), a sink that writes them in
// their form as they come, a sink that keeps them as records for the runs that need whole
// records, and the forms: JSON Lines, one JSON document, CSV, and the --find lines.
// Every form is UTF-8 with LF line ends (CSV: CRLF, as its rules want) and ends with a
// line end; the same image gives the same bytes.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "output/Settings.h"

namespace telvaran {

// A text from outside the program (a dump's file name need not be UTF-8) made well-formed
// UTF-8: a byte that does not belong to a whole character is replaced by U+FFFD, as the
// maximal part of a broken one is, so writing it never fails.
std::string WellFormedUtf8(std::string_view text);

// Text from the image or the vocabulary (code page 437) as UTF-8: ASCII stays as it is,
// every other code becomes the character the screen shows for it.
std::string Utf8FromCp437(std::string_view text);

// Changes only when a field's meaning changes or one is removed; a new field keeps it.
inline constexpr int SettingsSchemaVersion = 2;

// One setting's fields as every form writes them, in UTF-8, trimmed: as views
// (SettingFields, into a record or into the field maker's own buffers until its next
// setting) or owned (SettingRecord, for the runs that keep them whole).
template <typename Text>
struct SettingFieldsOf {
    Text dump;     // the dump's name in a run over several dumps; empty: not written
    Text report;   // the report's slug
    Text section;  // empty: none
    std::optional<int> index;
    Text key;                  // unique within (report, section, index)
    bool keyNumbered = false;  // the key was taken in its place: "_2", "_3", ... added
    Text label;
    SettingType type = SettingType::Null;
    double number = 0;
    Text valueText;
    bool flag = false;
    Text unit;  // empty: none
    Text text;
    int address = 0;
    int bytes = 0;
    // The stored bytes in memory order, upper-case hex; in a redacted run a byte that
    // holds a secret is "**" here.
    Text raw;
    // A second place the value is read from (no bytes: none), and its stored bytes.
    int alsoAddress = 0;
    int alsoBytes = 0;
    Text alsoRaw;
    bool secret = false;
    // The run withholds its secrets (--redact): every form says whether this setting's
    // value, text and raw bytes are withheld (they are then null, and empty here).
    bool redacted = false;
    bool withheld = false;
    // A withheld secret list's record: how many entries it stands for.
    std::optional<int> count;
    // The picture its section makes and its part in it, as the report declares them.
    SectionPicture picture = SectionPicture::None;
    PictureRole role = PictureRole::None;
    int part = 0;

    // The same fields with each text made anew by made(text): the one list of the texts.
    template <typename Made>
    auto WithTexts(Made made) const -> SettingFieldsOf<decltype(made(dump))> {
        return {made(dump), made(report), made(section), index, made(key), keyNumbered, made(label), type, number,
                made(valueText), flag, made(unit), made(text), address, bytes, made(raw), alsoAddress, alsoBytes,
                made(alsoRaw), secret, redacted, withheld, count, picture, role, part};
    }
    // The same fields with their texts as OtherText: views of these, or copies.
    template <typename OtherText>
    SettingFieldsOf<OtherText> As() const {
        return WithTexts([](const Text& text) { return OtherText(text); });
    }
    SettingFieldsOf<std::string_view> Fields() const { return As<std::string_view>(); }
    // An owned record stands where its views are asked for.
    operator SettingFieldsOf<std::string_view>() const
        requires std::same_as<Text, std::string>
    {
        return Fields();
    }
};
using SettingFields = SettingFieldsOf<std::string_view>;
using SettingRecord = SettingFieldsOf<std::string>;

// Views of owned records, one for each.
std::vector<SettingFields> FieldsOf(const std::vector<SettingRecord>& records);

// A report of the run and where its records are.
struct ExportedReport {
    std::string slug;
    char letter = 0;
    std::string title;
    size_t firstRecord = 0;
    size_t recordCount = 0;
};

// What the run's first record says.
struct ExportHeader {
    std::string program;  // "telvaran VERSION"
    std::string dump;
    int rows = ConfigImage::StandardRows;
    bool expanded = false;
    bool incomplete = false;
    // The first record whose address breaks the order (line 0: none): the settings after
    // it are most likely shifted. Written only when there is one.
    OrderBreak orderBreak;
};

// The keys taken within (section, index) in one report: one text of them all and a table
// of hashes into it, so that a new key costs no allocation of its own.
class TakenKeys {
public:
    // Room for the keys of the largest report (all ten macro sets) from the start.
    TakenKeys() : slots_(4096) {}
    // Every key free again: the slots of earlier rounds count as empty, so clearing
    // touches none of them.
    void Clear();
    // Takes where + key; false when it was taken already.
    bool Take(std::string_view whereAndKey);

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t start = 0;
        uint32_t length = 0;
        uint32_t round = 0;  // taken in this round of Clear(); any other: empty
    };
    void Grow();
    std::string texts_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
    uint32_t round_ = 1;
};

// Turns each setting a report hands over into its fields: the section, label and texts
// trimmed and in UTF-8 (a view of the report's own text where that is plain ASCII), raw
// read from the image, the key made and numbered where its (section, index) has it.
class SettingFieldMaker {
public:
    explicit SettingFieldMaker(const ConfigImage& image) : image_(image) {}
    // The settings made from now on belong to this report; its keys start afresh.
    void BeginReport(std::string_view slug);
    // Every setting made from now on names this dump (a run over several dumps).
    void NameDump(std::string_view dump) { dump_ = WellFormedUtf8(dump); }
    // Secret settings are made without their value, text and raw bytes, and every other
    // setting's raw bytes without those secretBytes holds (none given: none masked).
    void SetRedaction(bool redact, const SecretBytes* secretBytes = nullptr) {
        redact_ = redact;
        secretBytes_ = redact ? secretBytes : nullptr;
    }
    // Valid until the next call.
    const SettingFields& Make(const SettingPlace& place, const Setting& setting);

private:
    // The stored bytes of address and on as the raw field writes them.
    void ReadRaw(int address, int bytes, std::string& raw) const;
    // The key where it stands, as the key set takes it: section and index joined with
    // characters no key or page heading holds, then the key with "_count" from 2 on.
    // Valid until the next call.
    std::string_view Where(std::string_view section, std::optional<int> index, std::string_view key, int count = 1);

    const ConfigImage& image_;
    std::string dump_;
    bool redact_ = false;
    const SecretBytes* secretBytes_ = nullptr;
    std::string report_;
    TakenKeys takenKeys_;
    SettingFields fields_;
    std::string section_, label_, key_, valueText_, unit_, text_, raw_, alsoRaw_, where_;
};

// Texts kept for as long as their keeper lives, in blocks that never move: a text kept
// costs no allocation of its own.
class TextBlocks {
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    std::string_view Keep(std::string_view text);

private:
    static constexpr size_t BlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// Keeps every setting of the run as a record, for the runs that need them whole: owned
// records (SettingsRecorder), or fields whose texts the recorder keeps itself, valid as
// long as it lives (SettingsFieldsRecorder: the page and --find, which read them once).
template <typename Record>
class BasicSettingsRecorder : public SettingsSink {
public:
    // Room for a print-all run of an expanded image is taken at once: a vector of records
    // grown by doubling is copied again and again into fresh pages.
    explicit BasicSettingsRecorder(const ConfigImage& image) : maker_(image) { records_.reserve(6 * 1024); }
    BasicSettingsRecorder(const BasicSettingsRecorder&) = delete;
    BasicSettingsRecorder& operator=(const BasicSettingsRecorder&) = delete;
    void BeginReport(std::string_view slug, char letter, std::string_view title) override {
        reports_.push_back({std::string(slug), letter, Utf8FromCp437(title), records_.size(), 0});
        maker_.BeginReport(slug);
    }
    // Every record from now on names this dump (a run over several dumps).
    void NameDump(std::string_view dump) { maker_.NameDump(dump); }
    void SetRedaction(bool redact, const SecretBytes* secretBytes = nullptr) { maker_.SetRedaction(redact, secretBytes); }
    void Add(const SettingPlace& place, const Setting& setting) override {
        if (reports_.empty()) BeginReport({}, 0, {});
        records_.push_back(Kept(maker_.Make(place, setting)));
        ++reports_.back().recordCount;
    }

    const std::vector<Record>& Records() const { return records_; }
    const std::vector<ExportedReport>& Reports() const { return reports_; }

private:
    Record Kept(const SettingFields& fields) {
        if constexpr (std::same_as<Record, SettingRecord>) {
            return fields.As<std::string>();
        } else {
            return fields.WithTexts([this](std::string_view text) { return texts_.Keep(text); });
        }
    }

    SettingFieldMaker maker_;
    TextBlocks texts_;
    std::vector<Record> records_;
    std::vector<ExportedReport> reports_;
};
using SettingsRecorder = BasicSettingsRecorder<SettingRecord>;
using SettingsFieldsRecorder = BasicSettingsRecorder<SettingFields>;

enum class SettingsForm { JsonLines, Json, Csv };

// One dump's part of a run over several: every setting names the dump (its CSV rows in a
// first column), and only the first part's CSV has the header row.
struct SeveralDumpsPart {
    bool nameDump = false;
    bool csvHeader = true;
};

// Where a stream hands its text on, piece by piece as it grows.
using TextPieces = std::function<void(std::string_view)>;

// Writes each setting in its form as the report hands it over: nothing is held per
// record, and the text goes to pieces as it grows, the rest at Finish().
class SettingsStreamWriter : public SettingsSink {
public:
    // The header record or row is written at once. separator: CSV's. redact: secrets are
    // withheld, and every record says whether it is; secretBytes: the bytes masked in
    // the other records' raw.
    SettingsStreamWriter(const ConfigImage& image, SettingsForm form, const ExportHeader& header, TextPieces pieces,
                         char separator = ',', SeveralDumpsPart part = {}, bool redact = false,
                         const SecretBytes* secretBytes = nullptr);
    ~SettingsStreamWriter() override;
    void BeginReport(std::string_view slug, char letter, std::string_view title) override;
    void Add(const SettingPlace& place, const Setting& setting) override;
    // Ends the form (the document's closing brackets) and hands on what is left; nothing
    // may be added after it.
    void Finish();

private:
    struct Output;
    // The document's open report, when there is one, closed: its settings and itself.
    void CloseReport();

    SettingFieldMaker maker_;
    SettingsForm form_;
    TextPieces pieces_;
    bool inReport_ = false;
    std::unique_ptr<Output> output_;
};


// The lines of JSON Lines: the header, and one setting.
std::string JsonHeaderLine(const ExportHeader& header);
std::string JsonSettingLine(const SettingFields& record);

// The records of the change and comparison forms (--diff, --compare) as JSON Lines,
// written with the export's own fields: what names a setting, and each dump's side of
// it, the exported record without its place.
class JsonLineWriter {
public:
    JsonLineWriter();
    ~JsonLineWriter();
    JsonLineWriter(const JsonLineWriter&) = delete;
    JsonLineWriter& operator=(const JsonLineWriter&) = delete;

    void Text(std::string_view key, std::string_view text);
    // report, section, index, key, label and secret: what names the setting.
    void Place(const SettingRecord& record);
    // One dump's side of the setting: value, unit, text, address, bytes, raw (and places)
    // and in a redacted run withheld (and a withheld list's count), as the exported
    // record has them; null where the dump has no such setting.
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

// CSV: a header row, then one row per record, each ended by CR LF. The separator is one
// ASCII punctuation character other than a quote, a TAB or a blank. Settings that name
// their dump have it in a first column, "dump"; a redacted run's rows have two last
// columns, "withheld" and "count" (a withheld list's entries, empty for every other record).
std::string CsvHeaderRow(char separator, bool dumpColumn = false, bool withheldColumn = false);
std::string CsvRow(const SettingFields& record, char separator);
// A field as it stands in a row: quoted when it holds the separator, a quote, CR or LF,
// its quotes doubled. A field a spreadsheet would read as a formula (it begins with "=",
// "+", "-", "@", TAB or CR and is no number), or that begins with "'", is quoted with a
// "'" before its text.
std::string CsvField(std::string_view field, char separator);
// A whole row of fields, each as CsvField writes it, ended by CR LF.
std::string CsvLine(const std::vector<std::string_view>& fields, char separator);
// The same of owned texts (a template, so that a list in braces still means the above).
template <typename Text>
    requires std::same_as<Text, std::string>
std::string CsvLine(const std::vector<Text>& fields, char separator) {
    return CsvLine(std::vector<std::string_view>(fields.begin(), fields.end()), separator);
}
// The value as a CSV field holds it: a number as JSON writes it, true or false, the text,
// or nothing for none.
std::string ValueFieldText(const SettingFields& record);

// True when every blank-separated word of words stands in the record's label or section,
// in any case (and words holds at least one).
bool SettingMatches(const SettingFields& record, std::string_view words);
// What stands for a withheld record's text: "withheld", or for a list "11 codes,
// withheld".
std::string WithheldWords(const SettingFields& record);
// Whether the record's section or label already says its entry's number ("Courtesy
// Tone 3", "Meter Face 01 assigned"), so that a line naming it needs no "#3" of its own.
bool SaysEntryNumber(const SettingFields& record);
// A found setting's line: "e Timers: Repeater Timeout LONG = 180 sec.", the section
// after the title where there is one, and the entry's number where neither the section
// nor the label says it ("o Remote Base/Link: ... Memories #3: Freq = 146.940 MHz.").
std::string FoundSettingLine(const ExportedReport& report, const SettingFields& record);

}  // namespace telvaran
