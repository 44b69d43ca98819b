#pragma once
// The macro set item catalogue held as data, and the one walk that interprets it.
//
// A macro set is a 27-byte record (offsets 0-25 decoded, 26 never read) and, in
// expanded images, an extension row (offsets 0-13 decoded). Every catalogue row gives
// one report line from bits of the byte at the reading position; the position moves on
// by one byte exactly where the rows pass to the next offset.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/ConfigImage.h"
#include "output/Settings.h"
#include "output/SettingsDictionary.h"
#include "reports/LineText.h"

namespace telvaran {

enum class MacroItemKind {
    FlagItem,    // one bit: lineOne or lineZero
    ChoiceItem,  // 2-8 bits as a number: label + the listed text, or label + fallback
    DigitItem,   // four bits, one decimal digit: label + " 4", or label + " invalid."
    PlCodeItem,  // six bits: label + the value + 1 ("PL code is # 1" to "# 64")
    AzimuthItem, // seven bits in steps of 4 degrees, up to 360
    ToneItem,    // a whole byte looked up by its hexadecimal text in the ToneCodeTable
};

struct ItemBit {
    int offset = 0;  // record (or extension) offset of the byte
    int bit = 0;     // 0 least significant - 7 most significant
};

struct ChoiceText {
    int value;
    std::string_view text;
};

struct MacroItem {
    MacroItemKind kind = MacroItemKind::FlagItem;
    std::array<ItemBit, 8> bits{};  // most significant first
    int bitCount = 0;
    std::string_view lineOne;       // FlagItem
    std::string_view lineZero;      // FlagItem
    std::string_view label;         // every other kind: the text before the value
    std::span<const ChoiceText> choices;  // ChoiceItem
    std::string_view fallback;      // ChoiceItem: every value not listed; empty when all are
    // The setting's key where its label would repeat within a set (several lines start
    // "Link 1 "), or where the line has no label at all; empty: made from the label.
    std::string_view key;
    // The setting's label where the words the line shares with its other values would
    // not tell it from another setting of the set ("Link 3 offset direction" for "Link 3
    // MINUS offset"); empty: the line's own words.
    std::string_view name;
    std::string_view detailKey;     // ToneItem: the key of the tone's frequency
    std::string_view detailName;    // ToneItem: the label of the tone's frequency

    // ChoiceItem: the listed words after the label are numbers ("Tail message 1"), or
    // OFF for none.
    bool numbers = false;

    // Where a line's label ends, made from the texts above as the catalogue is built:
    // a choice's label, or the words all its lines start with; a flag's words both its
    // lines start with (labelAtEnd false), or else end with (labelAtEnd true).
    size_t labelLength = 0;
    bool labelAtEnd = false;

    constexpr MacroItem Numbered() const {
        MacroItem numbered = *this;
        numbered.numbers = true;
        return numbered;
    }
    constexpr MacroItem Keyed(std::string_view settingKey, std::string_view settingName = {}) const {
        MacroItem keyed = *this;
        keyed.key = settingKey;
        keyed.name = settingName;
        return keyed;
    }

    constexpr std::span<const ItemBit> Bits() const { return {bits.data(), static_cast<size_t>(bitCount)}; }
    constexpr int FirstOffset() const {
        int first = bitCount > 0 ? bits[0].offset : 0;
        for (const ItemBit& b : Bits()) first = b.offset < first ? b.offset : first;
        return first;
    }
    constexpr int LastOffset() const {
        int last = bitCount > 0 ? bits[0].offset : 0;
        for (const ItemBit& b : Bits()) last = b.offset > last ? b.offset : last;
        return last;
    }
};

// --- row builders, so the catalogue reads like the tables it comes from ---

// The longest start of both texts that ends after a blank: the words a choice's or a
// flag's lines share ("Access mode " of "Access mode A" and "Access mode INVALID").
constexpr size_t SharedLeadingWords(std::string_view a, std::string_view b) {
    size_t shared = 0;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == ' ') shared = i + 1;
    return shared;
}

// The longest end of both texts that starts with a blank, without that blank.
constexpr size_t SharedTrailingWords(std::string_view a, std::string_view b) {
    size_t shared = 0;
    for (size_t i = 1; i <= a.size() && i <= b.size() && a[a.size() - i] == b[b.size() - i]; ++i)
        if (a[a.size() - i] == ' ') shared = i - 1;
    return shared;
}

// A choice's label: its own, or the words of all its lines before the value.
constexpr MacroItem WithChoiceLabel(MacroItem item) {
    item.labelLength = item.label.size();
    if (item.label.empty() && !item.choices.empty()) {
        const std::string_view first = item.choices.front().text;
        size_t shared = first.size();
        for (const ChoiceText& choice : item.choices) shared = std::min(shared, SharedLeadingWords(first, choice.text));
        if (!item.fallback.empty()) shared = std::min(shared, SharedLeadingWords(first, item.fallback));
        item.labelLength = shared;
    }
    return item;
}

