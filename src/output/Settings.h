#pragma once
// The settings behind the report pages. A report hands each value it shows to the writer
// as a Setting in the same step that puts it on its line, so the page and the exported
// data come from one source and cannot disagree. Without a sink (every screen, printer
// and file run) a setting costs nothing but its line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

enum class SettingType { Null, Number, Text, Flag, NumberList };

// A picture of a section's settings the report declares, for the forms that draw one
// (the HTML page): the scheduler's setpoints on a week grid, a courtesy tone's segments
// on a time line.
enum class SectionPicture : unsigned char { None, WeekGrid, ToneTimeline };
// What a setting stands for in its section's picture.
enum class PictureRole : unsigned char { None, Time, Days, MacroSet, Action, Delay, PitchA, PitchB, Duration, Level };

// A setting's typed value: a number as the page rounds it (600, 2.5, 0.02777778), a text
// for words, codes and digits (leading zeros kept), a flag for on/off, a list of whole
// numbers in ascending order (a table of listed prefixes), or nothing where the page
// says the setting is off, not programmed, erased or invalid.
struct SettingValue {
    SettingType type = SettingType::Null;
    double number = 0;
    std::string_view text;
    bool flag = false;

    static SettingValue None() { return {}; }
    static SettingValue Number(double value) { return {SettingType::Number, value, {}, false}; }
    static SettingValue Text(std::string_view value) { return {SettingType::Text, 0, value, false}; }
    static SettingValue Flag(bool value) { return {SettingType::Flag, 0, {}, value}; }
    // The numbers as their digits, one blank between each two ("200 201 305").
    static SettingValue NumberList(std::string_view numbers) { return {SettingType::NumberList, 0, numbers, false}; }
};

// Bytes of memory a value is made of: bytes from address on; no bytes, none.
struct MemorySpan {
    int address = 0;
    int bytes = 0;
};

// The number a page's number text stands for: " .5" is 0.5, " 2.777778E-02" 0.02777778,
// a double-precision "D" exponent as "E". Text that holds no number gives nothing.
std::optional<double> NumberTextValue(std::string_view numberText);

// One setting as a report shows it. The views need to live only for the call that hands
// the setting over: a sink copies what it keeps.
struct Setting {
    // The page's label; dot leaders and blanks at its end are allowed (the sink trims
    // them). In a table or grid, the column or row heading the value stands under.
    std::string_view label;
    // The value as the page prints it after the label; blanks at either end are trimmed.
    std::string_view text;
    SettingValue value;
    std::string_view unit;  // "s", "ms", "Hz", "dB", ...; empty: none
    int address = 0;        // memory address of its first byte in the image
    int bytes = 1;          // how many bytes hold it, from address on
    // A second place the value is read from, where its bytes lie apart (a TM-274
    // frequency: its band byte, and the digits of its remote base memory).
    MemorySpan alsoAt;
    // Gives control of the repeater or names a person's phone: prefixes, access, unlock
    // and user access codes, autopatch codes, autodial and pager numbers.
    bool secret = false;
    // A stable word for the label; empty: made from the label by SettingKey.
    std::string_view key;
    // A secret's widest text (the longest value its field can hold): a withheld value
    // is always this many "*", so not even its length shows; 0: the text's own length.
    int width = 0;
    // What it is in its section's picture, and which part of the picture it belongs to
    // (a tone's segment, from 1).
    PictureRole role = PictureRole::None;
    int part = 0;
    // A list's record (the enabled user access codes): how many entries it holds. A
    // redacted run shows it in place of the withheld list, which then tells neither
    // which entries there are nor, by their indexes, what they are.
    std::optional<int> count;
};

// The usual setting of a word or code of the report's own: its text is its value, in
// the one byte at address.
inline Setting TextSetting(std::string_view label, std::string_view text, int address) {
    return {.label = label, .text = text, .value = SettingValue::Text(text), .address = address};
}

// Where a setting stands on its page: the heading above it ("Courtesy Tone 3"), empty
// for none, and the entry's number where the report numbers its entries; and the line
// the writer made of its pieces, with the column its text begins at there (no line: a
// list, whose parts stand on lines of their own, or a run that makes no lines, such as
// the data forms').
struct SettingPlace {
    std::string_view section;
    std::optional<int> index;
    SectionPicture picture = SectionPicture::None;
    std::string_view line;
    size_t column = 0;
};

// The label made a stable word: lower case, every run of other characters one "_", none
// at either end ("Repeater Timeout LONG" -> "repeater_timeout_long").
std::string SettingKey(std::string_view label);
// The same into key, whose room is kept from one setting to the next.
void MakeSettingKey(std::string_view label, std::string& key);
// The label without its dot leaders, a closing "=" or ":", and blanks at either end.
std::string_view SettingLabel(std::string_view label);

// Receives the settings of a run, in page order.
class SettingsSink {
public:
    virtual ~SettingsSink() = default;
    // The settings handed over from now on belong to this report.
    virtual void BeginReport(std::string_view /*slug*/, char /*letter*/, std::string_view /*title*/) {}
    virtual void Add(const SettingPlace& place, const Setting& setting) = 0;
    // A part of a list's value as a line shows it, blanks of its field included (the list
    // itself is added once).
    virtual void AddPart(const SettingPlace& /*place*/, const Setting& /*list*/, std::string_view /*part*/) {}
};

// The memory bytes a redacted run withholds: those of every secret setting (in each of
// its places). Every other setting's stored bytes show them masked.
class SecretBytes {
public:
    SecretBytes();
    void Mark(int address, int bytes);
    // A secret setting's bytes.
    void Mark(const Setting& setting);
    bool Holds(int address) const;

private:
    std::vector<bool> secret_;
};

}  // namespace telvaran
