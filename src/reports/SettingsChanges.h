#pragma once
// Images compared setting by setting: every report's settings of an image as records,
// matched by (report, section, index, key) between images. One rule of what counts as
// changed serves --diff's summary, --compare, git's diff and the count a load says when
// it replaces a cache of another image.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/SettingsExport.h"
#include "reports/PresetQuestions.h"

namespace telvaran {

class ConfigImage;
class SpeechVocabulary;

// The settings of an image, the reports' questions answered by answers: every report,
// and on an expanded image the remote base of both types unless one is asked for (an
// owner answers that question by the radio they have; a comparison cannot know it). A
// setting both types show is kept once.
// redact: the records as a redacted run makes them (secrets withheld, secret lists
// counted, secret bytes masked in raw).
std::vector<SettingRecord> ImageSettings(const ConfigImage& image, const SpeechVocabulary& speech,
                                         const ReportAnswers& answers = {}, bool redact = false);

// The bytes of every secret setting of every report over the image (the remote base of
// both types on an expanded one), whatever a run names: where they are depends on the
// image's layout, never on a secret's digits, so a redacted run masks the same bytes in
// every form.
SecretBytes ImageSecretBytes(const ConfigImage& image, const SpeechVocabulary& speech);

// One setting across the images compared: its record in each, nullptr where one has none.
struct SettingRow {
    std::vector<const SettingRecord*> records;
    const SettingRecord& Any() const;  // the first record it has
};

// The settings of the images matched by (report, section, index, key), in page order: a
// setting only a later image has stands after the one it follows there.
std::vector<SettingRow> MatchSettings(const std::vector<const std::vector<SettingRecord>*>& images);
// A setting differs when an image lacks it, or its text or value is not the same in
// every image (its stored bytes may differ where they also hold another setting).
bool RowDiffers(const SettingRow& row);

// The same rows, the images added one at a time and none of their records kept: a row
// keeps each distinct form its setting takes (every field of its record) once, and
// beside it which images hold another form than the first or none. Identical images
// cost one record a row however many there are, and nothing of their own.
class SettingsMatcher {
public:
    SettingsMatcher();
    ~SettingsMatcher();
    SettingsMatcher(const SettingsMatcher&) = delete;
    SettingsMatcher& operator=(const SettingsMatcher&) = delete;

    // The next image: its settings as ImageSettings makes them, of the reports letters
    // names (every report for none, or the print-all letter).
    void AddImage(const ConfigImage& image, const SpeechVocabulary& speech, const ReportAnswers& answers = {},
                  bool redact = false, std::string_view letters = {});
    // The next image, of records already made; of a setting it has twice the first counts.
    void AddImage(const std::vector<SettingRecord>& records);

    size_t ImageCount() const;
    // The numbers of the rows in MatchSettings' order.
    std::vector<size_t> RowsInOrder() const;
    // RowDiffers of the row, told without making it.
    bool Differs(size_t row) const;
    // The row's records, one an image (nullptr where it has none): its forms, valid until
    // the next image is added.
    SettingRow Row(size_t row) const;

private:
    class Sink;
    struct State;
    std::unique_ptr<State> state_;
};

// The settings that differ between two images, by the rule above.
int ChangedSettingCount(const ConfigImage& before, const ConfigImage& after, const SpeechVocabulary& speech);

// "12 settings changed since the last download (see --diff E2PROM.PREV.DAT E2PROM.HEX)".
std::string ChangedSinceText(int count, const std::string& previousCache, const std::string& dump);

}  // namespace telvaran
