#include "output/SettingsExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "output/JsonText.h"
#include "platform/Cp437.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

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

[[gnu::always_inline]] inline bool PrintableAscii(std::string_view text) {
    // Eight bytes at a time (nearly every text is plain): a byte of 0x80 or more, below a
    // blank, or DEL sets its high bit here. (A borrow only ever follows a byte found.)
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    const auto plain = [](const char* at) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        return ((word | ((word - Ones * 0x20) & ~word) | (word + Ones)) & Highs) == 0;
    };
    const char* const at = text.data();
    const size_t size = text.size();
    if (size >= 8) {
        // The last word overlaps the one before it.
        for (size_t word = 0; word + 8 < size; word += 8)
            if (!plain(at + word)) return false;
        return plain(at + size - 8);
    }
    if (size >= 4) {
        // Two halves that overlap where the text is shorter than eight.
        char halves[8];
        std::memcpy(halves, at, 4);
        std::memcpy(halves + 4, at + size - 4, 4);
        return plain(halves);
    }
    for (size_t byte = 0; byte < size; ++byte)
        if (at[byte] < 0x20 || at[byte] >= 0x7F) return false;  // char is signed: 0x80 and up are below 0
    return true;
}

[[gnu::noinline]] std::string_view Utf8Of(std::string_view text, std::string& scratch) {
    scratch.clear();
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 0x20 && code < 0x7F) scratch += ch;
        else AppendUtf8(scratch, cp437::Unicode[code]);
    }
    return scratch;
}

// The text in UTF-8: itself where it is plain ASCII, else made in scratch.
[[gnu::always_inline]] inline std::string_view Utf8View(std::string_view text, std::string& scratch) {
    return PrintableAscii(text) ? text : Utf8Of(text, scratch);
}

// True when SettingKey gives the text back as it is.
bool IsSettingKey(std::string_view text) {
    if (text.empty() || text.front() == '_' || text.back() == '_') return false;
    char previous = 0;
    for (const char ch : text) {
        const bool word = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        if (!word && (ch != '_' || previous == '_')) return false;
        previous = ch;
    }
    return true;
}

std::string_view IntegerText(int value, char (&buffer)[16]) {
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return {buffer, static_cast<size_t>(end - buffer)};
}

// The number's JSON text into buffer: the shortest digits that read back, laid out with
// a point where the exponent is small and as d.ddde+XX (two digits at least) where not.
std::string_view NumberText(double number, char (&buffer)[40]) {
    if (!std::isfinite(number)) return "null";
    if (number == std::floor(number) && std::fabs(number) < 9007199254740992.0) {
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(number));
        (void)error;
        return {buffer, static_cast<size_t>(end - buffer)};
    }
    char scientific[32];
    const auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, number, std::chars_format::scientific);
    (void)error;
    // scientific: [-]d[.ddd]e(+|-)xx
    const char* at = scientific;
    char* out = buffer;
    if (*at == '-') *out++ = *at++;
    char digits[20];
    int count = 0;
    for (; at < end && *at != 'e'; ++at)
        if (*at != '.') digits[count++] = *at;
    int exponent = 0;
    std::from_chars(at + 1 + (at[1] == '+'), end, exponent);
    const int point = exponent + 1;  // digits before the point
    if (count <= point && point <= 15) {
        std::memcpy(out, digits, count);
        std::memset(out + count, '0', point - count);
        out += point;
        *out++ = '.';
        *out++ = '0';
    } else if (0 < point && point <= 15) {
        std::memcpy(out, digits, point);
        out += point;
        *out++ = '.';
        std::memcpy(out, digits + point, count - point);
        out += count - point;
    } else if (-4 < point && point <= 0) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', -point);
        out += -point;
        std::memcpy(out, digits, count);
        out += count;
    } else {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, count - 1);
            out += count - 1;
        }
        *out++ = 'e';
        int shown = point - 1;
        *out++ = shown < 0 ? '-' : '+';
        shown = std::abs(shown);
        if (shown >= 100) *out++ = static_cast<char>('0' + shown / 100);
        *out++ = static_cast<char>('0' + shown / 10 % 10);
        *out++ = static_cast<char>('0' + shown % 10);
    }
    return {buffer, static_cast<size_t>(out - buffer)};
}

}  // namespace

