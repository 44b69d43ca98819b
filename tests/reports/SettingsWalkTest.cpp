// Every report's settings beside its plain lines, for both samples: each record's text is
// the span of its page line that the writer recorded as it joined the line's pieces. The
// keys of both samples are held in a golden file, and the fields document is made from
// the same records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/HeadlessRun.h"
#include "output/SettingsDictionary.h"
#include "output/SettingsExport.h"
#include "reports/Reports.h"
#include "support/Files.h"
#include "support/Golden.h"
#include "support/PlainLines.h"
#include "support/ReportRun.h"
#include "tables/Decoders.h"

namespace telvaran::testing {
namespace {

// Where the writer said a record's text stands: the line it made of its pieces and the
// column there; for a list, its parts as the lines show them.
struct RecordedSpan {
    std::string line;
    size_t column = 0;
    size_t length = 0;
    std::vector<std::string> parts;  // a list's
};

struct ReportRecords {
    const ReportEntry* entry;
    std::string answers;  // the questions' answers other than the defaults, for messages
    bool expanded = false;
    std::vector<SettingRecord> records;
    std::vector<RecordedSpan> spans;  // one a record
    std::vector<std::string> lines;   // plain, as written (code page 437)
};

// The recorder's records, and where the writer put each on its line.
class SpanRecorder : public SettingsSink {
public:
    explicit SpanRecorder(SettingsRecorder& recorder) : recorder_(recorder) {}
    void Add(const SettingPlace& place, const Setting& setting) override {
        recorder_.Add(place, setting);
        RecordedSpan span{std::string(place.line), place.column, setting.text.size(), {}};
        if (setting.value.type == SettingType::NumberList) span.parts = std::move(parts_), parts_.clear();
        spans.push_back(std::move(span));
    }
    void AddPart(const SettingPlace&, const Setting&, std::string_view part) override {
        parts_.emplace_back(TrimmedView(part));
    }
    std::vector<RecordedSpan> spans;

private:
    SettingsRecorder& recorder_;
    std::vector<std::string> parts_;
};

// One report of a sample in plain form with a recorder as the writer's sink.
ReportRecords RecordReport(const std::string& sample, const ReportEntry& entry, ReportAnswers answers = {}) {
    ReportRun run(sample, answers);
    SettingsRecorder recorder(run.image);
    SpanRecorder spans(recorder);
    recorder.BeginReport(entry.slug, entry.letter, entry.TitleFor(run.image.Expanded()));
    run.writer.SetSettingsSink(&spans);
    ReportRecords result{&entry, {}, run.image.Expanded(), {}, {}, run.RunPlain(entry.run)};
    run.writer.SetSettingsSink(nullptr);
    result.records = recorder.Records();
    result.spans = std::move(spans.spans);
    if (answers.tollList) result.answers = std::string("toll ") + answers.tollList;
    if (answers.remoteBaseType) result.answers = "remote base type " + std::to_string(answers.remoteBaseType);
    return result;
}

// Every report of a sample with the command line's default answers, and the answers that
// show what the defaults leave out (the permitted toll lists, the BCD remote base).
std::vector<ReportRecords> EveryReport(const std::string& sample) {
    std::vector<ReportRecords> reports;
    for (const ReportEntry& entry : ReportCatalog) {
        reports.push_back(RecordReport(sample, entry));
        if (entry.run == TollRestrictionReport) reports.push_back(RecordReport(sample, entry, {-1, 'L', 0}));
        if (entry.run == RemoteBaseReport && sample == "expanded")
            reports.push_back(RecordReport(sample, entry, {-1, 0, 1}));
    }
    return reports;
}

// Where one report's records are not what the writer put on its lines, as messages;
// empty: none. Each record's text is the span of its line the writer recorded (a list's:
// its parts), and each such line is a line of the page, in page order, after the
// writer's indent.
std::vector<std::string> SpanFailures(const ReportRecords& report) {
    std::vector<std::string> failures;
    size_t pageLine = 0;
    const std::string* lastLine = nullptr;
    for (size_t at = 0; at < report.records.size(); ++at) {
        const SettingRecord& record = report.records[at];
        const RecordedSpan& span = report.spans[at];
        const std::string where = "record " + record.key + " [" + record.section + "] \"" + record.text + "\"";
        if (record.type == SettingType::NumberList) {
            std::string parts;
            for (const std::string& part : span.parts) parts += (parts.empty() ? "" : " ") + part;
            if (record.text != Utf8FromCp437(parts)) failures.push_back(where + " is not its parts \"" + parts + "\"");
            continue;
        }
        if (span.column + span.length > span.line.size()) {
            failures.push_back(where + " has no span on its line");
            continue;
        }
        const std::string_view shown = TrimmedView(std::string_view(span.line).substr(span.column, span.length));
        if (record.text != Utf8FromCp437(shown)) failures.push_back(where + " is not its span \"" + std::string(shown) + "\"");
        // The settings of one line share it; a new line is the next of the page's.
        if (lastLine != nullptr && *lastLine == span.line && at > 0 && report.spans[at - 1].column < span.column) continue;
        lastLine = &span.line;
        const auto isThatLine = [&span](const std::string& line) {
            return line.size() >= span.line.size() && line.ends_with(span.line) &&
                   line.find_first_not_of(' ') >= line.size() - span.line.size();
        };
        while (pageLine < report.lines.size() && !isThatLine(report.lines[pageLine])) ++pageLine;
        if (pageLine == report.lines.size()) {
            failures.push_back(where + ": its line \"" + span.line + "\" is not on the page after the one before");
            pageLine = 0;
        }
    }
    return failures;
}

TEST(SettingSpans, EachRecordsTextIsTheSpanTheWriterRecordedOnItsPageLine) {
    for (const char* sample : {"standard", "expanded"}) {
        for (const ReportRecords& report : EveryReport(sample)) {
            SCOPED_TRACE(std::string(sample) + " report " + report.entry->letter + " " + report.answers);
            ASSERT_EQ(report.spans.size(), report.records.size());
            for (const std::string& failure : SpanFailures(report)) ADD_FAILURE() << failure;
        }
    }
}

// The check finds what it is for: a record whose text is not its span, a list whose
// parts are not its text, and a line the page does not have.
TEST(SettingSpans, FindsATextOffItsSpanAndALineOffThePage) {
    const ReportRecords timers = RecordReport("standard", *FindReport('e'));
    ASSERT_TRUE(SpanFailures(timers).empty());
    ReportRecords wrongText = timers;
    wrongText.records[3].text = "601 sec.";
    EXPECT_EQ(SpanFailures(wrongText).size(), 1u);
    ReportRecords offPage = timers;
    offPage.spans[5].line += " ";
    EXPECT_EQ(SpanFailures(offPage).size(), 1u);
    ReportRecords codes = RecordReport("standard", *FindReport('k'));
    ASSERT_EQ(codes.records.size(), 1u);
    ASSERT_TRUE(SpanFailures(codes).empty());
    codes.spans[0].parts.pop_back();
    EXPECT_EQ(SpanFailures(codes).size(), 1u);
}

// The one table of the reports: letters a to o in menu order, slugs the schema names,
// one menu place each, and titles as the reports' pages head them.
TEST(ReportCatalogTable, LettersSlugsPlacesAndTitlesAgreeWithTheReportsAndTheSchema) {
    const nlohmann::json schema = nlohmann::json::parse(ReadFile(SourcePath("doc/settings.schema.json")));
    const nlohmann::json& slugs = schema["$defs"]["setting"]["properties"]["report"]["enum"];
    ASSERT_EQ(slugs.size(), ReportCatalog.size());
    std::set<std::pair<int, int>> places{{PrintAllPlace.row, PrintAllPlace.column}};
    for (size_t index = 0; index < ReportCatalog.size(); ++index) {
        const ReportEntry& entry = ReportCatalog[index];
        SCOPED_TRACE(entry.letter);
        EXPECT_EQ(entry.letter, static_cast<char>('a' + index));
        EXPECT_EQ(slugs[index], entry.slug);
        EXPECT_TRUE(places.insert({entry.place.row, entry.place.column}).second) << "two choices at one place";
        EXPECT_EQ(FindReport(entry.letter), &entry);
        for (const char* sample : {"standard", "expanded"}) {
            ReportRun run(sample);
            (void)run.RunPlain(entry.run);
            ASSERT_FALSE(run.writer.TitleStarts().empty());
            // The courtesy tones, the macro sets and the toll lists title their pages by
            // the entry or list they show.
            const bool entriesTitled =
                entry.run == CourtesyTonesReport || entry.run == MacroSetReport || entry.run == TollRestrictionReport;
            if (!entriesTitled) {
                EXPECT_EQ(run.writer.TitleStarts().front().title, entry.TitleFor(run.image.Expanded())) << sample;
            }
        }
    }
    EXPECT_TRUE(IsReportChoice(PrintAllLetter));
    EXPECT_FALSE(IsReportChoice('q'));
    EXPECT_EQ(SelectedReports("ep").size(), 16u);
}

// "report | section | index | key", one line a record.
std::string KeysText(const std::vector<ReportRecords>& reports) {
    std::string text;
    for (const ReportRecords& report : reports) {
        text += "=== " + std::string(1, report.entry->letter) + " " + report.entry->slug +
                (report.answers.empty() ? "" : " (" + report.answers + ")") + "\n";
        for (const SettingRecord& record : report.records)
            text += record.report + " | " + record.section + " | " +
                    (record.index ? std::to_string(*record.index) : "") + " | " + record.key + "\n";
    }
    return text;
}

TEST(SettingsKeysGolden, KeysOfBothSamplesPerReport) {
    for (const char* sample : {"standard", "expanded"}) {
        SCOPED_TRACE(sample);
        ExpectGolden(std::string("settings/keys-") + sample + ".txt", KeysText(EveryReport(sample)));
    }
}

std::string TypeWord(SettingType type) {
    switch (type) {
        case SettingType::Number: return "number";
        case SettingType::Text: return "text";
        case SettingType::Flag: return "flag";
        case SettingType::NumberList: return "list";
        case SettingType::Null: break;
    }
    return "null";
}

std::string Escaped(std::string text) {
    for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\|");
    return text;
}

const char* const FieldsIntroduction =
    "# Exported settings: every report's keys\n"
    "\n"
    "Made from the keys every report declares (each report's `...Fields` routine, from\n"
    "the tables its page is made of) by `tests/reports/SettingsWalkTest.cpp`\n"
    "(`scripts/update-golden` remakes it; a test fails when it no longer matches the\n"
    "program, another when a record is not what its key declares). Every record has the\n"
    "fields report, section, index, key, label, value, unit, text, address, bytes, raw\n"
    "and secret; `telvaran --schema` gives their JSON Schema (`schema_version` 2), which\n"
    "checks each record's value against its key as declared here.\n"
    "\n"
    "- `key` is the label made a stable word: lower case, every run of other characters\n"
    "  one `_`, none at either end. It is unique within (report, section, index): where\n"
    "  two labels of one section and index would give one key, the second gets `_2`, the\n"
    "  third `_3`, and so on, in page order (marked \"numbered\" below). A value without a\n"
    "  label of its own has the key `value`.\n"
    "- `value` is a number (as the page rounds it), a text (codes and digits keep their\n"
    "  leading zeros), a flag (true/false), a list of whole numbers in ascending order\n"
    "  (a table of listed prefixes or codes: one record for the table; in CSV one cell,\n"
    "  the numbers separated by blanks), or null where the page says the setting is off,\n"
    "  not programmed, erased or invalid. A key holds one type, or that type and null.\n"
    "  `text` is always the page's own words (a list's: its numbers, blank-separated).\n"
    "- `address` is the memory address of the first byte (row and offset of the byte\n"
    "  viewer: (row - 1) x 16 + (offset - 1)), `bytes` how many bytes hold the value and\n"
    "  `raw` those bytes in memory order as upper-case hex.\n"
    "- A value made of bytes that lie apart (a TM-274 memory's frequency: its band byte\n"
    "  and the digits of its remote base memory) names every place in `places`, after\n"
    "  `raw`: an array of `{\"address\", \"bytes\", \"raw\"}`, the first the one that\n"
    "  `address`, `bytes` and `raw` give. A record of one place has no `places`. CSV and\n"
    "  the workbook hold the first place only.\n"
    "- `secret` marks what gives control of the repeater or names a person's phone:\n"
    "  command prefixes, access, unlock and user access codes, autopatch codes, autodial\n"
    "  and pager numbers. Leave those out of what you publish (jq: `select(.secret|not)`).\n"
    "\n"
    "The forms: JSON Lines and JSON hold the fields by name; CSV and the workbook's\n"
    "Settings sheet (`--format=xlsx`) hold them as columns in the order above, where the\n"
    "workbook types each cell: `index` and `bytes` numbers, `value` a number, a text or\n"
    "TRUE/FALSE (empty for null), `secret` TRUE/FALSE, and every other field text, so\n"
    "that a spreadsheet keeps an address `00E0`, raw bytes `9E06` and leading zeros as\n"
    "they are. Under `--redact` a last column `withheld` says which rows have their\n"
    "value, text and raw withheld (null, or empty cells). `--compare --format=csv` has\n"
    "per dump its `text` and its `value` (`NAME`, `NAME_value`); its workbook's Sites\n"
    "sheet the typed value alone, or the page's words where the value is null.\n"
    "\n"
    "The JSON header (the first line of JSON Lines, the top of the document) names the\n"
    "dump and its size and says whether the download looks `incomplete`; a download whose\n"
    "records break the address order also has `out_of_order`: the line of the first\n"
    "record that does, the `address` it carries and the one `expected` there. Its\n"
    "setting and every later one are most likely shifted. The HTML page's header says\n"
    "the same.\n"
    "\n"
    "In CSV a field that a spreadsheet would evaluate (it begins with `=`, `+`, `-`, `@`,\n"
    "a tab or CR and is no number, as `-3 dB`) is written as text: quoted, with a `'`\n"
    "before it; so is a field that begins with `'`. A program reading the CSV takes one\n"
    "`'` off every field that begins with one.\n"
    "\n"
    "## What `--redact` withholds, and what it leaves\n"
    "\n"
    "With `--redact` every form (pages, `--plain`, JSON Lines, JSON, CSV, the HTML page,\n"
    "`--find`, `--diff`, `--compare` and git's diff) is the same for two dumps that differ\n"
    "only in their secrets: nothing it shows depends on a secret's digits or on which user\n"
    "access codes are enabled.\n"
    "\n"
    "- A secret record has a null `value`, `text` and `raw` and `\"withheld\": true`; every\n"
    "  record of the run has `withheld` (CSV: a `withheld` column and a `count` column).\n"
    "  On pages and `--plain` lines its text is \"*\" as wide as the widest value its field\n"
    "  holds.\n"
    "- The user access codes are counted, not listed: one record `user_access_codes`\n"
    "  (address 0F9C, 100 bytes, the whole table, no index) with `\"count\"` the number of\n"
    "  codes enabled; `--find` and the HTML page say \"11 codes, withheld\".\n"
    "- A record that shares bytes with a secret (a call sign with its IUAC, a prefix's\n"
    "  attributes with the prefix's block) has each such byte as `**` in its `raw`; the\n"
    "  other bytes stay. The bytes masked are those of every secret of every report of\n"
    "  the image (the remote base of both types), whichever reports a run names.\n"
    "- A message whose last code takes the byte after its place, where that is another\n"
    "  call sign's access code, speaks the code: it is secret too.\n"
    "- What stays: that a secret exists (a record, present or absent, in the same place),\n"
    "  its label, address and byte count, which are those of its field, and the count of\n"
    "  the codes. `--diff`, `--compare` and git's diff compare what is shown, so a secret\n"
    "  whose digits changed is no change; one there in one dump only is added or removed\n"
    "  (\"(withheld)\"), and a new count of codes is a change. Their JSON Lines sides\n"
    "  carry `withheld` (and `count`) as the export does; their CSV has a `withheld`\n"
    "  column (and `--diff`'s `old_count` and `new_count`), so a withheld cell is told\n"
    "  from an empty one.\n"
    "\n"
    "## Keys renamed in schema version 2\n"
    "\n"
    "- `access_codes`: `user_access_code` -> `user_access_codes`, one record of all the\n"
    "  enabled codes (a list) in place of one a code.\n"
    "- `toll_restriction`: `telephone_prefix` -> `telephone_prefixes`, one record of a\n"
    "  table (a list) in place of one a prefix.\n"
    "- `remote_base`: a BCD memory's `ctcss` (a PL code's number) -> `ctcss_pl_code`;\n"
    "  `ctcss` is a TM-274 memory's tone in Hz.\n"
    "\n"
    "Labels that named two settings of one place name each now (Morse `Tone` and\n"
    "`Level`, a macro set's `Link 3 offset direction`, a prefix's `... attributes`);\n"
    "their keys stay.\n"
    "\n"
    "Per report, each key once, as the report declares it (a key repeats under every\n"
    "section and index that has it): its label, the type of its value (\"or null\" where\n"
    "the page can say the setting is off, not programmed, erased or invalid), its unit,\n"
    "the words a choice can take, and whether it is secret (a message is where it speaks\n"
    "an access code).\n";

std::string FieldsDocument() {
    std::string text = FieldsIntroduction;
    for (const ReportEntry& entry : ReportCatalog) {
        text += "\n## " + std::string(1, entry.letter) + " `" + entry.slug + "`: " + entry.title + "\n\n";
        FieldDictionary fields;
        entry.fields(fields);
        text += "| key | label | value | unit | words | secret |\n| --- | --- | --- | --- | --- | --- |\n";
        for (const FieldDeclaration& field : fields.Fields()) {
            std::string words;
            for (const std::string& word : field.words) words += (words.empty() ? "" : ", ") + ("`" + word + "`");
            text += "| `" + field.key + "` | " + Escaped(field.label) + " | " + TypeWord(field.type) +
                    (field.nullable ? " or null" : "") + " | " + field.unit + " | " + Escaped(words) + " | " +
                    (field.secret ? "secret" : "") + " |\n";
        }
    }
    return text;
}

TEST(SettingsFieldsGolden, TheFieldsDocumentIsTheModels) { ExpectMadeFile("doc/settings-fields.md", FieldsDocument()); }

// The schema's report slugs, in menu order, as the catalogue has them: its list written
// as it stands in the file, wrapped at 100 columns under its first slug.
// Empty when the schema has no list of reports where it is looked for.
std::string SchemaWithCatalogueSlugs(const std::string& schema) {
    const std::string opening = "\"report\": {\n          \"enum\": [";
    const size_t start = schema.find(opening);
    if (start == std::string::npos) return {};
    const size_t listStart = start + opening.size();
    const size_t listEnd = schema.find(']', listStart);
    const size_t lineStart = schema.rfind('\n', listStart) + 1;
    const std::string continuation = "\n" + std::string(listStart - lineStart, ' ');
    std::string list;
    size_t column = listStart - lineStart;
    for (size_t index = 0; index < ReportCatalog.size(); ++index) {
        const std::string item = std::string("\"") + ReportCatalog[index].slug + "\"" +
                                 (index + 1 < ReportCatalog.size() ? "," : "");
        if (index > 0 && column + 1 + item.size() > 100) {
            list += continuation;
            column = continuation.size() - 1;
        } else if (index > 0) {
            list += ' ';
            ++column;
        }
        list += item;
        column += item.size();
    }
    return schema.substr(0, listStart) + list + schema.substr(listEnd);
}

// A declared key's value as the schema checks it; a secret's may be withheld (null).
nlohmann::json ValueSchema(const FieldDeclaration& field) {
    const bool nullable = field.nullable || field.secret;
    if (field.type == SettingType::Text && !field.words.empty()) {
        nlohmann::json words = field.words;
        if (nullable) words.push_back(nullptr);
        return {{"enum", words}};
    }
    using Json = nlohmann::json;
    if (field.type == SettingType::NumberList) {
        Json list = Json::object({{"type", "array"}, {"items", Json::object({{"type", "integer"}})}});
        return nullable ? Json::object({{"oneOf", Json::array({list, Json::object({{"type", "null"}})})}}) : list;
    }
    const std::string type = field.type == SettingType::Number ? "number" : field.type == SettingType::Flag ? "boolean"
                                                                                                         : "string";
    return nullable ? Json::object({{"type", Json::array({type, "null"})}}) : Json::object({{"type", type}});
}

// The schema's check of each record against its key, made from the declarations: per
// report its keys, and for the keys of each kind of value that kind. It stands as the
// last of the schema's definitions, one line a report.
std::string SchemaWithDeclaredKeys(const std::string& schema) {
    const std::string opening = ",\n    \"keyedValue\": {";
    const size_t start = schema.find(opening);
    std::string made = start == std::string::npos ? schema.substr(0, schema.rfind("\n  }\n}")) : schema.substr(0, start);
    made += opening + "\n      \"description\": \"Each report's keys, and each key's value as the report declares it "
                      "(doc/settings-fields.md).\",\n      \"allOf\": [";
    for (size_t index = 0; index < ReportCatalog.size(); ++index) {
        const ReportEntry& entry = ReportCatalog[index];
        FieldDictionary fields;
        entry.fields(fields);
        nlohmann::json keys = nlohmann::json::array();
        std::vector<std::pair<nlohmann::json, nlohmann::json>> kinds;  // value schema, its keys
        for (const FieldDeclaration& field : fields.Fields()) {
            keys.push_back(field.key);
            const nlohmann::json value = ValueSchema(field);
            auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& known) { return known.first == value; });
            if (kind == kinds.end()) kind = kinds.insert(kinds.end(), std::pair(value, nlohmann::json::array()));
            kind->second.push_back(field.key);
        }
        nlohmann::json checks = nlohmann::json::array();
        using Json = nlohmann::json;
        const auto property = [](const char* name, Json schema) {
            return Json::object({{"properties", Json::object({{name, std::move(schema)}})}});
        };
        // Keys as one pattern each list: a validator matches it at once, where it would
        // compare a key with every word of a list.
        const auto oneOf = [](const Json& named) {
            std::string pattern = "^(?:";
            for (size_t at = 0; at < named.size(); ++at) pattern += (at == 0 ? "" : "|") + named[at].get<std::string>();
            return Json::object({{"pattern", pattern + ")$"}});
        };
        for (const auto& [value, named] : kinds)
            checks.push_back(Json::object({{"if", property("key", oneOf(named))}, {"then", property("value", value)}}));
        Json then = property("key", oneOf(keys));
        then["allOf"] = checks;
        const Json report = Json::object({{"if", property("report", Json::object({{"const", entry.slug}}))},
                                          {"then", then}});
        made += std::string(index == 0 ? "" : ",") + "\n        " + report.dump();
    }
    return made + "\n      ]\n    }\n  }\n}\n";
}

TEST(SettingsSchemaGolden, TheSchemasReportSlugsAndKeysAreTheCataloguesAndDeclarations) {
    const std::string schema = SchemaWithCatalogueSlugs(ReadFile(SourcePath("doc/settings.schema.json")));
    // Never written over by an update when the list is not where it is looked for.
    ASSERT_FALSE(schema.empty()) << "doc/settings.schema.json has no report enum in its usual place";
    ExpectMadeFile("doc/settings.schema.json", SchemaWithDeclaredKeys(schema));
}

}  // namespace
}  // namespace telvaran::testing