constexpr MacroItem WithBits(MacroItem item, int offset, std::initializer_list<int> bits) {
    for (int bit : bits) {
        if (item.bitCount < static_cast<int>(item.bits.size())) item.bits[item.bitCount] = {offset, bit};
        ++item.bitCount;
    }
    return item;
}

constexpr MacroItem Flag(int offset, int bit, std::string_view lineOne, std::string_view lineZero) {
    MacroItem item = WithBits({}, offset, {bit});
    item.kind = MacroItemKind::FlagItem;
    item.lineOne = lineOne;
    item.lineZero = lineZero;
    item.labelLength = SharedLeadingWords(lineOne, lineZero);
    if (item.labelLength == 0) {
        item.labelLength = SharedTrailingWords(lineOne, lineZero);
        item.labelAtEnd = item.labelLength > 0;
    }
    return item;
}

constexpr MacroItem Choice(int offset, std::initializer_list<int> bits, std::span<const ChoiceText> choices,
                           std::string_view fallback, std::string_view label = {}) {
    MacroItem item = WithBits({}, offset, bits);
    item.kind = MacroItemKind::ChoiceItem;
    item.choices = choices;
    item.fallback = fallback;
    item.label = label;
    return WithChoiceLabel(item);
}

// A number the bits make, shown after its label.
constexpr MacroItem NumberItem(MacroItemKind kind, int offset, std::initializer_list<int> bits, std::string_view label) {
    MacroItem item = WithBits({}, offset, bits);
    item.kind = kind;
    item.label = label;
    item.labelLength = label.size();
    return item;
}

constexpr MacroItem Digit(int offset, std::initializer_list<int> bits, std::string_view label) {
    return NumberItem(MacroItemKind::DigitItem, offset, bits, label);
}

constexpr MacroItem PlCode(int offset, std::initializer_list<int> bits, std::string_view label) {
    return NumberItem(MacroItemKind::PlCodeItem, offset, bits, label);
}

constexpr MacroItem Azimuth(int offset, std::initializer_list<int> bits, std::string_view label) {
    return NumberItem(MacroItemKind::AzimuthItem, offset, bits, label);
}

constexpr MacroItem Tone(int offset, std::string_view label, std::string_view frequencyKey,
                         std::string_view frequencyName) {
    MacroItem item = WithBits({}, offset, {7, 6, 5, 4, 3, 2, 1, 0});
    item.kind = MacroItemKind::ToneItem;
    item.label = label;
    item.labelLength = label.size();
    item.detailKey = frequencyKey;
    item.detailName = frequencyName;
    return item;
}

// A choice whose bits come from two neighbouring offsets: the high bits from the later
// byte, the low bits from the earlier one (read first, then the position moves on).
constexpr MacroItem ChoiceAcross(int highOffset, std::initializer_list<int> highBits, int lowOffset,
                                 std::initializer_list<int> lowBits, std::span<const ChoiceText> choices,
                                 std::string_view fallback) {
    MacroItem item = WithBits(WithBits({}, highOffset, highBits), lowOffset, lowBits);
    item.kind = MacroItemKind::ChoiceItem;
    item.choices = choices;
    item.fallback = fallback;
    return WithChoiceLabel(item);
}

// --- the catalogue ---

struct MacroCatalog {
    std::span<const MacroItem> recordItems;    // in report order, offsets 0 to recordLastOffset
    int recordLastOffset = 0;
    std::span<const MacroItem> extensionItems; // in report order, offsets 0 to extensionLastOffset
    int extensionLastOffset = 0;
    // Line numbers (from 1) after which the report asks whether it is stopped; extension
    // lines are numbered from 1 after the separating line.
    std::span<const int> recordStopChecks;
    std::span<const int> extensionStopChecks;
};

const MacroCatalog& MacroSetCatalog();

inline constexpr int MacroSetCount = 10;
inline constexpr int MacroRecordBytes = 27;
inline constexpr int MacroExtensionFirstRow = 457;
inline constexpr std::string_view MacroExtensionHeading = "-----------TM274 Information-----------";

// The first byte of each set's record.
inline constexpr std::array<ByteCursor, MacroSetCount> MacroSetPositions{{
    {3, 9}, {5, 4}, {140, 5}, {141, 16}, {143, 11}, {145, 6}, {147, 1}, {148, 12}, {150, 7}, {152, 2},
}};
inline constexpr ByteCursor MacroExtensionPosition(int set) { return {MacroExtensionFirstRow + set, 1}; }

