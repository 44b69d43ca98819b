// Dumps compared setting by setting: --diff's change summary and its records, --compare's
// matrix of sites, and how settings are matched, named and their columns headed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/Compare.h"
#include "cli/SettingsDiff.h"
#include "image/HexDump.h"
#include "reports/SettingsChanges.h"
#include "support/CommandLineRun.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/ImageFiles.h"
#include "support/PageText.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran::testing {
namespace {

using Json = nlohmann::ordered_json;

// The Initial ID timer's bytes at 300 s (10800 thirty-sixths of a second), low byte first.
const std::vector<int> InitialId300{0x30, 0x2A};
constexpr int InitialIdAddress = 0x034D;

// A copy of the standard sample at folder/E2PROM.HEX, the bytes at address changed.
std::string SiteDump(const ScratchFolder& scratch, const std::string& folder, int address = 0,
                     const std::vector<int>& bytes = {}) {
    std::filesystem::create_directories(scratch / folder);
    const std::string path = scratch.File(folder + "/E2PROM.HEX");
    WriteText(path, DumpWithBytes(ReadFile(Sample("standard")), address, bytes));
    return path;
}

// A byte of the standard sample, from its record's digits (records fill memory in order).
int SampleByte(int address) {
    const std::vector<std::string> lines = SplitLines(ReadFile(Sample("standard")));
    return std::stoi(lines[static_cast<size_t>(address / 16)].substr(9 + 2 * static_cast<size_t>(address % 16), 2),
                     nullptr, 16);
}

// The count a load says when it keeps the previous cache follows the same rule as the
// summary: one toll bit is one changed setting, not the eight prefixes of its byte.
TEST(SettingsDiff, TheLoadsCountOfChangedSettingsIsTheSummarysLineCount) {
    ScratchFolder scratch;
    constexpr int AdjacentTable = 0x0A20;
    const std::string toll = SiteDump(scratch, "toll", AdjacentTable, {SampleByte(AdjacentTable) ^ 0x01});
    const std::string timer = SiteDump(scratch, "timer", InitialIdAddress, InitialId300);
    ConfigImage before, tolled, timed;
    ASSERT_EQ(ReadHexDump(Sample("standard"), before).status, HexStatus::Loaded);
    ASSERT_EQ(ReadHexDump(toll, tolled).status, HexStatus::Loaded);
    ASSERT_EQ(ReadHexDump(timer, timed).status, HexStatus::Loaded);
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open(BuildPath("speech.dat")));
    for (const auto& [path, after] : {std::pair{toll, &tolled}, std::pair{timer, &timed}}) {
        const CliRun summary = Telvaran({"--diff", "--format=summary", Sample("standard"), path});
        EXPECT_EQ(ChangedSettingCount(before, *after, speech), static_cast<int>(SplitLines(summary.out).size()))
            << summary.out;
    }
}

