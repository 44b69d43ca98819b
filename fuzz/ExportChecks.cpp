// The properties of exported records, built without the fuzzer's coverage hooks: the
// fuzzer steers by the program's code, not by the parser that reads its output back, and
// the hooks in that parser took most of each input's time. The records are read back as
// events (nlohmann-json's SAX interface) rather than as a tree of values: the tree's
// allocations, under the address checks, took about 40% of what was left.
#include "ExportChecks.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "image/ConfigImage.h"
#include "output/SettingsExport.h"

namespace telvaran::fuzz {

namespace {

bool IsWord(const std::string& key) {
    if (key.empty() || key.front() == '_' || key.back() == '_' || key.find("__") != std::string::npos) return false;
    for (const char ch : key)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    return true;
}

bool IsUpperHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

// The CSV fields of one row, read by RFC 4180's rules; the row ends with CR LF.
size_t CsvFieldCount(std::string_view row, char separator) {
    size_t fields = 1;
    bool quoted = false;
    for (size_t at = 0; at + 2 < row.size() || (at < row.size() && quoted); ++at) {
        const char ch = row[at];
        if (quoted) {
            if (ch == '"' && at + 1 < row.size() && row[at + 1] == '"') ++at;
            else if (ch == '"') quoted = false;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == separator) {
            ++fields;
        }
    }
    Check(!quoted && row.size() >= 2 && row.substr(row.size() - 2) == "\r\n", "a CSV row is closed by CR LF");
    return fields;
}

enum class Kind { Null, Boolean, Integer, Real, Text, Structured };

struct Field {
    std::string name;
    Kind kind = Kind::Null;
    std::string text;  // a string's
};

// The top-level fields of one JSON text read as events: no tree of values per record
// (the tree's allocations took most of each input's time under the address checks).
// Whatever a field holds below the top level makes it Structured.
class FieldReader : public nlohmann::json_sax<nlohmann::json> {
public:
    // False when the text is no JSON, or no object.
    bool Read(const std::string& text, std::vector<Field>& fields) {
        fields_ = &fields;
        fields.clear();
        depth_ = 0;
        object_ = false;
        return nlohmann::json::sax_parse(text, this) && object_;
    }
    bool null() override { return Value(Kind::Null); }
    bool boolean(bool) override { return Value(Kind::Boolean); }
    bool number_integer(number_integer_t) override { return Value(Kind::Integer); }
    bool number_unsigned(number_unsigned_t) override { return Value(Kind::Integer); }
    bool number_float(number_float_t, const string_t&) override { return Value(Kind::Real); }
    bool string(string_t& text) override {
        if (depth_ == 1 && !fields_->empty()) fields_->back().text = text;
        return Value(Kind::Text);
    }
    bool binary(binary_t&) override { return Value(Kind::Structured); }
    bool start_object(std::size_t) override {
        if (depth_ == 0) object_ = true;
        else Value(Kind::Structured);
        ++depth_;
        return true;
    }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override {
        Value(Kind::Structured);
        ++depth_;
        return true;
    }
    bool end_array() override { return --depth_, true; }
    bool key(string_t& name) override {
        if (depth_ == 1) fields_->push_back({name, Kind::Null, {}});
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Value(Kind kind) {
        if (depth_ == 1 && !fields_->empty()) fields_->back().kind = kind;
        return true;
    }

    std::vector<Field>* fields_ = nullptr;
    int depth_ = 0;
    bool object_ = false;
};

const Field& Named(const std::vector<Field>& fields, std::string_view name) {
    for (const Field& field : fields)
        if (field.name == name) return field;
    Fail("a record lacks a field of the schema");
}

}  // namespace

void CheckExportedRecords(const std::vector<SettingRecord>& records) {
    static const std::vector<std::string> Fields{"type", "report", "section", "index", "key", "label", "value",
                                                 "unit", "text", "address", "bytes", "raw", "secret"};
    std::set<std::string> places;
    FieldReader reader;
    std::vector<Field> fields;
    std::vector<std::string> names;
    for (const SettingRecord& record : records) {
        const std::string line = JsonSettingLine(record);
        Check(line.back() == '\n' && line.find('\n') == line.size() - 1, "a record is one line");
        Check(reader.Read(line, fields), "a record is valid JSON");
        names.clear();
        for (const Field& field : fields) names.push_back(field.name);
        // A value read from more places than one names them all, after raw.
        const bool manyPlaces = record.alsoBytes > 0;
        if (manyPlaces) {
            Check(names.size() == Fields.size() + 1 && names[Fields.size() - 1] == "places",
                  "a value of several places names them after raw");
            Check(Named(fields, "places").kind == Kind::Structured, "places is a list");
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(Fields.size() - 1));
        }
        Check(names == Fields, "a record has the schema's fields in their order");
        const Field& section = Named(fields, "section");
        Check(section.kind == Kind::Null || (section.kind == Kind::Text && !section.text.empty()),
              "a section is a heading or null");
        const Kind index = Named(fields, "index").kind;
        Check(index == Kind::Null || index == Kind::Integer, "an index is a whole number or null");
        const Field& key = Named(fields, "key");
        Check(key.kind == Kind::Text && IsWord(key.text), "a key is a stable word");
        const Field& unit = Named(fields, "unit");
        Check(unit.kind == Kind::Null || (unit.kind == Kind::Text && !unit.text.empty()), "a unit is a word or null");
        // A list of numbers is the one value that is no single JSON value.
        const Kind value = Named(fields, "value").kind;
        Check(value != Kind::Structured || record.type == SettingType::NumberList, "a value is typed");
        Check(record.type != SettingType::NumberList || value == Kind::Structured, "a list is a JSON list");
        const Field& address = Named(fields, "address");
        Check(address.kind == Kind::Text && address.text.size() == 4 && IsUpperHex(address.text),
              "an address is four upper-case hex digits");
        const Field& raw = Named(fields, "raw");
        Check(raw.kind == Kind::Text && IsUpperHex(raw.text) &&
                  raw.text.size() == 2 * static_cast<size_t>(std::max(0, std::min(record.bytes,
                                                   ConfigImage::MaxRows * 16 - record.address))),
              "raw holds the setting's bytes");
        Check(places.insert(record.report + '\x1F' + record.section + '\x1F' +
                            (record.index ? std::to_string(*record.index) : "") + '\x1F' + record.key)
                  .second,
              "a key is unique within its report, section and index");
        for (const char separator : {',', ';'})
            Check(CsvFieldCount(CsvRow(record, separator), separator) == 12, "a CSV row has twelve fields");
    }
}

}  // namespace telvaran::fuzz
