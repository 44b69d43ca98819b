#pragma once
// The settings of a run as data: a sink that keeps each setting the reports hand over as
// a record (its stored bytes read from the image, its key made unique), and the forms
// the records are written in: JSON Lines, one JSON document, CSV, and the --find lines.
// Every form is UTF-8 with LF line ends (CSV: CRLF, as its rules want) and ends with a
// line end; the same image gives the same bytes.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "image/ConfigImage.h"
#include "output/Settings.h"

namespace telvaran {

// Changes only when a field's meaning changes or one is removed; a new field keeps it.
inline constexpr int SettingsSchemaVersion = 1;

// One setting as exported: owned, trimmed, in UTF-8.
struct SettingRecord {
    std::string report;  // the report's slug
    std::string section;  // empty: none
    std::optional<int> index;
    std::string key;  // unique within (report, section, index)
    bool keyNumbered = false;  // the key was taken in its place: "_2", "_3", ... added
    std::string label;
    SettingType type = SettingType::Null;
    double number = 0;
    std::string valueText;
    bool flag = false;
    std::string unit;  // empty: none
    std::string text;
    int address = 0;
    int bytes = 0;
    std::string raw;  // the stored bytes in memory order, upper-case hex
    bool secret = false;
    // The run withholds its secrets (--redact): the record says whether it withholds
    // its own value, text and raw bytes, which are then empty.
    bool redacted = false;
    bool withheld = false;
};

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
};

class SettingsRecorder : public SettingsSink {
public:
    // Room for a print-all run of an expanded image is taken at once: a vector of records
    // grown by doubling is copied again and again into fresh pages.
    explicit SettingsRecorder(const ConfigImage& image) : image_(image) { records_.reserve(6 * 1024); }
    // The settings handed over from now on belong to this report.
    void BeginReport(std::string_view slug, char letter, std::string_view title);
    // Secret settings from now on are kept without their value, text and raw bytes.
    void SetRedaction(bool redact) { redact_ = redact; }
    void Add(const SettingPlace& place, const Setting& setting) override;

    const std::vector<SettingRecord>& Records() const { return records_; }
    const std::vector<ExportedReport>& Reports() const { return reports_; }

private:
    // The key as the setting gives it, numbered when its (section, index) has it already.
    std::string UniqueKey(const SettingPlace& place, std::string key, bool& numbered);

    const ConfigImage& image_;
    bool redact_ = false;
    std::vector<SettingRecord> records_;
    std::vector<ExportedReport> reports_;
    // The (section, index, key) triples of the current report, to number a repeated key.
    std::unordered_set<std::string> takenKeys_;
};

// Text from the image or the vocabulary (code page 437) as UTF-8: ASCII stays as it is,
// every other code becomes the character the screen shows for it.
std::string Utf8FromCp437(std::string_view text);

// The lines of JSON Lines: the header, and one setting.
std::string JsonHeaderLine(const ExportHeader& header);
std::string JsonSettingLine(const SettingRecord& record);
// JSON Lines of a whole run: the header, then every record in page order.
std::string JsonLines(const ExportHeader& header, const std::vector<SettingRecord>& records);
// One document: the header's fields, then the reports, each with its settings.
std::string JsonDocument(const ExportHeader& header, const std::vector<SettingRecord>& records,
                         const std::vector<ExportedReport>& reports);

// CSV: a header row, then one row per record, each ended by CR LF. The separator is one
// character other than a quote, CR or LF.
// A redacted run's rows have a last column, withheld.
std::string CsvHeaderRow(char separator, bool withheldColumn = false);
std::string CsvRow(const SettingRecord& record, char separator);
std::string CsvTable(const std::vector<SettingRecord>& records, char separator, bool withheldColumn = false);
// A field as it stands in a row: quoted when it holds the separator, a quote, CR or LF,
// its quotes doubled.
std::string CsvField(std::string_view field, char separator);
// The value as a CSV field holds it: a number as JSON writes it, true or false, the text,
// or nothing for none.
std::string ValueFieldText(const SettingRecord& record);

// True when every blank-separated word of words stands in the record's label or section,
// in any case (and words holds at least one).
bool SettingMatches(const SettingRecord& record, std::string_view words);
// A found setting's line: "e Timers: Repeater Timeout LONG = 180 sec.", the section
// after the title where there is one.
std::string FoundSettingLine(const ExportedReport& report, const SettingRecord& record);

}  // namespace telvaran