TEST(SettingsDiff, OneLinePerChangedSettingAndTheLineFormStaysTheDefault) {
    ScratchFolder scratch;
    const std::string old = SiteDump(scratch, "old");
    const std::string timer = SiteDump(scratch, "timer", InitialIdAddress, InitialId300);
    // Courtesy tone 3's second segment lasts twice as long.
    const std::string tone = SiteDump(scratch, "tone", 0x02A1, {0x8C, 0x10});

    const CliRun changed = Telvaran({"--diff", "--format=summary", old, timer});
    EXPECT_EQ(changed.status, 1) << changed.err;
    EXPECT_EQ(changed.out, "Timers: Initial ID: 600 sec. -> 300 sec.\n");

    const CliRun toned = Telvaran({"--diff", "--format", "summary", old, tone});
    EXPECT_EQ(toned.status, 1) << toned.err;
    EXPECT_EQ(SplitLines(toned.out).size(), 1u) << toned.out;
    EXPECT_TRUE(toned.out.starts_with("Courtesy Tones: Courtesy Tone 3: Segment 2 Duration: 100 mSec -> ")) << toned.out;

    // One bit of the adjacent toll table: prefix 200 leaves the disallowed list, the one
    // setting of the table.
    constexpr int AdjacentTable = 0x0A20;
    const std::string toll = SiteDump(scratch, "toll", AdjacentTable, {SampleByte(AdjacentTable) ^ 0x01});
    const CliRun tolled = Telvaran({"--diff", "--format=summary", old, toll});
    EXPECT_EQ(tolled.status, 1) << tolled.err;
    EXPECT_EQ(SplitLines(tolled.out).size(), 1u) << tolled.out;
    // The list is said by what left it, not as the whole of both.
    EXPECT_EQ(tolled.out, "Toll Restriction: Disallowed Adjacent Telephone Prefixes: Telephone Prefixes: removed 200\n");
    const CliRun back = Telvaran({"--diff", "--format=summary", toll, old});
    EXPECT_EQ(back.out, "Toll Restriction: Disallowed Adjacent Telephone Prefixes: Telephone Prefixes: added 200\n");

    const CliRun same = Telvaran({"--diff", "--format=summary", old, Sample("standard")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");

    const CliRun lines = Telvaran({"--diff", old, timer});
    EXPECT_EQ(lines.status, 1) << lines.err;
    EXPECT_TRUE(lines.out.starts_with("=== Timers\n@@ ")) << lines.out;
}

TEST(SettingsDiff, RecordsGiveBothSidesTextsBytesAndAddress) {
    ScratchFolder scratch;
    const std::string old = SiteDump(scratch, "old");
    const std::string timer = SiteDump(scratch, "timer", InitialIdAddress, InitialId300);

    const CliRun jsonl = Telvaran({"--diff", "--format=jsonl", old, timer});
    EXPECT_EQ(jsonl.status, 1) << jsonl.err;
    EXPECT_EQ(jsonl.out,
              "{\"change\":\"changed\",\"report\":\"timers\",\"section\":null,\"index\":null,\"key\":\"initial_id\","
              "\"label\":\"Initial ID\",\"secret\":false,"
              "\"old\":{\"value\":600,\"unit\":\"s\",\"text\":\"600 sec.\",\"address\":\"034D\",\"bytes\":2,\"raw\":\"6054\"},"
              "\"new\":{\"value\":300,\"unit\":\"s\",\"text\":\"300 sec.\",\"address\":\"034D\",\"bytes\":2,\"raw\":\"302A\"}}\n");

    const CliRun csv = Telvaran({"--diff", "--format=csv", "--csv-separator=;", old, timer});
    EXPECT_EQ(csv.status, 1) << csv.err;
    EXPECT_EQ(csv.out,
              "change;report;section;index;key;label;secret;old_value;old_text;old_raw;old_address;new_value;new_text;"
              "new_raw;new_address\r\n"
              "changed;timers;;;initial_id;Initial ID;false;600;600 sec.;6054;034D;300;300 sec.;302A;034D\r\n");
    // No change: the header row alone, so that a script still reads a table.
    const CliRun none = Telvaran({"--diff", "--format=csv", old, old});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(SplitLines(none.out).size(), 1u) << none.out;
}

// A standard and an expanded image: the expanded one's extra settings are added, every
// one of them, and the other way round removed; nothing else is said to differ.
TEST(SettingsDiff, ASettingOnlyOneSideHasIsAddedOrRemoved) {
    const CliRun grown = Telvaran({"--diff", "--format=jsonl", Sample("standard"), Sample("expanded")});
    const CliRun shrunk = Telvaran({"--diff", "--format=jsonl", Sample("expanded"), Sample("standard")});
    ASSERT_EQ(grown.status, 1) << grown.err;
    ASSERT_EQ(shrunk.status, 1) << shrunk.err;
    const std::vector<std::string> grownLines = SplitLines(grown.out), shrunkLines = SplitLines(shrunk.out);
    ASSERT_EQ(grownLines.size(), shrunkLines.size());
    size_t added = 0, removed = 0;
    for (size_t index = 0; index < grownLines.size(); ++index) {
        const Json forward = Json::parse(grownLines[index]), backward = Json::parse(shrunkLines[index]);
        EXPECT_EQ(forward["report"], backward["report"]);
        EXPECT_EQ(forward["key"], backward["key"]);
        EXPECT_EQ(forward["old"], backward["new"]);
        EXPECT_EQ(forward["new"], backward["old"]);
        added += forward["change"] == "added";
        removed += backward["change"] == "removed";
        if (forward["change"] == "added") {
            EXPECT_TRUE(forward["old"].is_null()) << grownLines[index];
        }
    }
    EXPECT_GT(added, 100u);
    EXPECT_EQ(added, removed);
    // The summary says them in one line; --all lists them.
    const CliRun summary = Telvaran({"--diff", "--format=summary", Sample("standard"), Sample("expanded")});
    EXPECT_EQ(summary.status, 1);
    EXPECT_EQ(summary.out, std::to_string(added) + " settings only in the expanded dump (new); --all lists them\n");
    const CliRun shrunkSummary = Telvaran({"--diff", "--format=summary", Sample("expanded"), Sample("standard")});
    EXPECT_EQ(shrunkSummary.out, std::to_string(added) + " settings only in the expanded dump (old); --all lists them\n");
    const CliRun listed = Telvaran({"--diff", "--format=summary", "--all", Sample("standard"), Sample("expanded")});
    EXPECT_EQ(SplitLines(listed.out).size(), added);
    EXPECT_NE(listed.out.find("Remote Base: TM-274 Remote Base # 1 Memories #1: Freq: added 146.520 MHz.\n"),
              std::string::npos)
        << listed.out;
}

SettingRecord Record(const std::string& report, const std::string& key, const std::string& text,
                     const std::string& section = "", std::optional<int> index = std::nullopt) {
    SettingRecord record;
    record.report = report;
    record.section = section;
    record.index = index;
    record.key = key;
    record.label = key;
    record.text = text;
    record.raw = "00";
    return record;
}

std::vector<std::string> Keys(const std::vector<SettingRow>& rows) {
    std::vector<std::string> keys;
    for (const SettingRow& row : rows) keys.push_back(row.Any().key);
    return keys;
}

// Rows one dump lacks stand where the dumps that have them put them, not at the end.
TEST(SettingsMatch, SettingsOfLaterDumpsStandAfterTheOnesTheyFollow) {
    const std::vector<SettingRecord> first{Record("timers", "a", "1"), Record("timers", "d", "4")};
    const std::vector<SettingRecord> second{Record("timers", "a", "1"), Record("timers", "b", "2"),
                                            Record("timers", "c", "3"), Record("timers", "d", "5")};
    const std::vector<SettingRecord> third{Record("timers", "x", "0"), Record("timers", "d", "4")};
    const std::vector<SettingRow> rows = MatchSettings({&first, &second, &third});
    EXPECT_EQ(Keys(rows), (std::vector<std::string>{"x", "a", "b", "c", "d"}));
    std::vector<bool> differs;
    for (const SettingRow& row : rows) differs.push_back(RowDiffers(row));
    EXPECT_EQ(differs, (std::vector<bool>{true, true, true, true, true}));
    // The same key under another section or entry number is another setting.
    const std::vector<SettingRecord> tones{Record("courtesy_tones", "delay", "1", "Courtesy Tone 1", 1),
                                           Record("courtesy_tones", "delay", "1", "Courtesy Tone 2", 2)};
    const std::vector<SettingRow> same = MatchSettings({&tones, &tones});
    ASSERT_EQ(same.size(), 2u);
    EXPECT_FALSE(RowDiffers(same[0]));
    // Bytes that changed under the same text and value are another setting's.
    std::vector<SettingRecord> rawOnly = tones;
    rawOnly[1].raw = "01";
    EXPECT_FALSE(RowDiffers(MatchSettings({&tones, &rawOnly})[1]));
    rawOnly[1].text = "2";
    EXPECT_TRUE(RowDiffers(MatchSettings({&tones, &rawOnly})[1]));
}

// Two dumps of one setting each: the same setting only when report, section, entry number
// and key are all the same, each field on its own (no entry number is not entry 0, and
// text moved from one field into the next names another setting).
TEST(SettingsMatch, OneSettingIsTheSameReportSectionEntryAndKey) {
    const SettingRecord base = Record("courtesy_tones", "delay", "1", "Courtesy Tone 1", 1);
    struct Case {
        const char* what;
        SettingRecord other;
        bool same;
    };
    SettingRecord relabelled = base;
    relabelled.label = "Delay";
    relabelled.text = "2";
    const Case cases[] = {
        {"label and text changed", relabelled, true},
        {"another report", Record("timers", "delay", "1", "Courtesy Tone 1", 1), false},
        {"another section", Record("courtesy_tones", "delay", "1", "Courtesy Tone 2", 1), false},
        {"another entry", Record("courtesy_tones", "delay", "1", "Courtesy Tone 1", 2), false},
        {"no entry", Record("courtesy_tones", "delay", "1", "Courtesy Tone 1"), false},
        {"another key", Record("courtesy_tones", "delay_2", "1", "Courtesy Tone 1", 1), false},
        {"the section's end in the key", Record("courtesy_tones", "1delay", "1", "Courtesy Tone ", 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SettingRecord> one{base}, other{c.other};
        EXPECT_EQ(MatchSettings({&one, &other}).size(), c.same ? 1u : 2u);
    }
    const std::vector<SettingRecord> none{Record("messages", "id", "1")}, zero{Record("messages", "id", "1", "", 0)};
    EXPECT_EQ(MatchSettings({&none, &zero}).size(), 2u) << "no entry number is not entry 0";
}

// An expanded image's settings are those of both remote base types, each setting once:
// what both types show is not repeated, and nothing only one shows is lost.
TEST(SettingsMatch, AnExpandedImageHasBothRemoteBaseTypesEachSettingOnce) {
    ConfigImage image;
    ASSERT_EQ(ReadHexDump(Sample("expanded"), image).status, HexStatus::Loaded);
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open(BuildPath("speech.dat")));
    using Identity = std::tuple<std::string, std::string, std::optional<int>, std::string>;
    const auto identities = [](const std::vector<SettingRecord>& records) {
        std::vector<Identity> found;
        for (const SettingRecord& record : records)
            found.emplace_back(record.report, record.section, record.index, record.key);
        return found;
    };
    std::vector<Identity> both = identities(ImageSettings(image, speech));
    std::sort(both.begin(), both.end());
    EXPECT_EQ(std::adjacent_find(both.begin(), both.end()), both.end()) << "a setting kept twice";
    std::vector<Identity> eitherType;
    for (const int type : {1, 2}) {
        const std::vector<Identity> typed = identities(ImageSettings(image, speech, {-1, 0, type}));
        eitherType.insert(eitherType.end(), typed.begin(), typed.end());
    }
    std::sort(eitherType.begin(), eitherType.end());
    eitherType.erase(std::unique(eitherType.begin(), eitherType.end()), eitherType.end());
    EXPECT_EQ(both, eitherType);
    EXPECT_GT(both.size(), identities(ImageSettings(image, speech, {-1, 0, 1})).size()) << "the second type adds settings";
}

// Each image's side of every row, the rows in order, and which rows differ: what a
// comparison writes of them. A record by its exported line (every field but the place
// names its own), a missing one as "-".
std::vector<std::string> RowSides(const std::vector<SettingRow>& rows, const std::vector<bool>& differs) {
    std::vector<std::string> sides;
    for (size_t row = 0; row < rows.size(); ++row) {
        std::string line = (differs[row] ? "differs " : "same ") + rows[row].Any().label + ":";
        for (const SettingRecord* record : rows[row].records)
            line += record == nullptr ? " -" : " " + JsonSettingLine(*record);
        sides.push_back(line);
    }
    return sides;
}

std::vector<std::string> MatchedSides(const std::vector<std::vector<SettingRecord>>& images) {
    std::vector<const std::vector<SettingRecord>*> sides;
    for (const std::vector<SettingRecord>& image : images) sides.push_back(&image);
    const std::vector<SettingRow> rows = MatchSettings(sides);
    std::vector<bool> differs;
    for (const SettingRow& row : rows) differs.push_back(RowDiffers(row));
    return RowSides(rows, differs);
}

std::vector<std::string> FoldedSides(const SettingsMatcher& matcher) {
    std::vector<SettingRow> rows;
    std::vector<bool> differs;
    for (const size_t row : matcher.RowsInOrder()) {
        rows.push_back(matcher.Row(row));
        differs.push_back(matcher.Differs(row));
    }
    return RowSides(rows, differs);
}

// The matcher, taking one image at a time and keeping only the distinct forms of each
// setting, gives the rows MatchSettings gives of all the images at once: their order,
// each image's record whole (its label and bytes too) and what differs.
TEST(SettingsMatch, ImagesFoldedOneAtATimeGiveTheRowsMatchedAtOnce) {
    const SettingRecord a = Record("timers", "a", "1"), b = Record("timers", "b", "2"), c = Record("timers", "c", "3");
    SettingRecord aText = a, aRaw = a, aLabel = a;
    aText.text = "9";
    aRaw.raw = "01";
    aLabel.label = "A";
    struct Case {
        const char* what;
        std::vector<std::vector<SettingRecord>> images;
    };
    const Case cases[] = {
        {"identical", {{a, b, c}, {a, b, c}, {a, b, c}}},
        {"a later image's settings after the ones they follow",
         {{a, Record("timers", "d", "4")},
          {a, b, c, Record("timers", "d", "5")},
          {Record("timers", "x", "0"), Record("timers", "d", "4")}}},
        {"missing from a middle image", {{a, b, c}, {a, c}, {a, b, c}}},
        {"missing from the first image only", {{a, c}, {a, b, c}, {a, b, c}}},
        {"forms coming back", {{a, b}, {aText, b}, {a, b}, {aText, b}, {aRaw, b}, {aLabel, b}, {a}}},
        {"bytes alone", {{a}, {aRaw}, {aRaw}}},
        {"the label of the first image that has it", {{b}, {aLabel, b}, {a, b}}},
        {"one image", {{a, b}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsMatcher matcher;
        for (const std::vector<SettingRecord>& image : c.images) matcher.AddImage(image);
        EXPECT_EQ(matcher.ImageCount(), c.images.size());
        EXPECT_EQ(FoldedSides(matcher), MatchedSides(c.images));
    }
    // A setting an image has twice counts once, as its first record: as ImageSettings keeps it.
    SettingsMatcher twice;
    twice.AddImage({a, b, aText});
    twice.AddImage({a, b});
    EXPECT_EQ(FoldedSides(twice), MatchedSides({{a, b}, {a, b}}));
}

// The same of dumps' settings made by the reports: the matcher's own records of every
// report (both remote base types of the expanded image), redacted or not, of the reports
// asked, are those that ImageSettings makes.
TEST(SettingsMatch, DumpsFoldedAsTheyLoadGiveTheRowsOfTheirRecords) {
    ScratchFolder scratch;
    const std::vector<std::string> paths{SiteDump(scratch, "north"), Sample("expanded"),
                                         SiteDump(scratch, "east", InitialIdAddress, InitialId300), Sample("standard")};
    std::vector<ConfigImage> images(paths.size());
    for (size_t image = 0; image < paths.size(); ++image)
        ASSERT_EQ(ReadHexDump(paths[image], images[image]).status, HexStatus::Loaded);
    SpeechVocabulary speech;
    ASSERT_TRUE(speech.Open(BuildPath("speech.dat")));
    for (const auto& [redact, letters] : {std::pair{false, ""}, std::pair{true, ""}, std::pair{true, "bk"}}) {
        SCOPED_TRACE(std::string(redact ? "redacted, " : "") + "reports '" + letters + "'");
        SettingsMatcher matcher;
        std::vector<std::vector<SettingRecord>> records;
        for (const ConfigImage& image : images) {
            matcher.AddImage(image, speech, {}, redact, letters);
            records.push_back(OfReports(ImageSettings(image, speech, {}, redact), letters));
        }
        const std::vector<std::string> matched = MatchedSides(records);
        EXPECT_GT(matched.size(), letters[0] == 0 ? 2000u : 10u);
        EXPECT_EQ(FoldedSides(matcher), matched);
    }
}

TEST(SettingsMatch, ASettingIsNamedByReportSectionEntryAndLabel) {
    struct Case {
        SettingRecord record;
        std::string name;
    };
    const Case cases[] = {
        {Record("timers", "Initial ID", ""), "Timers: Initial ID"},
        {Record("courtesy_tones", "Segment 2 Duration", "", "Courtesy Tone 3", 3),
         "Courtesy Tones: Courtesy Tone 3: Segment 2 Duration"},
        {Record("toll_restriction", "Telephone Prefix", "", "Disallowed Local Telephone Prefixes", 200),
         "Toll Restriction: Disallowed Local Telephone Prefixes #200: Telephone Prefix"},
        // The 2 of the section is the remote base's, not the memory's.
        {Record("remote_base", "Freq", "", "Remote Base # 2 Memories", 2), "Remote Base: Remote Base # 2 Memories #2: Freq"},
        {Record("meter_faces", "Meter Face 01 assigned", "", "", 1), "Meter Faces: Meter Face 01 assigned"},
        {Record("messages", "INITIAL ID1", "", "", 0), "Messages #0: INITIAL ID1"},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingName(c.record), c.name);
}

// --redact on the command line compares what a redacted run shows: a prefix whose digits
// changed is no change in --diff's summary, in --compare and in git's diff alike, while
// without it the change shows.
TEST(SettingsDiff, RedactOnTheCommandLineSeesNoChangeOfAPrefixsDigits) {
    ScratchFolder scratch;
    constexpr int FirstPrefixBlock = 0x0380;
    const std::string old = SiteDump(scratch, "old");
    const std::string changed = SiteDump(scratch, "new", FirstPrefixBlock, {SampleByte(FirstPrefixBlock) ^ 0x01});
    const CliRun shown = Telvaran({"--diff", "--format=summary", old, changed});
    ASSERT_EQ(shown.status, 1) << shown.err;
    ASSERT_EQ(SplitLines(shown.out).size(), 1u) << shown.out;

    for (const std::string format : {"summary", "jsonl"}) {
        const CliRun diff = Telvaran({"--diff", "--format=" + format, "--redact", old, changed});
        EXPECT_EQ(diff.status, 0) << diff.err;
        EXPECT_EQ(diff.out, "");
    }
    const CliRun csv = Telvaran({"--diff", "--format=csv", "--redact", old, changed});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(SplitLines(csv.out).size(), 1u) << csv.out;  // the header row
    const CliRun compare = Telvaran({"--compare", "--redact", old, changed});
    EXPECT_EQ(compare.status, 0) << compare.err;
    EXPECT_EQ(compare.out, "");
    const CliRun git = Telvaran({"--redact", "--git-diff", "E2PROM.HEX", old, "1", "100644", changed, "2", "100644"});
    EXPECT_EQ(git.status, 0) << git.err;
    EXPECT_EQ(git.out, "diff --telvaran a/E2PROM.HEX b/E2PROM.HEX\nno setting changed\n");
    // Every setting shown: neither the text nor the typed value of a withheld side is written.
    const CliRun compareCsv = Telvaran({"--compare", "--all", "--format=csv", "--redact", old, changed});
    EXPECT_EQ(compareCsv.status, 0) << compareCsv.err;
    bool prefixSeen = false;
    for (const std::string& line : SplitLines(compareCsv.out)) {
        if (line.rfind("command_prefixes,,,cop_commands_over_the_air,", 0) != 0) continue;
        prefixSeen = true;
        EXPECT_TRUE(line.ends_with(",true,(withheld),,(withheld),\r")) << line;
    }
    EXPECT_TRUE(prefixSeen) << compareCsv.out;
}

// A redacted run's records: a withheld secret is the same on both sides whatever its
// digits were, one there on one side only is added or removed (withheld), and a counted
// list differs by its count; each side says it is withheld, and the CSV has a column for
// that and for the counts, so that a withheld cell is told from an empty one.
TEST(SettingsDiff, RedactedRecordsDifferByPresenceAndCountOnly) {
    auto withheld = [](SettingRecord record, std::optional<int> count = std::nullopt) {
        record.secret = record.redacted = record.withheld = true;
        record.text.clear();
        record.raw.clear();
        record.count = count;
        return record;
    };
    auto shown = [](SettingRecord record) {
        record.redacted = true;
        return record;
    };
    const SettingRecord link = withheld(Record("command_prefixes", "link", ""));
    const SettingRecord code = withheld(Record("messages", "iuac", "", "", 146));
    const std::vector<SettingRecord> before{link, withheld(Record("access_codes", "user_access_codes", ""), 11),
                                            shown(Record("timers", "initial_id", "600 sec."))};
    const std::vector<SettingRecord> after{link, code, withheld(Record("access_codes", "user_access_codes", ""), 12),
                                           shown(Record("timers", "initial_id", "300 sec."))};
    ChangeOptions options;
    options.redacted = true;
    int changed = 0;
    EXPECT_EQ(SettingChanges(before, after, options, changed),
              "Messages #146: iuac: added (withheld)\n"
              "Access Codes: user_access_codes: (11 codes, withheld) -> (12 codes, withheld)\n"
              "Timers: initial_id: 600 sec. -> 300 sec.\n");
    EXPECT_EQ(changed, 3);
    options.form = ChangeForm::JsonLines;
    const std::vector<std::string> lines = SplitLines(SettingChanges(before, after, options, changed));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(Json::parse(lines[0])["old"].is_null());
    EXPECT_EQ(Json::parse(lines[0])["new"]["withheld"], true);
    EXPECT_EQ(Json::parse(lines[1])["old"]["count"], 11);
    EXPECT_EQ(Json::parse(lines[1])["new"]["count"], 12);
    EXPECT_TRUE(Json::parse(lines[1])["new"]["text"].is_null());
    EXPECT_EQ(Json::parse(lines[2])["new"]["withheld"], false);
    EXPECT_FALSE(Json::parse(lines[2])["new"].contains("count"));
    options.form = ChangeForm::Csv;
    EXPECT_EQ(SettingChanges(before, after, options, changed),
              "change,report,section,index,key,label,secret,withheld,old_value,old_text,old_raw,old_address,"
              "new_value,new_text,new_raw,new_address,old_count,new_count\r\n"
              "added,messages,,146,iuac,iuac,true,true,,,,,,,,0000,,\r\n"
              "changed,access_codes,,,user_access_codes,user_access_codes,true,true,,,,0000,,,,0000,11,12\r\n"
              "changed,timers,,,initial_id,initial_id,false,false,,600 sec.,00,0000,,300 sec.,00,0000,,\r\n");
}

TEST(Compare, ThreeSitesShowTheHeaderAndTheOneDifferingRow) {
    ScratchFolder scratch;
    const std::string north = SiteDump(scratch, "north"), east = SiteDump(scratch, "east");
    const std::string west = SiteDump(scratch, "west", InitialIdAddress, InitialId300);

    const CliRun table = Telvaran({"--compare", north, east, west});
    EXPECT_EQ(table.status, 1) << table.err;
    EXPECT_EQ(table.out,
              "Setting             north     east      west\n"
              "Timers: Initial ID  600 sec.  600 sec.  300 sec.\n");

    const CliRun csv = Telvaran({"--compare", "--format=csv", north, east, west});
    EXPECT_EQ(csv.status, 1);
    // Each dump's page text, then its typed value to sort by; the unit once.
    EXPECT_EQ(csv.out, "report,section,index,key,label,unit,north,north_value,east,east_value,west,west_value\r\n"
                       "timers,,,initial_id,Initial ID,s,600 sec.,600,600 sec.,600,300 sec.,300\r\n");

    const CliRun jsonl = Telvaran({"--compare", "--format=jsonl", north, east, west});
    EXPECT_EQ(jsonl.status, 1);
    ASSERT_EQ(SplitLines(jsonl.out).size(), 1u) << jsonl.out;
    const Json row = Json::parse(jsonl.out);
    EXPECT_EQ(row["key"], "initial_id");
    EXPECT_EQ(row["dumps"]["west"]["raw"], "302A");
    EXPECT_EQ(row["dumps"]["north"]["value"], 600);
    EXPECT_EQ(row["dumps"]["west"]["value"], 300);
    EXPECT_EQ(row["dumps"]["west"]["text"], "300 sec.");

    // --all: every setting, the same and the differing ones, under the same header.
    const CliRun all = Telvaran({"--compare", "--all", north, east, west});
    EXPECT_EQ(all.status, 1);
    const std::vector<std::string> allLines = SplitLines(all.out);
    EXPECT_EQ(allLines.size(), SplitLines(Telvaran({"--report=p", "--format=csv", north}).out).size());
    std::istringstream header(allLines[0]);
    EXPECT_EQ((std::vector<std::string>{std::istream_iterator<std::string>(header), {}}),
              (std::vector<std::string>{"Setting", "north", "east", "west"}));

    const CliRun same = Telvaran({"--compare", north, east});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
}

// The names of the columns: measured in characters, not bytes, so a non-ASCII folder
// before the last column keeps the columns under their names; a control character shown
// as "?" in the table as in every mode's text; the data forms in well-formed UTF-8.
TEST(Compare, NamesOfAnyCharactersKeepTheColumnsAndTheFormsWhole) {
    ScratchFolder scratch;
    const std::string north = SiteDump(scratch, "n\xC3\xB6rd"), east = SiteDump(scratch, "ea\x1B[2Jst");
    const std::string west = SiteDump(scratch, "w\xE9st", InitialIdAddress, InitialId300);

    const CliRun table = Telvaran({"--compare", north, east, west});
    EXPECT_EQ(table.status, 1) << table.err;
    EXPECT_EQ(table.out,
              "Setting             n\xC3\xB6rd      ea?[2Jst  w\xE9st\n"
              "Timers: Initial ID  600 sec.  600 sec.  300 sec.\n");

    const CliRun csv = Telvaran({"--compare", "--format=csv", north, east, west});
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")),
              "report,section,index,key,label,unit,n\xC3\xB6rd,n\xC3\xB6rd_value,ea\x1B[2Jst,ea\x1B[2Jst_value,w\xEF\xBF\xBDst,w\xEF\xBF\xBDst_value");
    const CliRun jsonl = Telvaran({"--compare", "--format=jsonl", north, east, west});
    Json row;
    ASSERT_NO_THROW(row = Json::parse(jsonl.out)) << jsonl.out;
    EXPECT_EQ(row["dumps"]["w\xEF\xBF\xBDst"]["text"], "300 sec.");
}

// One dump named twice is two columns all the same: its second column is numbered, so
// that a record's keys stay unique.
TEST(Compare, OneDumpTwiceGetsTwoColumnsOfTheirOwn) {
    ScratchFolder scratch;
    const std::string north = SiteDump(scratch, "north");
    const std::string west = SiteDump(scratch, "west", InitialIdAddress, InitialId300);
    const CliRun jsonl = Telvaran({"--compare", "--format=jsonl", north, west, north});
    EXPECT_EQ(jsonl.status, 1) << jsonl.err;
    const std::string line = SplitLines(jsonl.out).at(0);
    EXPECT_NE(line.find("\"north\":{"), std::string::npos) << line;
    EXPECT_NE(line.find("\"north (2)\":{"), std::string::npos) << line;
    EXPECT_EQ(line.find("\"north\":{"), line.rfind("\"north\":{")) << "a key twice: " << line;
    EXPECT_EQ(Json::parse(line)["dumps"].size(), 3u);
    EXPECT_EQ(UniqueColumnNames({"E2PROM.HEX", "E2PROM.HEX", "E2PROM.HEX (2)"}),
              (std::vector<std::string>{"E2PROM.HEX", "E2PROM.HEX (2)", "E2PROM.HEX (2) (2)"}));
}

// A dump that does not load is named and left out; the others are still compared and the
// run ends with the worst status.
TEST(Compare, AMissingDumpIsNamedAndTheOthersCompared) {
    ScratchFolder scratch;
    const std::string north = SiteDump(scratch, "north");
    const std::string west = SiteDump(scratch, "west", InitialIdAddress, InitialId300);
    const std::string missing = scratch.File("south/E2PROM.HEX");
    const CliRun run = Telvaran({"--compare", north, missing, west});
    EXPECT_EQ(run.status, exitstatus::Unreadable) << run.err;
    EXPECT_NE(run.err.find("south/E2PROM.HEX"), std::string::npos) << run.err;
    EXPECT_EQ(run.out,
              "Setting             north     west\n"
              "Timers: Initial ID  600 sec.  300 sec.\n");
}

TEST(Compare, ColumnsAreNamedByPathOrByFolder) {
    struct Case {
        std::vector<std::string> paths;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"north/E2PROM.HEX", "east/E2PROM.HEX", "west/E2PROM.HEX"}, {"north", "east", "west"}},
        {{"/srv/club/north/E2PROM.HEX", "/srv/club/east/./E2PROM.HEX"}, {"north", "east"}},
        {{"2026/north/E2PROM.HEX", "2027/north/E2PROM.HEX"}, {"2026/north", "2027/north"}},
        {{"E2PROM.HEX", "old/E2PROM.HEX"}, {".", "old"}},
        {{"north/E2PROM.HEX", "north/OLD.HEX"}, {"north/E2PROM.HEX", "north/OLD.HEX"}},
        {{"north/E2PROM.HEX", "./north/E2PROM.HEX"}, {"north/E2PROM.HEX", "./north/E2PROM.HEX"}},
        {{"north/E2PROM.HEX", "east/E2PROM.HEX", "north/E2PROM.HEX"}, {"north", "east", "north"}},
    };
    for (const Case& c : cases) EXPECT_EQ(DumpColumnNames(c.paths), c.names);
}

TEST(SettingsDiff, UsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--compare", "A.HEX"}, "--compare needs two dumps or more"},
        {{"--compare"}, "--compare needs two dumps or more"},
        {{"--compare", "--format=json", "A.HEX", "B.HEX"},
         "--format=json goes with --report; --compare takes --format=text, jsonl, csv or xlsx"},
        {{"--compare", "--format=summary", "A.HEX", "B.HEX"},
         "--format=summary goes with --diff; --compare takes --format=text, jsonl, csv or xlsx"},
        {{"--compare", "--format=xlsx", "--output=S.XLSX", "A.HEX", "B.HEX"}, "--output goes with --report or --find"},
        {{"--diff", "--format=xlsx", "A.HEX", "B.HEX"},
         "--format=xlsx goes with --report or --compare; --diff takes --format=jsonl, csv or summary"},
        {{"--diff", "--format=json", "A.HEX", "B.HEX"}, "--format=json goes with --report; --diff takes --format=jsonl, csv or summary"},
        {{"--diff", "--format=text", "A.HEX", "B.HEX"},
         "--format=text goes with --report, --find or --compare; --diff takes --format=jsonl, csv or summary"},
        {{"--diff", "--format=html", "A.HEX", "B.HEX"}, "--format=html goes with --report; --diff takes --format=jsonl, csv or summary"},
        {{"--compare", "--format=html", "A.HEX", "B.HEX"},
         "--format=html goes with --report; --compare takes --format=text, jsonl, csv or xlsx"},
        {{"--report=e", "--format=summary", "A.HEX"},
         "--format=summary goes with --diff; --report takes --format=text, plain, jsonl, json, csv, html or xlsx"},
        {{"--check", "--all", "A.HEX"}, "--all goes with --diff or --compare"},
        {{"--git-diff", "E2PROM.HEX", "a", "b"}, "--git-diff needs the seven arguments git passes to an external diff"},
    };
    for (const Case& c : cases) {
        const CliRun run = Telvaran(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[0];
        EXPECT_EQ(run.err, "telvaran: " + c.error + "\nTry 'telvaran --help'.\n");
    }
}

// A fleet of a standard, a changed standard and an expanded dump, as a technician keeps
// them: --compare shows the real difference and says the expanded ones' own settings in
// one line, --report limits what is compared, and the options stand in any order.
TEST(SettingsFleet, ComparisonsShowTheRealDifferencesOfTheReportsAsked) {
    ScratchFolder scratch;
    const std::string north = SiteDump(scratch, "north");
    const std::string east = SiteDump(scratch, "east", InitialIdAddress, InitialId300);
    std::filesystem::create_directories(scratch / "south");
    const std::string south = scratch.File("south/E2PROM.HEX");
    WriteText(south, ReadFile(Sample("expanded")));
    const int expandedOnly = static_cast<int>(SplitLines(Telvaran({"--diff", "--format=jsonl", north, south}).out).size());
    ASSERT_GT(expandedOnly, 100);

    const CliRun all = Telvaran({"--compare", north, east, south});
    EXPECT_EQ(all.status, 1) << all.err;
    const std::vector<std::string> lines = SplitLines(all.out);
    ASSERT_EQ(lines.size(), 3u) << all.out;
    EXPECT_EQ(lines[0], "Setting             north     east      south");
    EXPECT_EQ(lines[1], "Timers: Initial ID  600 sec.  300 sec.  600 sec.");
    EXPECT_EQ(lines[2], std::to_string(expandedOnly) + " settings only in expanded dumps; --all shows them");
    EXPECT_EQ(SplitLines(Telvaran({"--compare", "--all", north, east, south}).out).back().find("only in"),
              std::string::npos);

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    const Case cases[] = {
        // The timers alone: the difference, and nothing of the expanded memory.
        {{"--compare", "--report=e", north, east, south}, 1, "Setting             north     east      south\n"
                                                              "Timers: Initial ID  600 sec.  300 sec.  600 sec.\n"},
        {{north, east, "--report", "e", south, "--compare"}, 1, "Setting             north     east      south\n"
                                                                 "Timers: Initial ID  600 sec.  300 sec.  600 sec.\n"},
        // Reports that do not differ: nothing, and no difference.
        {{"--compare", "--report=ab", north, east}, 0, ""},
        {{"--diff", "--format=summary", "--report=e", north, south}, 0, ""},
        {{"--report=e", north, south, "--format=summary", "--diff"}, 0, ""},
        {{"--diff", "--format=summary", "--report=e", north, east}, 1, "Timers: Initial ID: 600 sec. -> 300 sec.\n"},
        {{"--diff", "--report=ae", "--format=summary", east, north}, 1, "Timers: Initial ID: 300 sec. -> 600 sec.\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Telvaran(c.arguments);
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        EXPECT_EQ(run.status, c.status) << shown << run.err;
        EXPECT_EQ(run.out, c.out) << shown;
    }

    // The remote base alone: only the expanded memory's settings, still in one line.
    const CliRun remote = Telvaran({"--diff", "--format=summary", "--report=o", north, south});
    EXPECT_EQ(remote.status, 1);
    ASSERT_EQ(SplitLines(remote.out).size(), 1u) << remote.out;
    EXPECT_TRUE(remote.out.ends_with(" settings only in the expanded dump (new); --all lists them\n")) << remote.out;
    const int remoteOnly = std::stoi(remote.out);
    EXPECT_LT(remoteOnly, expandedOnly);
    EXPECT_EQ(static_cast<int>(SplitLines(Telvaran({"--diff", "--format=csv", "--report=o", north, south}).out).size()),
              remoteOnly + 1);  // a row each, after the header row
    // The line form of --diff takes the reports of --report too.
    const CliRun lines0 = Telvaran({"--diff", "--report=e", north, east});
    EXPECT_EQ(lines0.status, 1);
    EXPECT_TRUE(lines0.out.starts_with("=== Timers\n")) << lines0.out;
    EXPECT_TRUE(lines0.out.ends_with(" in 1 report\n")) << lines0.out;
    EXPECT_EQ(Telvaran({"--diff", "--report=a", north, east}).status, 0);
}

}  // namespace
}  // namespace telvaran::testing
