// What a record says of itself holds over both samples and random images: a key's
// values are of one type (or null), no two records of one place share a label, and the
// keys of a place are unique as the reports give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "output/SettingsDictionary.h"
#include "output/SettingsExport.h"
#include "reports/Reports.h"
#include "support/ImageBytes.h"
#include "support/ReportRun.h"

namespace telvaran::testing {
namespace {

using Place = std::tuple<std::string, std::string, std::optional<int>>;

// Every record of every report of the image (the permitted toll lists and both remote
// base types too), in page order.
std::vector<SettingRecord> EveryRecord(ReportRun& run) {
    std::vector<SettingRecord> records;
    // The first pass runs the whole catalogue with the default answers; the other two repeat just
    // the toll report with list 'L' and just the remote base report with type 1. The two skips in
    // the loop below make that choice, so a new answer needs a skip of its own or every other
    // report is recorded again.
    const std::vector<ReportAnswers> answers = {{}, {-1, 'L', 0}, {-1, 0, 1}};
    for (const ReportAnswers& answer : answers) {
        run.answers = answer;
        // A new recorder for each pass starts without records, so the insert at the end of the
        // pass adds that pass's records alone.
        SettingsRecorder recorder(run.image);
        for (const ReportEntry& entry : ReportCatalog) {
            if (answer.tollList != 0 && entry.run != TollRestrictionReport) continue;
            if (answer.remoteBaseType != 0 && entry.run != RemoteBaseReport) continue;
            recorder.BeginReport(entry.slug, entry.letter, entry.TitleFor(run.image.Expanded()));
            run.writer.SetSettingsSink(&recorder);
            (void)run.RunPlain(entry.run);
            // The writer belongs to the run and outlives this pass's recorder, so it must not keep
            // a pointer to it.
            run.writer.SetSettingsSink(nullptr);
        }
        records.insert(records.end(), recorder.Records().begin(), recorder.Records().end());
    }
    return records;
}

// One image's records, with the name that failure messages give it.
struct Images {
    std::string name;
    std::vector<SettingRecord> records;
};

std::vector<Images> SamplesAndRandomImages() {
    std::vector<Images> images;
    for (const char* sample : {"standard", "expanded"}) {
        ReportRun run(sample);
        images.push_back({sample, EveryRecord(run)});
    }
    // The seed is fixed and the engine's sequence is set by the standard, so a failure on "random
    // image 7" comes back on the next run.
    std::mt19937 random(613);
    for (int image = 0; image < 12; ++image) {
        // The sample gives the image its size, six of each; its bytes are then overwritten.
        ReportRun run(image % 2 == 0 ? "standard" : "expanded");
        const int bytes = run.image.Expanded() ? ConfigImage::MaxRows * 16 : ConfigImage::StandardRows * 16;
        for (int address = 0; address < bytes; ++address) SetBytes(run.image, address, {static_cast<int>(random() % 256)});
        images.push_back({"random image " + std::to_string(image), EveryRecord(run)});
    }
    return images;
}

// The images are built on the first call and shared by the tests below. The count check keeps a
// test from passing merely because its loops had few or no records to look at.
const std::vector<Images>& AllImages() {
    static const std::vector<Images> images = SamplesAndRandomImages();
    for (const Images& image : images) EXPECT_GT(image.records.size(), 2000u) << image.name;
    return images;
}

TEST(SettingTypes, EachKeyHoldsOneTypeOrNullOverEveryImage) {
    // Keyed by report and key without section or index, so a key has to keep its type across all
    // of them. The value holds the first type seen and the image it came from.
    std::map<std::pair<std::string, std::string>, std::pair<SettingType, std::string>> typeOf;
    for (const Images& image : AllImages()) {
        for (const SettingRecord& record : image.records) {
            if (record.type == SettingType::Null) continue;
            // An entry already there is left as it is: a key first seen as a Number in "standard"
            // and later as Text in "random image 3" fails, and the message names both images.
            const auto [seen, added] = typeOf.try_emplace({record.report, record.key}, record.type, image.name);
            EXPECT_TRUE(added || seen->second.first == record.type)
                << record.report << " " << record.key << ": type " << static_cast<int>(record.type) << " in "
                << image.name << ", " << static_cast<int>(seen->second.first) << " in " << seen->second.second;
        }
    }
}

// Each report's declarations, by slug.
const FieldDictionary& DeclaredFields(const std::string& slug) {
    // Filled once and kept, so the returned reference stays valid; a slug outside the catalogue
    // makes at() throw.
    static std::map<std::string, FieldDictionary> declared = [] {
        std::map<std::string, FieldDictionary> all;
        for (const ReportEntry& entry : ReportCatalog) entry.fields(all[entry.slug]);
        return all;
    }();
    return declared.at(slug);
}

TEST(SettingTypes, EveryRecordIsWhatItsKeyDeclares) {
    for (const Images& image : AllImages()) {
        for (const SettingRecord& record : image.records) {
            const FieldDeclaration* field = DeclaredFields(record.report).Find(record.key);
            // Fatal, because the checks below read through the pointer.
            ASSERT_NE(field, nullptr) << image.name << ": " << record.report << " " << record.key << " is not declared";
            const std::string where = image.name + ": " + record.report + " " + record.key + " \"" + record.text + "\"";
            EXPECT_EQ(record.label, field->label) << where;
            EXPECT_TRUE(record.type == field->type || (record.type == SettingType::Null && field->nullable))
                << where << " has type " << static_cast<int>(record.type);
            EXPECT_EQ(record.unit, field->unit) << where;
            // A declared secret may be (a message that speaks an access code); nothing else is.
            EXPECT_TRUE(!record.secret || field->secret) << where;
            // A declaration without words leaves its text free, and a null record has no word to
            // check.
            if (record.type == SettingType::Text && !field->words.empty()) {
                EXPECT_NE(std::find(field->words.begin(), field->words.end(), record.valueText), field->words.end())
                    << where << ": \"" << record.valueText << "\" is none of its words";
            }
        }
    }
}

TEST(SettingTypes, NoTwoRecordsOfOnePlaceShareALabelOrAKey) {
    for (const Images& image : AllImages()) {
        std::set<std::tuple<std::string, std::string, std::optional<int>, std::string>> labels, keys;
        // A change of slug marks a new run. EveryRecord puts the repeated toll and remote base
        // runs after the full pass, so another report's records must stand between two runs of one
        // report for the sets to be cleared.
        std::string report;
        for (const SettingRecord& record : image.records) {
            // Each run of a report (a toll list, a remote base type) is a place of its own.
            if (record.report != report) labels.clear(), keys.clear(), report = record.report;
            EXPECT_TRUE(labels.insert({record.report, record.section, record.index, record.label}).second)
                << image.name << ": " << record.report << " [" << record.section << "] label " << record.label;
            // A repeated key is made unique with a suffix such as _2, which the insert below would
            // accept; this flag is what shows that two labels gave one key.
            EXPECT_FALSE(record.keyNumbered) << image.name << ": " << record.report << " key " << record.key;
            EXPECT_TRUE(keys.insert({record.report, record.section, record.index, record.key}).second);
        }
    }
}

}  // namespace
}  // namespace telvaran::testing
