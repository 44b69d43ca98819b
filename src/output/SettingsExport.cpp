#include "output/SettingsExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/Cp437.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

using Json = nlohmann::ordered_json;

// Invalid UTF-8 (a dump's file name need not be any) is replaced rather than refused:
// writing the records never fails on their texts.
std::string Dumped(const Json& json, int indent = -1) {
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

void AppendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// A whole number as an integer (600, not 600.0); a value that is no number as none.
Json NumberJson(double number) {
    if (!std::isfinite(number)) return nullptr;
    if (number == std::floor(number) && std::fabs(number) < 9007199254740992.0)
        return static_cast<std::int64_t>(number);
    return number;
}

Json ValueJson(const SettingRecord& record) {
    switch (record.type) {
        case SettingType::Number: return NumberJson(record.number);
        case SettingType::Text: return record.valueText;
        case SettingType::Flag: return record.flag;
        case SettingType::Null: break;
    }
    return nullptr;
}

Json OrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

std::string AddressText(int address) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int place = 3; place >= 0; --place, address >>= 4) text[static_cast<size_t>(place)] = Digits[address & 15];
    return text;
}

Json SettingJson(const SettingRecord& record) {
    Json json;
    json["type"] = "setting";
    json["report"] = record.report;
    json["section"] = OrNull(record.section);
    json["index"] = record.index ? Json(*record.index) : Json(nullptr);
    json["key"] = record.key;
    json["label"] = record.label;
    json["value"] = ValueJson(record);
    json["unit"] = OrNull(record.unit);
    json["text"] = record.withheld ? Json(nullptr) : Json(record.text);
    json["address"] = AddressText(record.address);
    json["bytes"] = record.bytes;
    json["raw"] = record.withheld ? Json(nullptr) : Json(record.raw);
    json["secret"] = record.secret;
    if (record.redacted) json["withheld"] = record.withheld;
    return json;
}

// The header's fields, without the type that tells a JSON Lines header from a setting.
void AddHeaderFields(Json& json, const ExportHeader& header) {
    json["schema_version"] = SettingsSchemaVersion;
    json["program"] = header.program;
    json["dump"] = header.dump;
    json["rows"] = header.rows;
    json["expanded"] = header.expanded;
    json["incomplete"] = header.incomplete;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& ch : lowered) ch = LowerCase(ch);
    return lowered;
}

}  // namespace

std::string Utf8FromCp437(std::string_view text) {
    auto printableAscii = [](char ch) { return ch >= 0x20 && ch < 0x7F; };
    if (std::all_of(text.begin(), text.end(), printableAscii)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 0x20 && code < 0x7F) out += ch;
        else AppendUtf8(out, cp437::Unicode[code]);
    }
    return out;
}

void SettingsRecorder::BeginReport(std::string_view slug, char letter, std::string_view title) {
    reports_.push_back({std::string(slug), letter, Utf8FromCp437(title), records_.size(), 0});
    takenKeys_.clear();
}

std::string SettingsRecorder::UniqueKey(const SettingPlace& place, std::string key, bool& numbered) {
    // Section and index are joined with characters no key or page heading holds.
    std::string where(place.section);
    where += '\x1F';
    if (place.index) where += std::to_string(*place.index);
    where += '\x1F';
    numbered = false;
    if (takenKeys_.insert(where + key).second) return key;
    numbered = true;
    for (int number = 2;; ++number) {
        std::string numbered = key + '_' + std::to_string(number);
        if (takenKeys_.insert(where + numbered).second) return numbered;
    }
}

void SettingsRecorder::Add(const SettingPlace& place, const Setting& setting) {
    if (reports_.empty()) BeginReport({}, 0, {});
    SettingRecord record;
    record.report = reports_.back().slug;
    record.section = Utf8FromCp437(TrimmedView(place.section));
    record.index = place.index;
    record.label = Utf8FromCp437(SettingLabel(setting.label));
    std::string key = setting.key.empty() ? SettingKey(record.label) : SettingKey(setting.key);
    // A value with no label of its own (a lone cell) still has a key.
    if (key.empty()) key = "value";
    record.key = UniqueKey(place, std::move(key), record.keyNumbered);
    record.type = setting.value.type;
    record.number = setting.value.number;
    record.valueText = Utf8FromCp437(setting.value.text);
    record.flag = setting.value.flag;
    record.unit = Utf8FromCp437(setting.unit);
    record.text = Utf8FromCp437(TrimmedView(setting.text));
    record.address = setting.address;
    record.bytes = setting.bytes;
    static constexpr char Digits[] = "0123456789ABCDEF";
    constexpr int MemorySize = ConfigImage::MaxRows * 16;
    record.raw.reserve(static_cast<size_t>(std::max(0, setting.bytes)) * 2);
    for (int at = setting.address; at < setting.address + setting.bytes && at >= 0 && at < MemorySize; ++at) {
        const uint8_t byte = image_.ByteAt(at);
        record.raw += Digits[byte >> 4];
        record.raw += Digits[byte & 15];
    }
    record.secret = setting.secret;
    record.redacted = redact_;
    if (redact_ && setting.secret) {
        // Nothing of it is kept, so no form can write it.
        record.withheld = true;
        record.type = SettingType::Null;
        record.number = 0;
        record.flag = false;
        record.valueText.clear();
        record.text.clear();
        record.raw.clear();
    }
    records_.push_back(std::move(record));
    ++reports_.back().recordCount;
}