std::string WellFormedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = byte(at);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++at;
            continue;
        }
        // How many bytes follow the lead, and the range the first of them must lie in.
        int following = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) following = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) following = 2, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4) following = 3, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        size_t end = at + 1;
        bool whole = following > 0;
        for (int taken = 0; taken < following; ++taken, ++end) {
            if (end >= text.size() || byte(end) < low || byte(end) > high) {
                whole = false;
                break;
            }
            low = 0x80, high = 0xBF;
        }
        if (whole) out.append(text.substr(at, end - at));
        else out += "\xEF\xBF\xBD";
        at = end;
    }
    return out;
}

namespace {

template <typename Writer>
void String(Writer& writer, std::string_view text) {
    writer.String(text);
}

template <typename Writer>
void StringOrNull(Writer& writer, std::string_view text) {
    if (text.empty()) writer.Null();
    else String(writer, text);
}

template <typename Writer>
void Number(Writer& writer, double number) {
    char buffer[40];
    writer.Raw(NumberText(number, buffer));  // "null" for a number JSON cannot hold
}

// Blank-separated whole numbers as an array of them.
template <typename Writer>
void NumberList(Writer& writer, std::string_view numbers) {
    writer.StartArray();
    for (size_t at = 0; at < numbers.size();) {
        const size_t end = std::min(numbers.find(' ', at), numbers.size());
        if (end > at) writer.Raw(numbers.substr(at, end - at));
        at = end + 1;
    }
    writer.EndArray();
}

template <typename Writer>
void Place(Writer& writer, int address, int bytes, std::string_view raw, bool withheld) {
    writer.StartObject();
    writer.Key("address");
    writer.Word(HexWord(address));
    writer.Key("bytes");
    writer.Int(bytes);
    writer.Key("raw");
    if (withheld) writer.Null();
    else writer.Word(raw);
    writer.EndObject();
}

// What names a setting, in the export's order: report, section, index, key, label.
template <typename Writer>
void WriteNameFields(Writer& writer, const SettingFields& fields) {
    writer.Key("report");
    writer.Word(fields.report);
    writer.Key("section");
    StringOrNull(writer, fields.section);
    writer.Key("index");
    if (fields.index) writer.Int(*fields.index);
    else writer.Null();
    writer.Key("key");
    writer.Word(fields.key);
    writer.Key("label");
    String(writer, fields.label);
}

// A setting's value and where it lies: value, unit, text, address, bytes, raw and, for a
// value of several places, places. The one place the JSON forms withhold: a withheld
// setting's value, text and raw are null.
template <typename Writer>
void WriteValueFields(Writer& writer, const SettingFields& fields) {
    writer.Key("value");
    switch (fields.withheld ? SettingType::Null : fields.type) {
        case SettingType::Number: Number(writer, fields.number); break;
        case SettingType::Text: String(writer, fields.valueText); break;
        case SettingType::Flag: writer.Bool(fields.flag); break;
        case SettingType::NumberList: NumberList(writer, fields.valueText); break;
        case SettingType::Null: writer.Null(); break;
    }
    writer.Key("unit");
    StringOrNull(writer, fields.unit);
    writer.Key("text");
    if (fields.withheld) writer.Null();
    else String(writer, fields.text);
    writer.Key("address");
    writer.Word(HexWord(fields.address));
    writer.Key("bytes");
    writer.Int(fields.bytes);
    writer.Key("raw");
    if (fields.withheld) writer.Null();
    else writer.Word(fields.raw);
    if (fields.alsoBytes > 0) {
        // Every place, the first as address, bytes and raw say it.
        writer.Key("places");
        writer.StartArray();
        Place(writer, fields.address, fields.bytes, fields.raw, fields.withheld);
        Place(writer, fields.alsoAddress, fields.alsoBytes, fields.alsoRaw, fields.withheld);
        writer.EndArray();
    }
}

// In a redacted run: whether it is withheld, and a withheld list's count.
template <typename Writer>
void WriteWithheldFields(Writer& writer, const SettingFields& fields) {
    if (fields.redacted) {
        writer.Key("withheld");
        writer.Bool(fields.withheld);
    }
    if (fields.count) {
        writer.Key("count");
        writer.Int(*fields.count);
    }
}

// The one JSON form of a setting, for the lines and the document alike.
template <typename Writer>
void WriteSettingJson(Writer& writer, const SettingFields& fields) {
    writer.StartObject();
    writer.Key("type");
    writer.Word("setting");
    if (!fields.dump.empty()) {
        writer.Key("dump");
        String(writer, fields.dump);
    }
    WriteNameFields(writer, fields);
    WriteValueFields(writer, fields);
    writer.Key("secret");
    writer.Bool(fields.secret);
    WriteWithheldFields(writer, fields);
    writer.EndObject();
}

// The header's fields, without the type that tells a JSON Lines header from a setting.
template <typename Writer>
void WriteHeaderFields(Writer& writer, const ExportHeader& header) {
    writer.Key("schema_version");
    writer.Int(SettingsSchemaVersion);
    writer.Key("program");
    String(writer, header.program);
    writer.Key("dump");
    String(writer, WellFormedUtf8(header.dump));
    writer.Key("rows");
    writer.Int(header.rows);
    writer.Key("expanded");
    writer.Bool(header.expanded);
    writer.Key("incomplete");
    writer.Bool(header.incomplete);
    if (header.orderBreak.line != 0) {
        writer.Key("out_of_order");
        writer.StartObject();
        writer.Key("line");
        writer.Int(header.orderBreak.line);
        writer.Key("address");
        writer.Word(HexWord(header.orderBreak.address));
        writer.Key("expected");
        writer.Word(HexWord(header.orderBreak.expected));
        writer.EndObject();
    }
}

using LineWriter = JsonLineText;
using DocumentWriter = JsonDocumentText;
// A setting's line once SettingRecordRoom is there.
using RecordLineWriter = JsonWriter<JsonLayout::OneLine, JsonRoom::Reserved>;

// The most bytes a setting's JSON line can take: every text escaped at six bytes a byte
// (a NUL as \u0000), and room to spare for the keys, numbers, brackets and line end,
// which come to under half of it.
size_t SettingRecordRoom(const SettingFields& fields) {
    size_t texts = 0;
    fields.WithTexts([&texts](std::string_view text) {
        texts += text.size();
        return text;
    });
    return 1024 + 6 * texts;
}

void WriteHeaderLine(TextBuffer& buffer, LineWriter& writer, const ExportHeader& header) {
    writer.Reset();
    writer.StartObject();
    writer.Key("type");
    writer.Word("header");
    WriteHeaderFields(writer, header);
    writer.EndObject();
    buffer.Put('\n');
}

template <typename Writer>
void WriteSettingLine(TextBuffer& buffer, Writer& writer, const SettingFields& fields) {
    buffer.Room(SettingRecordRoom(fields));
    writer.Reset();
    WriteSettingJson(writer, fields);
    buffer.Put('\n');
}

// A number as the exporter writes one: an optional minus, digits, an optional fraction
// and exponent.
bool IsNumberText(std::string_view text) {
    size_t at = text.starts_with('-') ? 1 : 0;
    const auto digits = [&text, &at] {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > start;
    };
    if (!digits()) return false;
    if (at < text.size() && text[at] == '.' && (++at, !digits())) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (!digits()) return false;
    }
    return at == text.size();
}

