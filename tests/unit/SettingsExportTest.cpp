// The exporter's records and forms on settings handed over by hand: stored bytes read at
// the setting's place, repeated keys numbered, texts made UTF-8, numbers typed, CSV
// quoting, and the --find match.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "output/SettingsExport.h"
#include "support/ImageBytes.h"

namespace telvaran {
namespace {

using Json = nlohmann::ordered_json;

struct RecorderFixture : ::testing::Test {
    ConfigImage image;
    SettingsRecorder recorder{image};
    void SetUp() override { recorder.BeginReport("timers", 'e', "Timers"); }
};

TEST_F(RecorderFixture, RawIsTheStoredBytesInMemoryOrderAtTheSettingsAddress) {
    testing::SetBytes(image, 0x034D, {0x60, 0x54});
    testing::SetBytes(image, 0x1FFF, {0xAB});
    recorder.Add({}, {.label = "Initial ID.....", .text = " 600 sec.", .value = SettingValue::Number(600),
                      .unit = "s", .address = 0x034D, .bytes = 2});
    // The last byte of the memory: nothing is read past it.
    recorder.Add({}, {.label = "Last", .text = "x", .address = 0x1FFF, .bytes = 3});
    const std::vector<SettingRecord>& records = recorder.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].raw, "6054");
    EXPECT_EQ(records[0].label, "Initial ID");
    EXPECT_EQ(records[0].text, "600 sec.");
    EXPECT_EQ(records[0].key, "initial_id");
    EXPECT_EQ(records[1].raw, "AB");
    EXPECT_EQ(JsonSettingLine(records[0]),
              "{\"type\":\"setting\",\"report\":\"timers\",\"section\":null,\"index\":null,\"key\":\"initial_id\","
              "\"label\":\"Initial ID\",\"value\":600,\"unit\":\"s\",\"text\":\"600 sec.\",\"address\":\"034D\","
              "\"bytes\":2,\"raw\":\"6054\",\"secret\":false}\n");
}

TEST_F(RecorderFixture, ARepeatedKeyIsNumberedWithinItsSectionAndIndexOnly) {
    const Setting delay{.label = "Delay", .text = "50 msec."};
    recorder.Add({"Courtesy Tone 1", 1}, delay);
    recorder.Add({"Courtesy Tone 1", 1}, delay);
    recorder.Add({"Courtesy Tone 1", 1}, delay);
    recorder.Add({"Courtesy Tone 2", 2}, delay);  // another section: its own first
    recorder.Add({"Courtesy Tone 1", 7}, delay);  // another index: its own first
    recorder.Add({"Courtesy Tone 1", 1}, {.label = "", .text = "1"});  // no label: still a key
    recorder.BeginReport("courtesy_tones", 'f', "Courtesy Tone Parameters");
    recorder.Add({"Courtesy Tone 1", 1}, delay);  // another report starts afresh
    std::vector<std::string> keys;
    for (const SettingRecord& record : recorder.Records()) keys.push_back(record.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"delay", "delay_2", "delay_3", "delay", "delay", "value", "delay"}));
    EXPECT_FALSE(recorder.Records()[0].keyNumbered);
    EXPECT_TRUE(recorder.Records()[1].keyNumbered);
    ASSERT_EQ(recorder.Reports().size(), 2u);
    EXPECT_EQ(recorder.Reports()[0].recordCount, 6u);
    EXPECT_EQ(recorder.Reports()[1].firstRecord, 6u);
}