std::string JsonHeaderLine(const ExportHeader& header) {
    Json json;
    json["type"] = "header";
    AddHeaderFields(json, header);
    return Dumped(json) + "\n";
}

std::string JsonSettingLine(const SettingRecord& record) { return Dumped(SettingJson(record)) + "\n"; }

std::string JsonLines(const ExportHeader& header, const std::vector<SettingRecord>& records) {
    std::string text = JsonHeaderLine(header);
    text.reserve(records.size() * 256);
    for (const SettingRecord& record : records) text += JsonSettingLine(record);
    return text;
}

std::string JsonDocument(const ExportHeader& header, const std::vector<SettingRecord>& records,
                         const std::vector<ExportedReport>& reports) {
    Json document;
    AddHeaderFields(document, header);
    Json& list = document["reports"] = Json::array();
    for (const ExportedReport& report : reports) {
        Json entry;
        entry["report"] = report.slug;
        entry["letter"] = std::string(1, report.letter);
        entry["title"] = report.title;
        Json& settings = entry["settings"] = Json::array();
        for (size_t index = report.firstRecord; index < report.firstRecord + report.recordCount; ++index)
            settings.push_back(SettingJson(records[index]));
        list.push_back(std::move(entry));
    }
    return Dumped(document, 2) + "\n";
}

namespace {

void AppendCsvField(std::string& row, std::string_view field, char separator) {
    const bool quoted = std::any_of(field.begin(), field.end(),
                                    [separator](char ch) { return ch == separator || ch == '"' || ch == '\r' || ch == '\n'; });
    if (!quoted) {
        row.append(field);
        return;
    }
    row += '"';
    for (const char ch : field) {
        if (ch == '"') row += '"';
        row += ch;
    }
    row += '"';
}

}  // namespace

std::string CsvField(std::string_view field, char separator) {
    std::string written;
    AppendCsvField(written, field, separator);
    return written;
}

std::string ValueFieldText(const SettingRecord& record) {
    switch (record.type) {
        case SettingType::Number: return Dumped(NumberJson(record.number));
        case SettingType::Text: return record.valueText;
        case SettingType::Flag: return record.flag ? "true" : "false";
        case SettingType::Null: break;
    }
    return "";
}

std::string CsvHeaderRow(char separator, bool withheldColumn) {
    std::string row;
    for (const char* column :
         {"report", "section", "index", "key", "label", "value", "unit", "text", "address", "bytes", "raw", "secret"}) {
        if (!row.empty()) row += separator;
        row += column;
    }
    if (withheldColumn) row.append(1, separator).append("withheld");
    return row + "\r\n";
}

namespace {

void AppendCsvRow(std::string& text, const SettingRecord& record, char separator) {
    char number[16];
    auto field = [&](std::string_view value, bool last = false) {
        AppendCsvField(text, value, separator);
        if (!last) text += separator;
    };
    field(record.report);
    field(record.section);
    field(record.index ? std::string_view(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%d", *record.index)))
                       : std::string_view());
    field(record.key);
    field(record.label);
    field(ValueFieldText(record));
    field(record.unit);
    field(record.text);
    field(AddressText(record.address));
    field(std::string_view(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%d", record.bytes))));
    field(record.raw);
    field(record.secret ? "true" : "false", !record.redacted);
    if (record.redacted) field(record.withheld ? "true" : "false", true);
    text += "\r\n";
}

}  // namespace

std::string CsvRow(const SettingRecord& record, char separator) {
    std::string row;
    AppendCsvRow(row, record, separator);
    return row;
}

std::string CsvTable(const std::vector<SettingRecord>& records, char separator, bool withheldColumn) {
    std::string text = CsvHeaderRow(separator, withheldColumn);
    text.reserve(records.size() * 128);
    for (const SettingRecord& record : records) AppendCsvRow(text, record, separator);
    return text;
}

bool SettingMatches(const SettingRecord& record, std::string_view words) {
    const std::string label = Lowered(record.label), section = Lowered(record.section);
    const std::string wanted = Lowered(words);
    bool anyWord = false;
    size_t at = 0;
    while (at < wanted.size()) {
        const size_t start = wanted.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const size_t end = std::min(wanted.find(' ', start), wanted.size());
        const std::string_view word = std::string_view(wanted).substr(start, end - start);
        if (label.find(word) == std::string::npos && section.find(word) == std::string::npos) return false;
        anyWord = true;
        at = end;
    }
    return anyWord;
}

std::string FoundSettingLine(const ExportedReport& report, const SettingRecord& record) {
    std::string line(1, report.letter);
    line.append(" ").append(report.title).append(": ");
    if (!record.section.empty()) line.append(record.section).append(": ");
    return line.append(record.label).append(" = ").append(record.withheld ? "withheld" : record.text).append("\n");
}

}  // namespace telvaran
