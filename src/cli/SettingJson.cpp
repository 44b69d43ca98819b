/*
 * Builds a single JSON object in memory through a RapidJSON writer and returns it as one line of
 * text. The object is opened on construction, each call appends its fields at the current place,
 * and Finish closes the object and copies the text out. The writer keeps its nesting between
 * calls, so an object begun must be ended before Finish, which comes last.
 */
#include "cli/SettingJson.h"

#include <algorithm>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tables/Decoders.h"

namespace telvaran {

namespace {

// Not the exporter's Writer<StringBuffer>, whose string scan SettingsExport.cpp replaces
// with one of its own: a type of our own leaves that replacement to that file alone.
using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                 rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;

std::string AddressText(int address) { return HexWord(address).Text(); }

}  // namespace

// The buffer is declared before the writer because members are built in that order and the writer
// is given the buffer.
struct JsonLineWriter::Output {
    rapidjson::StringBuffer buffer;
    Writer writer{buffer};

    void Key(std::string_view key) { writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size())); }
    void String(std::string_view text) { writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size())); }
    void StringOrNull(std::string_view text) {
        // Null tells a setting without a section or unit from one whose text is blank, which stays
        // "".
        if (text.empty()) writer.Null();
        else String(text);
    }
    // Each path writes exactly one value, since the key before it is already in the buffer.
    void Value(const SettingRecord& record) {
        switch (record.type) {
            case SettingType::Number: {
                // As the exporter writes the number (600, not 600.0).
                const std::string number = ValueFieldText(record);
                // RawValue copies characters as they are, so an empty number would leave the key
                // without a value.
                if (number.empty() || number == "null") writer.Null();
                else writer.RawValue(number.data(), number.size(), rapidjson::kNumberType);
                return;
            }
            case SettingType::Text: String(record.valueText); return;
            case SettingType::NumberList: {
                writer.StartArray();
                const std::string_view numbers = record.valueText;
                // "200 223" gives [200,223]: the first number ends at 3, the second at the text's
                // size, 7, and at = 8 ends the loop. An empty text gives [].
                for (size_t at = 0; at < numbers.size();) {
                    const size_t end = std::min(numbers.find(' ', at), numbers.size());
                    if (end > at) writer.RawValue(numbers.data() + at, end - at, rapidjson::kNumberType);
                    at = end + 1;
                }
                writer.EndArray();
                return;
            }
            case SettingType::Flag: writer.Bool(record.flag); return;
            case SettingType::Null: break;
        }
        writer.Null();
    }
};

JsonLineWriter::JsonLineWriter() : output_(std::make_unique<Output>()) { output_->writer.StartObject(); }

// Defined here, where Output is complete, because unique_ptr needs the whole type to delete it.
JsonLineWriter::~JsonLineWriter() = default;

void JsonLineWriter::Text(std::string_view key, std::string_view text) {
    output_->Key(key);
    output_->String(text);
}

void JsonLineWriter::Place(const SettingRecord& record) {
    Output& out = *output_;
    out.Key("report");
    out.String(record.report);
    out.Key("section");
    out.StringOrNull(record.section);
    out.Key("index");
    // The key is written with or without an index, so the fields stay the same from line to line.
    if (record.index) out.writer.Int(*record.index);
    else out.writer.Null();
    out.Key("key");
    out.String(record.key);
    out.Key("label");
    out.String(record.label);
    out.Key("secret");
    out.writer.Bool(record.secret);
}

void JsonLineWriter::Side(std::string_view key, const SettingRecord* record) {
    Output& out = *output_;
    out.Key(key);
    if (record == nullptr) {
        out.writer.Null();
        return;
    }
    // Withholding blanks value, text and raw alone; unit, address and bytes are still written.
    const bool withheld = record->withheld;
    out.writer.StartObject();
    out.Key("value");
    if (withheld) out.writer.Null();
    else out.Value(*record);
    out.Key("unit");
    out.StringOrNull(record->unit);
    out.Key("text");
    if (withheld) out.writer.Null();
    else out.String(record->text);
    out.Key("address");
    out.String(AddressText(record->address));
    out.Key("bytes");
    out.writer.Int(record->bytes);
    out.Key("raw");
    if (withheld) out.writer.Null();
    else out.String(record->raw);
    if (record->redacted) {
        out.Key("withheld");
        out.writer.Bool(withheld);
    }
    if (record->count) {
        out.Key("count");
        out.writer.Int(*record->count);
    }
    out.writer.EndObject();
}

void JsonLineWriter::BeginObject(std::string_view key) {
    output_->Key(key);
    output_->writer.StartObject();
}

void JsonLineWriter::EndObject() { output_->writer.EndObject(); }

// The writer adds no layout and escapes line breaks inside texts, so the one appended here is the
// only one.
std::string JsonLineWriter::Finish() {
    output_->writer.EndObject();
    return std::string(output_->buffer.GetString(), output_->buffer.GetSize()) + "\n";
}

}  // namespace telvaran