// A cell a spreadsheet would take for a formula: one that begins with what starts one
// and is no number ("-5" stays a number). One that begins with the text mark "'" gets
// another too, so that a reader takes exactly one off every field that begins with it.
bool NeedsTextMark(std::string_view field) {
    if (field.empty()) return false;
    switch (field.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r': return !IsNumberText(field);
        case '\'': return true;
        default: return false;
    }
}

std::string_view ValueFieldView(const SettingFields& fields, char (&buffer)[40]) {
    switch (fields.type) {
        case SettingType::Number: return NumberText(fields.number, buffer);
        case SettingType::Text:
        case SettingType::NumberList: return fields.valueText;
        case SettingType::Flag: return fields.flag ? "true" : "false";
        case SettingType::Null: break;
    }
    return {};
}

// Writes CSV fields: a field is copied as it stands unless it holds the separator, a
// quote, CR or LF, or reads as a formula.
class CsvFieldWriter {
public:
    explicit CsvFieldWriter(char separator)
        : separator_(separator), wordsStandAsThey_(separator != '_' && separator != '*' && separator != '-') {
        quoted_['"'] = quoted_['\r'] = quoted_['\n'] = quoted_[static_cast<unsigned char>(separator)] = true;
    }
    char Separator() const { return separator_; }