// --- the start-up check ---

struct CatalogProblem {
    std::string_view part;  // "record", "extension" or "stop checks"
    int row;                // catalogue row (or stop check) from 1
    std::string_view what;
};

namespace catalog_check {

constexpr std::optional<std::string_view> RowProblem(const MacroItem& item) {
    using K = MacroItemKind;
    if (item.bitCount < 1 || item.bitCount > 8) return "bit count outside 1-8";
    const auto bits = item.Bits();
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i].bit < 0 || bits[i].bit > 7) return "bit outside 0-7";
        for (size_t j = 0; j < i; ++j)
            if (bits[j].offset == bits[i].offset && bits[j].bit == bits[i].bit) return "bit listed twice";
    }
    if (item.LastOffset() - item.FirstOffset() > 1) return "bits spread over more than two neighbouring offsets";
    auto needs = [&](int count) { return item.bitCount == count; };
    switch (item.kind) {
        case K::FlagItem:
            if (!needs(1)) return "flag item not of one bit";
            if (item.lineOne.empty() || item.lineZero.empty()) return "flag item without both texts";
            return std::nullopt;
        case K::ChoiceItem: {
            if (item.bitCount < 2) return "choice item of fewer than two bits";
            if (item.choices.empty()) return "choice item without texts";
            const int values = 1 << item.bitCount;
            for (size_t i = 0; i < item.choices.size(); ++i) {
                const ChoiceText& choice = item.choices[i];
                if (choice.value < 0 || choice.value >= values) return "choice value does not fit its bits";
                if (choice.text.empty()) return "choice value without text";
                for (size_t j = 0; j < i; ++j)
                    if (item.choices[j].value == choice.value) return "choice value listed twice";
            }
            if (item.fallback.empty() && static_cast<int>(item.choices.size()) != values)
                return "choice item without fallback text for its unlisted values";
            return std::nullopt;
        }
        case K::DigitItem:
            if (!needs(4)) return "digit item not of four bits";
            break;
        case K::PlCodeItem:
            if (!needs(6)) return "PL code item not of six bits";
            break;
        case K::AzimuthItem:
            if (!needs(7)) return "azimuth item not of seven bits";
            break;
        case K::ToneItem:
            if (!needs(8)) return "tone item not of a whole byte";
            break;
    }
    if (item.label.empty()) return "item without label";
    return std::nullopt;
}

constexpr std::optional<CatalogProblem> PartProblem(std::string_view part, std::span<const MacroItem> items,
                                                    int lastOffset) {
    if (items.empty()) return CatalogProblem{part, 0, "no rows"};
    int offset = 0;  // where the reading position stands
    for (size_t i = 0; i < items.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        if (auto problem = RowProblem(items[i])) return CatalogProblem{part, row, *problem};
        if (items[i].FirstOffset() < offset) return CatalogProblem{part, row, "offset going backwards"};
        if (items[i].FirstOffset() > offset + 1) return CatalogProblem{part, row, "offset skipped"};
        offset = items[i].LastOffset();
    }
    if (items.front().FirstOffset() != 0) return CatalogProblem{part, 1, "first row not at offset 0"};
    if (offset != lastOffset) return CatalogProblem{part, static_cast<int>(items.size()), "last row not at the last offset"};
    return std::nullopt;
}

// Stop checks run over the record lines, the separating line and the extension lines:
// the first after line 1, then never more than eight lines apart.
constexpr std::optional<CatalogProblem> StopCheckProblem(const MacroCatalog& catalog) {
    constexpr int MaxGap = 8;
    const int recordLines = static_cast<int>(catalog.recordItems.size());
    const int extensionLines = static_cast<int>(catalog.extensionItems.size());
    int previous = 0, count = 0;
    auto visit = [&](int line, int first, int last) -> std::optional<std::string_view> {
        ++count;
        if (line < first || line > last) return "stop check outside its lines";
        if (line <= previous) return "stop checks not rising";
        if (previous == 0 && line != 1) return "first stop check not after the first line";
        if (line - previous > MaxGap) return "stop checks more than eight lines apart";
        previous = line;
        return std::nullopt;
    };
    for (int line : catalog.recordStopChecks)
        if (auto what = visit(line, 1, recordLines)) return CatalogProblem{"stop checks", count, *what};
    // Extension line k is line recordLines + 1 + k of the set.
    for (int line : catalog.extensionStopChecks)
        if (auto what = visit(recordLines + 1 + line, recordLines + 2, recordLines + 1 + extensionLines))
            return CatalogProblem{"stop checks", count, *what};
    if (count == 0) return CatalogProblem{"stop checks", 0, "no stop checks"};
    return std::nullopt;
}

}  // namespace catalog_check

