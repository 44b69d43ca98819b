// The properties of exported records, built without the fuzzer's coverage hooks: the
// fuzzer steers by the program's code, not by the parser that reads its output back, and
// the hooks in that parser took most of each input's time.
#include "ExportChecks.h"

#include <algorithm>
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

}  // namespace

void CheckExportedRecords(const std::vector<SettingRecord>& records) {
    using Json = nlohmann::ordered_json;
    static const std::vector<std::string> Fields{"type", "report", "section", "index", "key", "label", "value",
                                                 "unit", "text", "address", "bytes", "raw", "secret"};
    std::set<std::string> places;
    for (const SettingRecord& record : records) {
        const std::string line = JsonSettingLine(record);
        Check(line.back() == '\n' && line.find('\n') == line.size() - 1, "a record is one line");
        const Json json = Json::parse(line, nullptr, false);
        Check(!json.is_discarded(), "a record is valid JSON");
        std::vector<std::string> keys;
        for (const auto& item : json.items()) keys.push_back(item.key());
        Check(keys == Fields, "a record has the schema's fields in their order");
        Check(json["section"].is_null() || (json["section"].is_string() && !json["section"].get<std::string>().empty()),
              "a section is a heading or null");
        Check(json["index"].is_null() || json["index"].is_number_integer(), "an index is a whole number or null");
        Check(IsWord(json["key"].get<std::string>()), "a key is a stable word");
        Check(json["unit"].is_null() || !json["unit"].get<std::string>().empty(), "a unit is a word or null");
        Check(json["value"].is_null() || json["value"].is_number() || json["value"].is_string() ||
                  json["value"].is_boolean(), "a value is typed");
        const std::string address = json["address"].get<std::string>();
        Check(address.size() == 4 && IsUpperHex(address), "an address is four upper-case hex digits");
        const std::string raw = json["raw"].get<std::string>();
        Check(IsUpperHex(raw) && raw.size() == 2 * static_cast<size_t>(std::max(0, std::min(record.bytes,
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