    // A field of the program's own words (a slug, a key, hex digits or "*", digits, true
    // or false): no formula, and nothing to quote unless the separator is "_", "*" or "-".
    void Word(TextBuffer& row, std::string_view word) const {
        if (wordsStandAsThey_) row.Append(word);
        else Field(row, word);
    }

    void Field(TextBuffer& row, std::string_view field) const {
        // A would-be formula is kept as text: a leading "'" that spreadsheets take for
        // "text", and quoted, so that a reader that splits it still finds the whole field.
        const bool formula = NeedsTextMark(field);
        if (!formula) {
            // Copied as it is scanned; written again, quoted, in the rare field that needs it.
            char* const start = row.Room(field.size());
            char* at = start;
            bool quote = false;
            for (const char ch : field) {
                quote |= quoted_[static_cast<unsigned char>(ch)];
                *at++ = ch;
            }
            if (!quote) {
                row.CommitTo(at);
                return;
            }
        }
        char* at = row.Room(2 * field.size() + 3);
        *at++ = '"';
        if (formula) *at++ = '\'';
        for (const char ch : field) {
            if (ch == '"') *at++ = '"';
            *at++ = ch;
        }
        *at++ = '"';
        row.CommitTo(at);
    }

private:
    char separator_;
    bool wordsStandAsThey_;
    std::array<bool, 256> quoted_{};
};

void AppendCsvRow(TextBuffer& text, const SettingFields& fields, const CsvFieldWriter& csv) {
    const char separator = csv.Separator();
    auto field = [&](std::string_view value) {
        csv.Field(text, value);
        text.Put(separator);
    };
    auto word = [&](std::string_view value) {
        csv.Word(text, value);
        text.Put(separator);
    };
    char number[16];
    char value[40];
    if (!fields.dump.empty()) field(fields.dump);
    word(fields.report);
    field(fields.section);
    word(fields.index ? IntegerText(*fields.index, number) : std::string_view());
    word(fields.key);
    field(fields.label);
    field(ValueFieldView(fields, value));
    field(fields.unit);
    field(fields.text);
    word(HexWord(fields.address));
    word(IntegerText(fields.bytes, number));
    word(fields.raw);
    const std::string_view secret = fields.secret ? "true" : "false";
    if (fields.redacted) {
        word(secret);
        word(fields.withheld ? "true" : "false");
        if (fields.count) text.Append(IntegerText(*fields.count, number));
    } else {
        csv.Word(text, secret);
    }
    text.Append("\r\n");
}