// Redacted, a setting that shares bytes with a secret shows those bytes as "**" and the
// rest as they are; a secret shows none; without the secret bytes nothing is masked.
TEST_F(RecorderFixture, RedactedRawMasksTheBytesOfSecretsOnly) {
    testing::SetBytes(image, 0x05FE, {0x05, 0x37, 0x37, 0x09});
    SecretBytes secretBytes;
    secretBytes.Mark({.address = 0x05FE, .bytes = 1, .secret = true});
    // A secret read from two places marks both.
    secretBytes.Mark({.address = 0x0610, .bytes = 1, .alsoAt = {0x0620, 2}, .secret = true});
    secretBytes.Mark({.address = 0x0700, .bytes = 1});  // not secret: marks nothing
    EXPECT_TRUE(secretBytes.Holds(0x0610));
    EXPECT_FALSE(secretBytes.Holds(0x0611));
    EXPECT_TRUE(secretBytes.Holds(0x0621));
    EXPECT_FALSE(secretBytes.Holds(0x0622));
    EXPECT_FALSE(secretBytes.Holds(0x0700));
    EXPECT_FALSE(secretBytes.Holds(-1));
    EXPECT_FALSE(secretBytes.Holds(ConfigImage::MaxRows * 16));

    const Setting callSign{.label = "Call sign 00", .text = "X X 9", .address = 0x05FE, .bytes = 4};
    const Setting code{.label = "IUAC", .text = "500", .address = 0x05FE, .bytes = 1, .secret = true, .width = 17};
    recorder.SetRedaction(true, &secretBytes);
    recorder.Add({}, callSign);
    recorder.Add({}, code);
    recorder.SetRedaction(true);
    recorder.Add({}, callSign);
    recorder.SetRedaction(false, &secretBytes);
    recorder.Add({}, callSign);
    const std::vector<SettingRecord>& records = recorder.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].raw, "**373709");
    EXPECT_EQ(records[0].text, "X X 9");
    EXPECT_FALSE(records[0].withheld);
    EXPECT_TRUE(records[1].withheld);
    EXPECT_EQ(records[1].raw, "");
    EXPECT_EQ(Json::parse(JsonSettingLine(records[1]))["raw"], nullptr);
    EXPECT_EQ(records[2].raw, "05373709");
    EXPECT_EQ(records[3].raw, "05373709");
    EXPECT_EQ(CsvRow(records[0], ','), "timers,,,call_sign_00,Call sign 00,,,X X 9,05FE,4,**373709,false,false,\r\n");
}

// A list of numbers is one record whose value is their array (CSV: the numbers in one
// cell); a secret list withheld shows its count in their place, and no count otherwise.
TEST_F(RecorderFixture, AListIsOneRecordAndAWithheldListShowsItsCount) {
    const Setting codes{.label = "User Access Codes", .text = "212 250", .value = SettingValue::NumberList("212 250"),
                        .address = 0x0F9C, .bytes = 100, .secret = true, .key = "user_access_codes", .count = 2};
    recorder.Add({}, codes);
    recorder.SetRedaction(true);
    recorder.BeginReport("access_codes", 'k', "Individual User Access Codes");
    recorder.Add({}, codes);
    const std::vector<SettingRecord>& records = recorder.Records();
    ASSERT_EQ(records.size(), 2u);
    const Json listed = Json::parse(JsonSettingLine(records[0]));
    EXPECT_EQ(listed["value"], Json::parse("[212, 250]"));
    EXPECT_FALSE(listed.contains("count"));
    EXPECT_EQ(CsvRow(records[0], ',').substr(0, 56), "timers,,,user_access_codes,User Access Codes,212 250,,21");
    const Json first = Json::parse(JsonSettingLine(records[1]));
    EXPECT_EQ(first, Json::parse(R"({"type":"setting","report":"access_codes","section":null,"index":null,
        "key":"user_access_codes","label":"User Access Codes","value":null,"unit":null,"text":null,"address":"0F9C",
        "bytes":100,"raw":null,"secret":true,"withheld":true,"count":2})"));
    EXPECT_EQ(FoundSettingLine(recorder.Reports()[1], records[1]),
              "k Individual User Access Codes: User Access Codes = 2 codes, withheld\n");
    EXPECT_EQ(CsvRow(records[1], ','),
              "access_codes,,,user_access_codes,User Access Codes,,,,0F9C,100,,true,true,2\r\n");
}

// A value read from two places names both, each with its stored bytes.
TEST_F(RecorderFixture, AValueOfTwoPlacesNamesBoth) {
    testing::SetBytes(image, 0x1D40, {0x02});
    testing::SetBytes(image, 0x07C8, {0x20, 0x46});
    recorder.Add({}, {.label = "Freq", .text = "146.520 MHz.", .value = SettingValue::Number(146.52), .unit = "MHz",
                      .address = 0x1D40, .alsoAt = {0x07C8, 2}});
    const Json record = Json::parse(JsonSettingLine(recorder.Records()[0]));
    EXPECT_EQ(record["raw"], "02");
    EXPECT_EQ(record["places"], Json::parse(R"([{"address":"1D40","bytes":1,"raw":"02"},
        {"address":"07C8","bytes":2,"raw":"2046"}])"));
    recorder.Add({}, {.label = "Mode", .text = "A", .address = 0x0A00});
    EXPECT_FALSE(Json::parse(JsonSettingLine(recorder.Records()[1])).contains("places"));
}

