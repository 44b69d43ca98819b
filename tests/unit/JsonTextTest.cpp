// The JSON writer of every data form: escapes, both layouts, and a text that outgrows
// its buffer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "output/JsonText.h"

namespace telvaran::testing {
namespace {

std::string OneString(std::string_view text) {
    TextBuffer buffer(16);
    JsonLineText writer(buffer);
    writer.String(text);
    return std::string(buffer.View());
}

TEST(JsonText, StringsAreEscapedWhereverTheByteStands) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\b\t\n\f\r\x1B\x1F", R"("\b\t\n\f\r\u001B\u001F")"},
        {"/ and \x7F stay", "\"/ and \x7F stay\""},
        {"n\xC3\xB6rd \xE2\x94\x80", "\"n\xC3\xB6rd \xE2\x94\x80\""},  // UTF-8 as it is
        // Eight bytes at a time: an escape just before, on and after a word's end.
        {"1234567\"", R"("1234567\"")"},
        {"12345678\"", R"("12345678\"")"},
        {"123456789\n", R"("123456789\n")"},
        {"12345678abcdefg\\xyz", R"("12345678abcdefg\\xyz")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(OneString(c.text), c.json);
    }
}

TEST(JsonText, EveryByteReadsBackAsItWasWritten) {
    // Each ASCII byte at each place of texts of every length up to 20 (short ones, one
    // word, words that overlap), read back by another parser.
    for (int code = 0; code < 0x80; ++code) {
        for (size_t length = 1; length <= 20; ++length) {
            for (size_t place = 0; place < length; ++place) {
                std::string text(length, 'x');
                text[place] = static_cast<char>(code);
                SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(place) + " of " + std::to_string(length));
                ASSERT_EQ(nlohmann::json::parse(OneString(text)).get<std::string>(), text);
            }
        }
    }
}

// Both layouts of one value: keys, a key of outside text, nesting, empty containers.
template <typename Writer>
std::string Sample() {
    TextBuffer buffer(8);  // outgrown at once
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("type");
    writer.Word("setting");
    writer.Key("index");
    writer.Int(7);
    writer.Key("big");
    writer.Int(-123456);
    writer.Key("list");
    writer.StartArray();
    writer.Raw("200");
    writer.Raw("305");
    writer.EndArray();
    writer.Key("none");
    writer.StartArray();
    writer.EndArray();
    writer.Key(std::string_view("site \"A\""));
    writer.StartObject();
    writer.Key("on");
    writer.Bool(true);
    writer.Key("off");
    writer.Null();
    writer.EndObject();
    writer.Key("empty");
    writer.StartObject();
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.View());
}

TEST(JsonText, OneLineAndIndentedLayouts) {
    EXPECT_EQ(Sample<JsonLineText>(),
              R"({"type":"setting","index":7,"big":-123456,"list":[200,305],"none":[],"site \"A\"":{"on":true,"off":null},"empty":{}})");
    EXPECT_EQ(Sample<JsonDocumentText>(), R"({
  "type": "setting",
  "index": 7,
  "big": -123456,
  "list": [
    200,
    305
  ],
  "none": [],
  "site \"A\"": {
    "on": true,
    "off": null
  },
  "empty": {}
})");
}

TEST(JsonText, ALongTextOutgrowsTheBufferWhole) {
    const std::string text(100000, 'q');
    const std::string written = OneString(text + "\"");
    EXPECT_EQ(written.size(), text.size() + 4);
    EXPECT_EQ(nlohmann::json::parse(written).get<std::string>(), text + "\"");
}

}  // namespace
}  // namespace telvaran::testing