// The number stands in the text as a whole run of digits ("Meter Face 01 assigned").
bool NamesNumber(std::string_view text, int number) {
    for (size_t at = 0; at < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        long value = 0;
        size_t end = at;
        for (; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])); ++end)
            value = value > 100000000 ? value : value * 10 + (text[end] - '0');
        if (value == number) return true;
        at = end;
    }
    return false;
}

// The section is the entry the number counts ("Courtesy Tone 3", not "Remote Base # 2
// Memories" for its memory 2).
bool EndsWithNumber(std::string_view text, int number) {
    size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    return start < text.size() && NamesNumber(text.substr(start), number);
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& ch : lowered) ch = LowerCase(ch);
    return lowered;
}

// A short text's hash, eight bytes at a time, each mixed in by a multiplication.
uint64_t TextHash(std::string_view text) {
    constexpr uint64_t Mix = 0x9E3779B97F4A7C15ull;
    uint64_t hash = text.size() * Mix;
    const char* at = text.data();
    size_t left = text.size();
    for (; left >= 8; left -= 8, at += 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * Mix;
        hash ^= hash >> 29;
    }
    uint64_t tail = 0;
    if (left > 0 && text.size() >= 8) {
        std::memcpy(&tail, text.data() + text.size() - 8, 8);  // the last word, overlapping
    } else {
        for (size_t byte = 0; byte < left; ++byte)
            tail |= static_cast<uint64_t>(static_cast<unsigned char>(at[byte])) << (8 * byte);
    }
    hash = (hash ^ tail) * Mix;
    return hash ^ (hash >> 32);
}

}  // namespace

std::string Utf8FromCp437(std::string_view text) {
    std::string scratch;
    const std::string_view utf8 = Utf8View(text, scratch);
    return utf8.data() == scratch.data() ? scratch : std::string(utf8);
}

void TakenKeys::Clear() {
    texts_.clear();
    used_ = 0;
    if (++round_ == 0) {  // the rounds went round: every slot empty again for real
        std::fill(slots_.begin(), slots_.end(), Slot{});
        round_ = 1;
    }
}

void TakenKeys::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.round != round_) continue;
        size_t at = slot.hash & mask;
        while (slots_[at].round == round_) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

bool TakenKeys::Take(std::string_view whereAndKey) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = TextHash(whereAndKey);
    const size_t mask = slots_.size() - 1;
    size_t slotAt = hash & mask;
    for (; slots_[slotAt].round == round_; slotAt = (slotAt + 1) & mask) {
        const Slot& slot = slots_[slotAt];
        if (slot.hash == hash && std::string_view(texts_).substr(slot.start, slot.length) == whereAndKey) return false;
    }
    slots_[slotAt] = {hash, static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(whereAndKey.size()), round_};
    texts_.append(whereAndKey);
    ++used_;
    return true;
}

void SettingFieldMaker::BeginReport(std::string_view slug) {
    report_.assign(slug);
    takenKeys_.Clear();
}