TEST(SettingsText, CodePage437BecomesUtf8AndAsciiStaysAsItIs) {
    EXPECT_EQ(Utf8FromCp437("AB c1"), "AB c1");
    EXPECT_EQ(Utf8FromCp437("\x81\xB0\xE1"), "\u00FC\u2591\u00DF");
    EXPECT_EQ(Utf8FromCp437(std::string("\x00\x7F", 2)), " \u2302");
    // Whatever the bytes, the JSON is written (no exception for invalid UTF-8).
    SettingRecord record;
    record.text = Utf8FromCp437("\xFF\xFE\x80");
    EXPECT_NO_THROW({ const Json parsed = Json::parse(JsonSettingLine(record)); });
}

// A dump's file name need not be UTF-8: its broken bytes become U+FFFD, its control
// characters are escaped, and the header stays valid JSON that keeps the rest.
TEST(SettingsJson, AFileNameOfAnyBytesGivesAValidHeader) {
    const struct {
        std::string name;
        std::string read;
    } cases[] = {
        {"E2PROM.HEX", "E2PROM.HEX"},
        {"caf\xC3\xA9/E2PROM.HEX", "caf\xC3\xA9/E2PROM.HEX"},
        {"\xFF\xFEx\x80.HEX", "\xEF\xBF\xBD\xEF\xBF\xBDx\xEF\xBF\xBD.HEX"},
        {"cut\xE2\x82", "cut\xEF\xBF\xBD"},
        // A UTF-16 surrogate is no character: each of its bytes is replaced; the last
        // character before the surrogates stays.
        {"x\xED\xA0\x80y", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"},
        {"\xED\x9F\xBF\xED\xBF\xBF", "\xED\x9F\xBF\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Over-long forms and what lies past U+10FFFF, likewise.
        {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x93\xA1", "\xF0\x9F\x93\xA1"},
        {"tab\there\x01\"q\"\\", "tab\there\x01\"q\"\\"},
    };
    for (const auto& c : cases) {
        ExportHeader header;
        header.dump = c.name;
        const std::string line = JsonHeaderLine(header);
        Json json;
        ASSERT_NO_THROW(json = Json::parse(line)) << line;
        EXPECT_EQ(json["dump"], c.read) << line;
        EXPECT_EQ(WellFormedUtf8(c.name), c.read);
    }
}

// Texts are scanned for bytes to escape several bytes at a time: a quote, a backslash or
// a control character at any place of a text of any length up to past two words is
// escaped, and the bytes around it kept; DEL and a blank need no escape.
TEST(SettingsJson, EveryByteThatNeedsAnEscapeIsFoundWhereverItStands) {
    for (const char special : {'"', '\\', '\x01', '\x1F', '\n', '\x7F', ' '}) {
        for (size_t length = 1; length <= 20; ++length) {
            for (size_t place = 0; place < length; ++place) {
                SettingRecord record;
                record.label.assign(length, 'm');
                record.label[place] = special;
                const std::string line = JsonSettingLine(record);
                Json json;
                ASSERT_NO_THROW(json = Json::parse(line)) << line;
                EXPECT_EQ(json["label"], record.label) << line;
            }
        }
    }
    EXPECT_EQ(Json::parse(JsonSettingLine(SettingRecord{}))["label"], "");
}

TEST(SettingsJson, NumbersAreTypedAsThePageRoundsThem) {
    struct Case {
        SettingType type;
        double number;
        const char* valueText;
        bool flag;
        const char* json;
        const char* csv;
    };
    const Case cases[] = {
        {SettingType::Number, 600, "", false, "600", "600"},
        {SettingType::Number, 0.5, "", false, "0.5", "0.5"},
        {SettingType::Number, 2.777778E-02, "", false, "0.02777778", "0.02777778"},
        {SettingType::Number, -3, "", false, "-3", "-3"},
        {SettingType::Number, 1E+07, "", false, "10000000", "10000000"},
        {SettingType::Text, 0, "0042", false, "\"0042\"", "0042"},
        {SettingType::Flag, 0, "", true, "true", "true"},
        {SettingType::Null, 0, "", false, "null", ""},
    };
    for (const Case& c : cases) {
        SettingRecord record;
        record.type = c.type;
        record.number = c.number;
        record.valueText = c.valueText;
        record.flag = c.flag;
        EXPECT_EQ(Json::parse(JsonSettingLine(record))["value"].dump(), c.json) << c.json;
        EXPECT_EQ(ValueFieldText(record), c.csv) << c.json;
    }
}

TEST(SettingsCsv, FieldsAreQuotedWhereTheyHoldTheSeparatorAQuoteOrALineEndOrWouldBeAFormula) {
    struct Case {
        const char* field;
        char separator;
        const char* written;
    };
    const Case cases[] = {
        {"plain", ',', "plain"},
        {"a,b", ',', "\"a,b\""},
        {"a,b", ';', "a,b"},
        {"a;b", ';', "\"a;b\""},
        {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
        {"\"", ',', "\"\"\"\""},
        {"two\r\nlines", ',', "\"two\r\nlines\""},
        {"one\nline", ';', "\"one\nline\""},
        {"lone\rreturn", ',', "\"lone\rreturn\""},
        {"", ',', ""},
        // What a spreadsheet would evaluate is marked as text and quoted; numbers stay.
        {"=HYPERLINK(\"x\")", ',', "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+ SOUTH LINK", ',', "\"'+ SOUTH LINK\""},
        {"-3 dB", ',', "\"'-3 dB\""},
        {"@SUM(A1)", ';', "\"'@SUM(A1)\""},
        {"\tTAB", ',', "\"'\tTAB\""},
        {"\rCR", ',', "\"'\rCR\""},
        {"-", ',', "\"'-\""},
        {"-3", ',', "-3"},
        {"-0.5", ',', "-0.5"},
        {"-1.5e-07", ',', "-1.5e-07"},
        {"-3.", ',', "\"'-3.\""},
        {"'quoted", ',', "\"''quoted\""},  // one mark off every marked field gives it back
        {"a=b", ',', "a=b"},
        {"-3", '-', "\"-3\""},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvField(c.field, c.separator), c.written) << c.field;
    EXPECT_EQ(CsvLine({"old_value", "-x", "7"}, '_'), "\"old_value\"_\"'-x\"_7\r\n");

    SettingRecord record;
    record.report = "messages";
    record.section = "Message 3";
    record.index = 3;
    record.key = "text";
    record.label = "Text";
    record.type = SettingType::Text;
    record.valueText = record.text = "SAY \"HI\", YOU";
    record.bytes = 0;
    EXPECT_EQ(CsvHeaderRow(';'), "report;section;index;key;label;value;unit;text;address;bytes;raw;secret\r\n");
    EXPECT_EQ(CsvRow(record, ','),
              "messages,Message 3,3,text,Text,\"SAY \"\"HI\"\", YOU\",,\"SAY \"\"HI\"\", YOU\",0000,0,,false\r\n");
}

TEST(SettingsFind, EveryWordInTheLabelOrSectionInAnyCase) {
    SettingRecord record;
    record.label = "Repeater Timeout LONG";
    record.section = "Port 2";
    record.text = "180 sec.";
    struct Case {
        const char* words;
        bool matches;
    };
    const Case cases[] = {
        {"timeout", true}, {"TIMEOUT long", true}, {"  long   timeout ", true}, {"port timeout", true},
        {"timeout short", false}, {"nosuchword", false}, {"", false}, {"   ", false}, {"180", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingMatches(record, c.words), c.matches) << c.words;
    ExportedReport timers{"timers", 'e', "Timers", 0, 1};
    EXPECT_EQ(FoundSettingLine(timers, record), "e Timers: Port 2: Repeater Timeout LONG = 180 sec.\n");
    record.section.clear();
    EXPECT_EQ(FoundSettingLine(timers, record), "e Timers: Repeater Timeout LONG = 180 sec.\n");
    // The entry's number, unless the section ends with it or the label names it.
    record.index = 3;
    EXPECT_EQ(FoundSettingLine(timers, record), "e Timers #3: Repeater Timeout LONG = 180 sec.\n");
    record.section = "Remote Base # 2 Memories";
    EXPECT_EQ(FoundSettingLine(timers, record), "e Timers: Remote Base # 2 Memories #3: Repeater Timeout LONG = 180 sec.\n");
    record.section = "Port 3";
    EXPECT_EQ(FoundSettingLine(timers, record), "e Timers: Port 3: Repeater Timeout LONG = 180 sec.\n");
    record.section.clear();
    record.label = "Meter Face 03 assigned";
    EXPECT_EQ(FoundSettingLine(timers, record), "e Timers: Meter Face 03 assigned = 180 sec.\n");
}

}  // namespace
}  // namespace telvaran

namespace telvaran {
namespace {

// A CSV field is quoted wherever in it a quote, CR, LF or the separator stands, in
// fields of every length up to twenty, and a field without one is written as it is.
TEST(CsvFieldQuoting, EveryPlaceOfEveryLengthIsLookedAt) {
    for (const char separator : {',', ';', '\t'}) {
        for (size_t length = 1; length <= 20; ++length) {
            const std::string plain(length, 'x');
            ASSERT_EQ(CsvField(plain, separator), plain);
            for (const char special : {'"', '\r', '\n', separator}) {
                for (size_t place = 0; place < length; ++place) {
                    std::string field = plain;
                    field[place] = special;
                    const std::string written = CsvField(field, separator);
                    SCOPED_TRACE(std::to_string(static_cast<int>(special)) + " at " + std::to_string(place) + " of " +
                                 std::to_string(length));
                    ASSERT_TRUE(written.size() >= field.size() + 2 && written.front() == '"' && written.back() == '"');
                }
            }
        }
    }
}

// A record's line is written into room asked for once: a dump name of controls (each
// escaped in six bytes), long texts of the report's code page (each byte three bytes of
// UTF-8), a list and a second place still come out whole, line after line, across the
// stream's pieces, and read back as given.
TEST(SettingsStream, RecordsOfTheLongestEscapesComeOutWhole) {
    ConfigImage image;
    std::string streamed;
    const ExportHeader header{"telvaran test", std::string(300, '\x01'), ConfigImage::StandardRows, false, false, {}};
    SettingsStreamWriter writer(image, SettingsForm::JsonLines, header,
                                [&streamed](std::string_view piece) { streamed += piece; }, ',', {.nameDump = true});
    writer.BeginReport("timers", 'e', "Timers");
    const std::string controls(20000, '\x1F');
    std::string mixed;
    for (int code = 1; code < 0x80; ++code) mixed += static_cast<char>(code);
    std::vector<std::string> labels;
    for (int setting = 0; setting < 40; ++setting) {
        labels.push_back("Label " + std::to_string(setting) + mixed);
        writer.Add({controls, setting}, {.label = labels.back(), .text = controls, .value = SettingValue::Text(controls),
                                         .unit = mixed, .address = 0x0100, .bytes = 200,
                                         .alsoAt = {0x0400, 200}});
        writer.Add({}, {.label = "List", .text = "200 201 305", .value = SettingValue::NumberList("200 201 305")});
    }
    writer.Finish();
    std::vector<Json> lines;
    for (size_t at = 0; at < streamed.size();) {
        const size_t end = streamed.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        lines.push_back(Json::parse(streamed.substr(at, end - at)));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 1u + 80u);
    // Compared as truths: a failure would print texts of 60 KB.
    const std::string controlsUtf8 = Utf8FromCp437(controls), mixedUtf8 = Utf8FromCp437(mixed);
    for (int setting = 0; setting < 40; ++setting) {
        SCOPED_TRACE("setting " + std::to_string(setting));
        const Json& record = lines[1 + 2 * setting];
        EXPECT_TRUE(record["dump"] == header.dump);
        EXPECT_TRUE(record["section"] == controlsUtf8);
        EXPECT_TRUE(record["value"] == controlsUtf8);
        EXPECT_TRUE(record["unit"] == mixedUtf8);
        EXPECT_TRUE(record["label"] == Utf8FromCp437(labels[setting]));
        EXPECT_EQ(record["raw"].get<std::string>().size(), 400u);
        EXPECT_EQ(record["places"][1]["raw"].get<std::string>().size(), 400u);
        EXPECT_EQ(lines[2 + 2 * setting]["value"], Json::parse("[200,201,305]"));
    }
}

}  // namespace
}  // namespace telvaran
