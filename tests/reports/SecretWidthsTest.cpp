// Every secret a report hands over says how wide its field is, so that --redact can hide
// a value's length, and the redacted pages of both samples keep every other character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/ReportRun.h"

namespace telvaran {
namespace {

using testing::CollectSettings;
using testing::ReportRun;

TEST(SecretWidths, EverySecretOfBothSamplesIsNoWiderThanItsField) {
    for (const char* sample : {"standard", "expanded"}) {
        ReportRun run(sample);
        int secrets = 0;
        for (const ReportEntry& entry : ReportCatalog) {
            for (const testing::CollectedSetting& setting : run.Settings(entry.run).settings) {
                if (!setting.secret) continue;
                ++secrets;
                // A list's lines show it number by number, each withheld as wide as one.
                if (setting.type == SettingType::NumberList) continue;
                EXPECT_GT(setting.width, 0) << sample << " " << entry.slug << " " << setting.key;
                // A number that spells its codes (<pause>) is the one text that may run
                // longer than the widest number of digits; it is withheld by the same width.
                if (setting.text.find('<') == std::string::npos) {
                    EXPECT_LE(setting.text.size(), static_cast<size_t>(setting.width))
                        << sample << " " << entry.slug << " " << setting.key << " " << setting.text;
                }
            }
        }
        EXPECT_GT(secrets, 100) << sample;
    }
}

// The same field gives the same stars whatever its value: a redacted autodial line is its
// label and its field's width in stars, nothing else.
TEST(SecretWidths, RedactedPlainLinesKeepEverythingButTheSecrets) {
    ReportRun run("expanded");
    const testing::ReportSettings whole = run.Settings(AutodialReport);
    run.writer.SetRedaction(true);
    const testing::ReportSettings redacted = run.Settings(AutodialReport);
    run.writer.SetRedaction(false);
    ASSERT_EQ(whole.plainLines.size(), redacted.plainLines.size());
    size_t withheld = 0;
    for (size_t line = 0; line < whole.plainLines.size(); ++line) {
        const std::string& before = whole.plainLines[line];
        const std::string& after = redacted.plainLines[line];
        // Blank lines, and numbers not programmed, which show no value to withhold.
        if (before.empty() || before.ends_with(". ") || before.ends_with(".")) {
            EXPECT_EQ(after, before);
            continue;
        }
        const size_t stars = after.find('*');
        ASSERT_NE(stars, std::string::npos) << after;
        EXPECT_EQ(after.substr(0, stars), before.substr(0, stars)) << "the label stays";
        // The stars run to the line's end (a spelled code's closing blank may stay).
        const size_t starsEnd = std::min(after.find_first_not_of('*', stars), after.size());
        EXPECT_EQ(after.find_first_not_of(' ', starsEnd), std::string::npos) << after;
        // Emergency numbers hold eleven codes, as the first user numbers do.
        if (before.starts_with("Emergency")) {
            EXPECT_EQ(starsEnd - stars, 14u) << after;
        }
        ++withheld;
    }
    EXPECT_GT(withheld, 20u);
}

}  // namespace
}  // namespace telvaran