const SettingFields& SettingFieldMaker::Make(const SettingPlace& place, const Setting& setting) {
    SettingFields& fields = fields_;
    fields.dump = dump_;
    fields.report = report_;
    fields.section = Utf8View(TrimmedView(place.section), section_);
    fields.index = place.index;
    const std::string_view label = SettingLabel(setting.label);
    fields.label = Utf8View(label, label_);

    // The key as the setting gives it (or its label), numbered when its (section, index)
    // has it already. Section and index are joined with characters no key or page heading
    // holds.
    std::string_view key = setting.key.empty() ? label : setting.key;
    if (!IsSettingKey(key)) {
        MakeSettingKey(key, key_);
        // A value with no label of its own (a lone cell) still has a key.
        if (key_.empty()) key_ = "value";
        key = key_;
    }
    fields.keyNumbered = !takenKeys_.Take(Where(place.section, place.index, key));
    if (fields.keyNumbered) {
        int count = 2;
        while (!takenKeys_.Take(Where(place.section, place.index, key, count))) ++count;
        char number[16];
        std::string numbered(key);
        numbered.append("_").append(IntegerText(count, number));
        key_ = std::move(numbered);
        key = key_;
    }
    fields.key = key;

    fields.type = setting.value.type;
    fields.number = setting.value.number;
    fields.valueText = Utf8View(setting.value.text, valueText_);
    fields.flag = setting.value.flag;
    fields.unit = Utf8View(setting.unit, unit_);
    fields.text = Utf8View(TrimmedView(setting.text), text_);
    fields.address = setting.address;
    fields.bytes = setting.bytes;
    ReadRaw(setting.address, setting.bytes, raw_);
    fields.raw = raw_;
    fields.alsoAddress = setting.alsoAt.address;
    fields.alsoBytes = setting.alsoAt.bytes;
    if (fields.alsoBytes > 0) ReadRaw(fields.alsoAddress, fields.alsoBytes, alsoRaw_);
    fields.alsoRaw = fields.alsoBytes > 0 ? std::string_view(alsoRaw_) : std::string_view();
    fields.secret = setting.secret;
    fields.redacted = redact_;
    fields.withheld = redact_ && setting.secret;
    fields.picture = place.picture;
    fields.role = setting.role;
    fields.part = setting.part;
    // A list's count is what a redacted run shows in place of the list.
    fields.count = fields.withheld ? setting.count : std::nullopt;
    if (fields.withheld) {
        // Nothing of it is passed on, so no form can write it.
        fields.type = SettingType::Null;
        fields.number = 0;
        fields.flag = false;
        fields.valueText = {};
        fields.text = {};
        fields.raw = {};
        fields.alsoRaw = {};
    }
    return fields;
}