// The first malformed row of a catalogue, or nothing when it is sound. Cheap: the real
// catalogue is checked at compile time and may be checked again at report start.
constexpr std::optional<CatalogProblem> FindCatalogProblem(const MacroCatalog& catalog) {
    if (auto problem = catalog_check::PartProblem("record", catalog.recordItems, catalog.recordLastOffset))
        return problem;
    if (auto problem = catalog_check::PartProblem("extension", catalog.extensionItems, catalog.extensionLastOffset))
        return problem;
    return catalog_check::StopCheckProblem(catalog);
}

// --- the walk ---

// One line of a set as the walk gives it: the text, and what the settings behind it are
// made of. It stands for its text wherever a line is taken as a string_view.
struct MacroLine {
    std::string_view text;
    const MacroItem* item = nullptr;  // none for the separating line
    unsigned value = 0;               // the item's bits as a number, the first listed bit highest
    int address = 0;                  // memory address of the item's first byte
    uint8_t bytes = 1;                // 2 for an item over two offsets
    bool listed = true;               // false: the fallback, "invalid" or a tone "off"
    // A tone found in the table: where its number ends and its frequency ("100.0 hz")
    // stands in the text. Kept small: every line of a walk carries them.
    uint8_t toneNumberEnd = 0;
    uint8_t frequencyStart = 0;
    uint8_t frequencyEnd = 0;

    constexpr operator std::string_view() const { return text; }
};

// The settings a line shows, in line order: none for the separating line, two for a tone
// with its frequency, else one. Their views point into the line and the catalogue.
inline constexpr size_t MaxSettingsPerLine = 2;
size_t MacroLineSettings(const MacroLine& line, std::span<Setting, MaxSettingsPerLine> settings);

// Declares the settings every line of a set can show, made as the walk makes them.
void DeclareMacroSetFields(FieldDictionary& fields);

// A reading position on a record (or extension row): it moves on one byte at a time,
// running on across row ends, only when an item needs a later offset.
class MacroReader {
public:
    explicit MacroReader(ByteCursor start) : cursor_(start) {}
    // The item's line: a flag's text as the catalogue holds it, any other put together
    // in `lineText` (one for all the lines of a walk, so valid until the next line).
    MacroLine ItemLine(const ConfigImage& image, const MacroItem& item, LineText& lineText);
    void MoveTo(int offset);

private:
    ByteCursor cursor_;
    int offset_ = 0;
};

namespace macro_walk {

// The lines of one record or extension row; stopChecks rise, so the next one due is
// the only one to look at.
template <typename Emit, typename StopTest>
bool WalkItems(const ConfigImage& image, MacroReader& reader, std::span<const MacroItem> items,
               std::span<const int> stopChecks, LineText& lineText, Emit& emit, StopTest& stopRequested) {
    auto nextCheck = stopChecks.begin();
    for (size_t i = 0; i < items.size(); ++i) {
        emit(reader.ItemLine(image, items[i], lineText));
        const int line = static_cast<int>(i) + 1;
        while (nextCheck != stopChecks.end() && *nextCheck < line) ++nextCheck;
        if (nextCheck != stopChecks.end() && *nextCheck == line) {
            ++nextCheck;
            if (stopRequested()) return false;
        }
    }
    return true;
}

}  // namespace macro_walk

// Emits the lines of one set (its record, then in expanded images the separating line
// and the extension) through emit(MacroLine), asking stopRequested() at the
// catalogue's stop checks; returns false as soon as it says stop. Both are called for
// every line, so they are taken as they come rather than behind a wrapper.
template <typename Emit, typename StopTest>
bool WalkMacroSet(const ConfigImage& image, int set, const MacroCatalog& catalog, Emit&& emit,
                  StopTest&& stopRequested) {
    if (set < 0 || set >= MacroSetCount) return true;
    LineText lineText;
    MacroReader record(MacroSetPositions[set]);
    if (!macro_walk::WalkItems(image, record, catalog.recordItems, catalog.recordStopChecks, lineText, emit,
                               stopRequested))
        return false;
    // The record's last byte (offset 26) is passed over, never read.
    record.MoveTo(catalog.recordLastOffset + 1);
    // Standard images have no extension rows: rows above 384 are never touched.
    if (!image.Expanded()) return true;
    emit(MacroLine{.text = MacroExtensionHeading});
    MacroReader extension(MacroExtensionPosition(set));
    return macro_walk::WalkItems(image, extension, catalog.extensionItems, catalog.extensionStopChecks, lineText,
                                 emit, stopRequested);
}

}  // namespace telvaran