std::string_view SettingFieldMaker::Where(std::string_view section, std::optional<int> index, std::string_view key,
                                          int count) {
    char indexDigits[16], countDigits[16];
    const std::string_view indexText = index ? IntegerText(*index, indexDigits) : std::string_view();
    const std::string_view countText = count > 1 ? IntegerText(count, countDigits) : std::string_view();
    const size_t length = section.size() + 2 + indexText.size() + key.size() + (countText.empty() ? 0 : 1 + countText.size());
    // The room is kept at its largest, so no call fills it first.
    if (where_.size() < length) where_.resize(std::max(length, 2 * where_.size()));
    char* at = where_.data();
    const auto put = [&at](std::string_view text) {
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    put(section);
    *at++ = '\x1F';
    put(indexText);
    *at++ = '\x1F';
    put(key);
    if (!countText.empty()) {
        *at++ = '_';
        put(countText);
    }
    return {where_.data(), length};
}

void SettingFieldMaker::ReadRaw(int address, int bytes, std::string& raw) const {
    constexpr int MemorySize = ConfigImage::MaxRows * 16;
    // Nothing before the memory or past its end is read.
    const int first = address < 0 ? MemorySize : std::min(address, MemorySize);
    const int last = std::clamp(address + std::max(0, bytes), first, MemorySize);
    raw.resize(static_cast<size_t>(last - first) * 2);
    char* out = raw.data();  // taken once: a store through operator[] reads it again
    for (int at = first; at < last; ++at) {
        const uint8_t byte = image_.ImageByte(MemoryAddress{at});
        const bool masked = secretBytes_ != nullptr && secretBytes_->Holds(at);
        *out++ = masked ? '*' : HexDigits[byte >> 4];
        *out++ = masked ? '*' : HexDigits[byte & 15];
    }
}

std::vector<SettingFields> FieldsOf(const std::vector<SettingRecord>& records) {
    return {records.begin(), records.end()};
}

std::string_view TextBlocks::Keep(std::string_view text) {
    if (text.empty()) return {};
    if (static_cast<size_t>(end_ - at_) < text.size()) {
        const size_t size = std::max(BlockSize, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        at_ = blocks_.back().get();
        end_ = at_ + size;
    }
    std::memcpy(at_, text.data(), text.size());
    const std::string_view kept(at_, text.size());
    at_ += text.size();
    return kept;
}

// The text the stream writes, and the writers of its forms. The text is handed on in
// pieces of about PieceSize, so that it stays in the same few pages of memory.
struct SettingsStreamWriter::Output {
    static constexpr size_t PieceSize = 64 * 1024;
    explicit Output(char separator) : csv(separator) {}
    TextBuffer text{PieceSize + 4096};
    LineWriter line{text};
    RecordLineWriter record{text};
    DocumentWriter document{text};
    CsvFieldWriter csv;
};

SettingsStreamWriter::SettingsStreamWriter(const ConfigImage& image, SettingsForm form, const ExportHeader& header,
                                           TextPieces pieces, char separator, SeveralDumpsPart part, bool redact,
                                           const SecretBytes* secretBytes)
    : maker_(image), form_(form), pieces_(std::move(pieces)), output_(std::make_unique<Output>(separator)) {
    if (part.nameDump) maker_.NameDump(header.dump);
    maker_.SetRedaction(redact, secretBytes);
    switch (form_) {
        case SettingsForm::JsonLines: WriteHeaderLine(output_->text, output_->line, header); break;
        case SettingsForm::Json:
            output_->document.StartObject();
            WriteHeaderFields(output_->document, header);
            output_->document.Key("reports");
            output_->document.StartArray();
            break;
        case SettingsForm::Csv:
            if (part.csvHeader) output_->text.Append(CsvHeaderRow(separator, part.nameDump, redact));
            break;
    }
}

SettingsStreamWriter::~SettingsStreamWriter() = default;

void SettingsStreamWriter::BeginReport(std::string_view slug, char letter, std::string_view title) {
    maker_.BeginReport(slug);
    if (form_ != SettingsForm::Json) return;
    CloseReport();
    DocumentWriter& writer = output_->document;
    inReport_ = true;
    writer.StartObject();
    writer.Key("report");
    String(writer, slug);
    writer.Key("letter");
    String(writer, std::string_view(&letter, 1));
    writer.Key("title");
    String(writer, Utf8FromCp437(title));
    writer.Key("settings");
    writer.StartArray();
}

void SettingsStreamWriter::Add(const SettingPlace& place, const Setting& setting) {
    if (form_ == SettingsForm::Json && !inReport_) BeginReport({}, 0, {});
    const SettingFields& fields = maker_.Make(place, setting);
    switch (form_) {
        case SettingsForm::JsonLines: WriteSettingLine(output_->text, output_->record, fields); break;
        case SettingsForm::Json: WriteSettingJson(output_->document, fields); break;
        case SettingsForm::Csv: AppendCsvRow(output_->text, fields, output_->csv); break;
    }
    if (output_->text.Size() >= Output::PieceSize) {
        pieces_(output_->text.View());
        output_->text.Clear();
    }
}

void SettingsStreamWriter::CloseReport() {
    if (!inReport_) return;
    output_->document.EndArray();
    output_->document.EndObject();
    inReport_ = false;
}

void SettingsStreamWriter::Finish() {
    if (form_ == SettingsForm::Json) {
        CloseReport();
        DocumentWriter& writer = output_->document;
        writer.EndArray();
        writer.EndObject();
        output_->text.Put('\n');
    }
    pieces_(output_->text.View());
    output_->text.Clear();
}


std::string JsonHeaderLine(const ExportHeader& header) {
    TextBuffer buffer;
    LineWriter writer(buffer);
    WriteHeaderLine(buffer, writer, header);
    return std::string(buffer.View());
}

std::string JsonSettingLine(const SettingFields& record) {
    TextBuffer buffer;
    LineWriter writer(buffer);
    WriteSettingLine(buffer, writer, record);
    return std::string(buffer.View());
}

std::string CsvField(std::string_view field, char separator) {
    TextBuffer written;
    CsvFieldWriter(separator).Field(written, field);
    return std::string(written.View());
}

std::string ValueFieldText(const SettingFields& record) {
    char buffer[40];
    return std::string(ValueFieldView(record, buffer));
}

std::string CsvLine(const std::vector<std::string_view>& fields, char separator) {
    const CsvFieldWriter csv(separator);
    TextBuffer line;
    for (size_t index = 0; index < fields.size(); ++index) {
        if (index > 0) line.Put(separator);
        csv.Field(line, fields[index]);
    }
    line.Append("\r\n");
    return std::string(line.View());
}

std::string CsvHeaderRow(char separator, bool dumpColumn, bool withheldColumn) {
    std::vector<std::string_view> columns;
    if (dumpColumn) columns.push_back("dump");
    for (const char* column :
         {"report", "section", "index", "key", "label", "value", "unit", "text", "address", "bytes", "raw", "secret"})
        columns.push_back(column);
    if (withheldColumn) {
        columns.push_back("withheld");
        columns.push_back("count");
    }
    return CsvLine(columns, separator);
}

std::string CsvRow(const SettingFields& record, char separator) {
    TextBuffer row;
    AppendCsvRow(row, record, CsvFieldWriter(separator));
    return std::string(row.View());
}

bool SettingMatches(const SettingFields& record, std::string_view words) {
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

bool SaysEntryNumber(const SettingFields& record) {
    return record.index && (EndsWithNumber(record.section, *record.index) || NamesNumber(record.label, *record.index));
}

std::string FoundSettingLine(const ExportedReport& report, const SettingFields& record) {
    std::string line(1, report.letter);
    line.append(" ").append(report.title);
    if (!record.section.empty()) line.append(": ").append(record.section);
    if (record.index && !SaysEntryNumber(record)) line.append(" #").append(std::to_string(*record.index));
    line.append(": ");
    return line.append(record.label).append(" = ").append(record.withheld ? WithheldWords(record) : record.text).append("\n");
}

std::string WithheldWords(const SettingFields& record) {
    if (!record.count) return "withheld";
    return std::to_string(*record.count) + (*record.count == 1 ? " code" : " codes") + ", withheld";
}

// One change or comparison line: the same writer and fields as the export's lines.
struct JsonLineWriter::Output {
    TextBuffer buffer;
    LineWriter writer{buffer};
};

JsonLineWriter::JsonLineWriter() : output_(std::make_unique<Output>()) { output_->writer.StartObject(); }

JsonLineWriter::~JsonLineWriter() = default;

void JsonLineWriter::Text(std::string_view key, std::string_view text) {
    output_->writer.Key(key);
    String(output_->writer, text);
}

void JsonLineWriter::Place(const SettingRecord& record) {
    const SettingFields fields = record.Fields();
    WriteNameFields(output_->writer, fields);
    output_->writer.Key("secret");
    output_->writer.Bool(fields.secret);
}

void JsonLineWriter::Side(std::string_view key, const SettingRecord* record) {
    LineWriter& writer = output_->writer;
    writer.Key(key);
    if (record == nullptr) {
        writer.Null();
        return;
    }
    const SettingFields fields = record->Fields();
    writer.StartObject();
    WriteValueFields(writer, fields);
    WriteWithheldFields(writer, fields);
    writer.EndObject();
}

void JsonLineWriter::BeginObject(std::string_view key) {
    output_->writer.Key(key);
    output_->writer.StartObject();
}

void JsonLineWriter::EndObject() { output_->writer.EndObject(); }

std::string JsonLineWriter::Finish() {
    output_->writer.EndObject();
    output_->buffer.Put('\n');
    return std::string(output_->buffer.View());
}

}  // namespace telvaran
