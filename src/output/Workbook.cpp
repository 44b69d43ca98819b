#include "output/Workbook.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

namespace telvaran {

namespace {

// The format's limits: a sheet's rows and columns, a cell's characters, a sheet name's.
constexpr size_t MostRows = 1048576, MostColumns = 16384, LongestText = 32767, LongestSheetName = 31;
// Without the archive format's 64-bit extension: entries and offsets in 16 and 32 bits.
constexpr size_t MostEntries = 0xFFFF, LargestArchive = 0xFFFFFFFF;

constexpr std::string_view XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view RelationshipNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view DocumentRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Every part but the workbook, its styles, its shared strings and the properties is a
// sheet, so the sheets' type is the default for .xml and this part is the same for
// every workbook (and can come first in the archive, where file-type guessers look).
constexpr std::string_view ContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "</Types>";

constexpr std::string_view PackageRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "</Relationships>";

// Style 0 every cell's, 1 the header row's (bold).
constexpr std::string_view Styles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// CRC-32 of the archive format (reflected polynomial 0xEDB88320), eight bytes a step
// ("slicing by 8"): a byte a step costs more than writing the XML did.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        tables[0][byte] = crc;
    }
    for (uint32_t byte = 0; byte < 256; ++byte)
        for (size_t slice = 1; slice < 8; ++slice)
            tables[slice][byte] = (tables[slice - 1][byte] >> 8) ^ tables[0][tables[slice - 1][byte] & 0xFF];
    return tables;
}

constexpr CrcTables Crc = MakeCrcTables();

uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    for (; left >= 8; left -= 8, at += 8) {
        const uint32_t low = crc ^ (uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24);
        crc = Crc[7][low & 0xFF] ^ Crc[6][(low >> 8) & 0xFF] ^ Crc[5][(low >> 16) & 0xFF] ^ Crc[4][low >> 24] ^
              Crc[3][at[4]] ^ Crc[2][at[5]] ^ Crc[1][at[6]] ^ Crc[0][at[7]];
    }
    for (; left > 0; --left, ++at) crc = (crc >> 8) ^ Crc[0][(crc ^ *at) & 0xFF];
    return ~crc;
}

}  // namespace

// Twice the room, or as much as a piece needs; the room is filled a stretch at a time,
// the pages about to be written, so that reserved memory stays untouched.
void WorkbookBytes::Grow(size_t count) {
    constexpr size_t Stretch = 65536;
    if (data_.capacity() - size_ < count) Reserve(std::max(2 * data_.capacity(), size_ + count + Stretch));
    data_.resize(std::min(data_.capacity(), size_ + count + Stretch));
}

namespace {

using Bytes = WorkbookBytes;

void PutLittleEndian(Bytes& to, uint32_t value, int bytes) {
    for (int byte = 0; byte < bytes; ++byte) to.Append(static_cast<char>(value >> (8 * byte)));
}

void SetLittleEndian(Bytes& in, size_t at, uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) in.At(at)[byte] = static_cast<char>(value >> (8 * byte));
}

// Writing at a pointer into room made beforehand: a piece of markup, a whole number's
// digits, a column's letters.
template <size_t Size>
char* Put(char* to, const char (&text)[Size]) {
    std::memcpy(to, text, Size - 1);
    return to + Size - 1;
}

char* PutNumber(char* to, unsigned long long number) {
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    size_t digits = 1;
    for (unsigned long long ten = 10; digits < 20 && number >= ten; ten *= 10) ++digits;
    char* end = to + digits;
    for (; number >= 100; number /= 100) std::memcpy(end -= 2, Pairs + 2 * (number % 100), 2);
    if (number >= 10)
        std::memcpy(end - 2, Pairs + 2 * number, 2);
    else
        end[-1] = static_cast<char>('0' + number);
    return to + digits;
}

// A, B, ... Z, AA, ... XFD.
char* PutColumn(char* to, size_t column) {
    if (column < 26) {
        *to = static_cast<char>('A' + column);
        return to + 1;
    }
    char letters[4];
    char* start = letters + sizeof letters;
    for (size_t rest = column + 1; rest > 0; rest = (rest - 1) / 26) *--start = static_cast<char>('A' + (rest - 1) % 26);
    const size_t count = static_cast<size_t>(letters + sizeof letters - start);
    std::memcpy(to, start, count);
    return to + count;
}

void AppendNumber(Bytes& to, size_t number) { to.Commit(PutNumber(to.Room(20), number)); }

void AppendColumn(Bytes& to, size_t column) { to.Commit(PutColumn(to.Room(3), column)); }

// From A1 to the last cell (rows and columns counted from 1), or A1 alone.
void AppendRange(Bytes& to, size_t rows, size_t columns) {
    to.Append("A1");
    if (rows <= 1 && columns <= 1) return;
    to.Append(':');
    AppendColumn(to, std::max<size_t>(columns, 1) - 1);
    AppendNumber(to, std::max<size_t>(rows, 1));
}

bool IsControl(unsigned char ch) { return ch < 0x20 && ch != '\t' && ch != '\n'; }

// Text for an element or an attribute of the XML, where a control character (which XML
// 1.0 does not allow, tab and line feed aside) is left out.
void AppendXml(Bytes& to, std::string_view text) {
    size_t plain = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto ch = static_cast<unsigned char>(text[at]);
        std::string_view replacement;
        switch (ch) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            default:
                if (!IsControl(ch)) continue;
        }
        to.Append(text.substr(plain, at - plain));
        to.Append(replacement);
        plain = at + 1;
    }
    to.Append(text.substr(plain));
}

bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f'); }

// The bytes a cell's text cannot hold as they are: control characters, markup, and the
// underscore that may begin an escape.
constexpr std::array<bool, 256> MakeSpecialInCell() {
    std::array<bool, 256> special{};
    for (int ch = 0; ch < 0x20; ++ch) special[ch] = ch != '\t' && ch != '\n';
    special['&'] = special['<'] = special['>'] = special['_'] = true;
    return special;
}
constexpr std::array<bool, 256> SpecialInCell = MakeSpecialInCell();

// A cell's text: a control character as the format's escape _xHHHH_ (a carriage return
// too, which XML would turn into a line feed), and the underscore of a text that reads
// as such an escape escaped itself, so that every text reads back as it was.
void AppendCellText(Bytes& to, std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    size_t plain = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto ch = static_cast<unsigned char>(text[at]);
        if (!SpecialInCell[ch]) continue;
        std::string_view replacement;
        char escape[7] = {'_', 'x', '0', '0', Hex[ch >> 4], Hex[ch & 0xF], '_'};
        switch (ch) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '_':
                if (at + 6 >= text.size() || text[at + 1] != 'x' || text[at + 6] != '_' ||
                    !std::all_of(text.begin() + at + 2, text.begin() + at + 6, IsHexDigit))
                    continue;
                replacement = "_x005F_";
                break;
            default: replacement = std::string_view(escape, sizeof escape);
        }
        to.Append(text.substr(plain, at - plain));
        to.Append(replacement);
        plain = at + 1;
    }
    to.Append(text.substr(plain));
}

// What a sheet's name cannot be, or nothing.
std::string SheetNameFault(std::string_view name, const std::vector<std::string>& taken) {
    const std::string quoted = "sheet name \"" + std::string(name) + "\"";
    if (name.empty()) return "a sheet has no name";
    if (CellWidth(name) > LongestSheetName) return quoted + " is longer than 31 characters";
    if (name.find_first_of("[]:*?/\\") != std::string_view::npos) return quoted + " holds one of []:*?/\\";
    if (name.front() == '\'' || name.back() == '\'') return quoted + " begins or ends with an apostrophe";
    if (std::any_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
        return quoted + " holds a control character";
    // Spreadsheet programs take "Dump" and "DUMP" for the same sheet.
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    const auto same = [name, lower](const std::string& other) {
        return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                          [lower](char a, char b) { return lower(a) == lower(b); });
    };
    if (std::any_of(taken.begin(), taken.end(), same)) return "two sheets are named \"" + std::string(name) + "\"";
    return {};
}

// A number in the shortest digits that read back as the same number (at most 24): a
// whole one below 10^15 (exact in a double) as its digits, as a spreadsheet program
// shows it. Also the width of what a cell shows for it in the default format (ten
// digits), for its column's.
char* PutDouble(char* to, double number, size_t& width) {
    char* end;
    const double size = std::fabs(number);
    if (size < 1e15 && number == std::trunc(number) && !(number == 0 && std::signbit(number))) {
        char* digits = to;
        if (number < 0) *digits++ = '-';
        end = PutNumber(digits, static_cast<unsigned long long>(size));
        if (size < 1e10) {
            width = static_cast<size_t>(end - to);
            return end;
        }
    } else {
        end = std::to_chars(to, to + 24, number).ptr;
    }
    char shown[32];
    width = static_cast<size_t>(std::to_chars(shown, shown + sizeof shown, number, std::chars_format::general, 10).ptr - shown);
    return end;
}

// The format's column width counts the cell's padding too: 5 pixels where a digit of the
// default font is 7, kept to 1/256 of a character.
void AppendColumnWidth(Bytes& to, size_t characters) {
    AppendNumber(to, characters);
    to.Append(".7109375");
}

// 1970-01-01T00:00:00Z.
void AppendDate(Bytes& to, std::time_t moment) {
    std::tm parts{};
    gmtime_r(&moment, &parts);
    char text[20];
    const auto two = [&text](int at, int value) {
        text[at] = static_cast<char>('0' + value / 10 % 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    const int year = parts.tm_year + 1900;
    two(0, year / 100);
    two(2, year % 100);
    text[4] = '-';
    two(5, parts.tm_mon + 1);
    text[7] = '-';
    two(8, parts.tm_mday);
    text[10] = 'T';
    two(11, parts.tm_hour);
    text[13] = ':';
    two(14, parts.tm_min);
    text[16] = ':';
    two(17, parts.tm_sec);
    text[19] = 'Z';
    to.Append(std::string_view(text, sizeof text));
}

}  // namespace

size_t CellWidth(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

WorkbookWriter::WorkbookWriter(WorkbookProperties properties, size_t expectedBytes)
    : properties_(std::move(properties)) {
    archive_.Reserve(expectedBytes);
    StartEntry("[Content_Types].xml");
    archive_.Append(ContentTypes);
    EndEntry();
    StartEntry("_rels/.rels");
    archive_.Append(PackageRelationships);
    EndEntry();
}

void WorkbookWriter::Fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
}

// A local header with its checksum and sizes left to EndEntry, then the part's XML
// declaration: every part is XML.
void WorkbookWriter::StartEntry(std::string_view name) {
    entries_.push_back({std::string(name), archive_.Size(), 0, 0});
    PutLittleEndian(archive_, 0x04034b50, 4);
    PutLittleEndian(archive_, 10, 2);      // the version that reads it: 1.0, stored entries
    PutLittleEndian(archive_, 0, 2);       // no flags
    PutLittleEndian(archive_, 0, 2);       // stored
    PutLittleEndian(archive_, 0, 2);       // 00:00:00
    PutLittleEndian(archive_, 0x0021, 2);  // 1980-01-01, the format's first day: no clock in the bytes
    PutLittleEndian(archive_, 0, 4);       // checksum
    PutLittleEndian(archive_, 0, 4);       // stored size
    PutLittleEndian(archive_, 0, 4);       // size
    PutLittleEndian(archive_, static_cast<uint32_t>(name.size()), 2);
    PutLittleEndian(archive_, 0, 2);  // no extra field
    archive_.Append(name);
    archive_.Append(XmlDeclaration);
}

void WorkbookWriter::EndEntry() {
    Entry& entry = entries_.back();
    const size_t data = entry.offset + 30 + entry.name.size();
    entry.size = archive_.Size() - data;
    entry.crc = Crc32(archive_.View().substr(data));
    SetLittleEndian(archive_, entry.offset + 14, entry.crc);
    SetLittleEndian(archive_, entry.offset + 18, static_cast<uint32_t>(entry.size));
    SetLittleEndian(archive_, entry.offset + 22, static_cast<uint32_t>(entry.size));
}

std::pair<size_t, bool> WorkbookWriter::Texts::Number(std::string_view text) {
    if (2 * (texts_.size() + 1) > slots_.size()) Rehash();
    const size_t mask = slots_.size() - 1;
    for (size_t slot = std::hash<std::string_view>{}(text) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0) {
            slots_[slot] = static_cast<uint32_t>(texts_.size() + 1);
            texts_.push_back({bytes_.size(), static_cast<uint32_t>(text.size()),
                              static_cast<uint32_t>(std::min<size_t>(CellWidth(text), UINT32_MAX))});
            bytes_ += text;
            return {texts_.size() - 1, true};
        }
        if (Text(slots_[slot] - 1) == text) return {slots_[slot] - 1, false};
    }
}

// Twice the slots, at most half of them taken.
void WorkbookWriter::Texts::Rehash() {
    slots_.assign(std::max<size_t>(2 * slots_.size(), 8192), 0);
    const size_t mask = slots_.size() - 1;
    for (size_t number = 0; number < texts_.size(); ++number) {
        size_t slot = std::hash<std::string_view>{}(Text(number)) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<uint32_t>(number + 1);
    }
}

// Each distinct text is kept once, for the shared strings, and a cell names it by its
// number there.
size_t WorkbookWriter::Share(std::string_view text) {
    ++stringUses_;
    const auto [number, added] = texts_.Number(text);
    if (added && texts_.Width(number) > LongestText) Fail("a text is longer than the 32,767 characters a cell holds");
    return number;
}

namespace {

// What comes before a sheet's rows: its size, its view (the header row frozen, the first
// sheet the one shown) and its columns' widths.
void AppendSheetHead(Bytes& to, bool first, size_t rows, size_t columns, const std::vector<size_t>& widths) {
    to.Append("<dimension ref=\"");
    AppendRange(to, rows, columns);
    to.Append("\"/><sheetViews><sheetView");
    if (first) to.Append(" tabSelected=\"1\"");
    to.Append(" workbookViewId=\"0\"");
    if (widths.empty()) {
        to.Append("/></sheetViews>");
        return;
    }
    to.Append("><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
              "<selection pane=\"bottomLeft\"/></sheetView></sheetViews><cols>");
    for (size_t column = 0; column < widths.size(); ++column) {
        to.Append("<col min=\"");
        AppendNumber(to, column + 1);
        to.Append("\" max=\"");
        AppendNumber(to, column + 1);
        to.Append("\" width=\"");
        AppendColumnWidth(to, widths[column]);
        to.Append("\" customWidth=\"1\"/>");
    }
    to.Append("</cols>");
}

// As wide as the widest cell and a margin, within a bound that keeps a long message from
// hiding the next column.
constexpr size_t ColumnMargin = 1, WidestColumn = 60;

}  // namespace

void WorkbookWriter::BeginSheet(std::string_view name, std::span<const std::string> header) {
    if (!error_.empty()) return;
    if (inSheet_) EndSheet();
    if (std::string fault = SheetNameFault(name, sheetNames_); !fault.empty()) return Fail(std::move(fault));
    if (header.size() > MostColumns) return Fail("a sheet has more than 16,384 columns");
    sheetNames_.emplace_back(name);
    inSheet_ = true;
    rows_ = 0;
    columns_ = header.size();
    lastText_.clear();
    widths_.assign(header.size(), WidestColumn);
    StartEntry("xl/worksheets/sheet" + std::to_string(sheetNames_.size()) + ".xml");
    archive_.Append("<worksheet xmlns=\"");
    archive_.Append(MainNamespace);
    archive_.Append("\">");
    // Room for the head at its largest (the most rows and columns, the widest columns),
    // blanks where it is shorter: XML takes them between two elements.
    Bytes largest;
    AppendSheetHead(largest, sheetNames_.size() == 1, MostRows, MostColumns, widths_);
    headAt_ = archive_.Size();
    headRoom_ = largest.Size();
    for (size_t blank = 0; blank < headRoom_; ++blank) archive_.Append(' ');
    archive_.Append("<sheetData>");
    // The filter's button takes about three characters of a header cell.
    constexpr size_t FilterButton = 3;
    if (header.empty()) return;
    archive_.Append("<row r=\"1\">");
    for (size_t column = 0; column < header.size(); ++column) {
        const size_t text = Share(header[column]);
        widths_[column] = texts_.Width(text) + FilterButton;
        char* out = Put(PutColumn(Put(archive_.Room(64), "<c r=\""), column), "1\" s=\"1\" t=\"s\"><v>");
        archive_.Commit(Put(PutNumber(out, text), "</v></c>"));
    }
    archive_.Append("</row>");
}

void WorkbookWriter::AddRow(std::span<const WorkbookCellView> row) {
    if (!error_.empty()) return;
    if (!inSheet_) return Fail("a row before its sheet");
    if (rows_ + 1 >= MostRows) return Fail("a sheet has more than 1,048,575 rows under its header");
    if (row.size() > MostColumns) return Fail("a sheet has more than 16,384 columns");
    ++rows_;
    columns_ = std::max(columns_, row.size());
    constexpr size_t NoText = static_cast<size_t>(-1);
    if (lastText_.size() < row.size()) lastText_.resize(row.size(), NoText);
    // Room for the row at its longest: a cell's markup, place (XFD1048576) and number (a
    // text's or the cell's own) take at most 64 bytes.
    char* const start = archive_.Room(32 + 64 * row.size());
    char* out = Put(start, "<row r=\"");
    char* const number = out;
    out = PutNumber(out, rows_ + 1);
    const size_t numberSize = static_cast<size_t>(out - number);
    out = Put(out, "\">");
    char* const cells = out;
    // The place of the cell in this row, as C7. The row's number (at most 7 digits) is
    // copied as 8 bytes, which the room has, and the rest written over.
    const auto place = [number, numberSize](char* to, size_t column) {
        if (column < 26)
            *to++ = static_cast<char>('A' + column);
        else
            to = PutColumn(to, column);
        std::memcpy(to, number, 8);
        return to + numberSize;
    };
    for (size_t column = 0; column < row.size(); ++column) {
        const WorkbookCellView& cell = row[column];
        size_t width = 0;
        switch (cell.kind) {
            case WorkbookCell::Kind::Number:
                // A spreadsheet has no cell for a number that is not finite.
                if (!std::isfinite(cell.number)) continue;
                out = place(Put(out, "<c r=\""), column);
                out = Put(PutDouble(Put(out, "\"><v>"), cell.number, width), "</v></c>");
                break;
            case WorkbookCell::Kind::Text: {
                if (cell.text.empty()) continue;
                // A column often holds the text of the row above (the report, the section,
                // the unit): it is found without a look-up.
                size_t& text = lastText_[column];
                if (text != NoText && texts_.Text(text) == cell.text)
                    ++stringUses_;
                else
                    text = Share(cell.text);
                out = place(Put(out, "<c r=\""), column);
                out = Put(PutNumber(Put(out, "\" t=\"s\"><v>"), text), "</v></c>");
                width = texts_.Width(text);
                break;
            }
            case WorkbookCell::Kind::Flag:
                out = place(Put(out, "<c r=\""), column);
                out = cell.flag ? Put(out, "\" t=\"b\"><v>1</v></c>") : Put(out, "\" t=\"b\"><v>0</v></c>");
                width = cell.flag ? 4 : 5;  // TRUE, FALSE
                break;
            case WorkbookCell::Kind::Empty: continue;
        }
        if (column < widths_.size()) widths_[column] = std::max(widths_[column], width);
    }
    // A row without a cell to write is left out, as spreadsheet programs do.
    archive_.Commit(out == cells ? start : Put(out, "</row>"));
}

void WorkbookWriter::AddRow(const std::vector<WorkbookCell>& row) {
    // Views of a handful of cells at a time, so that no row is copied whole.
    std::array<WorkbookCellView, 16> views;
    if (row.size() <= views.size()) {
        std::copy(row.begin(), row.end(), views.begin());
        return AddRow(std::span<const WorkbookCellView>(views.data(), row.size()));
    }
    AddRow(std::vector<WorkbookCellView>(row.begin(), row.end()));
}

// The rows' end, the header's filter over all of them, and the head in its room.
void WorkbookWriter::EndSheet() {
    inSheet_ = false;
    const bool headed = !widths_.empty();
    sheetRows_.push_back(rows_);
    sheetColumns_.push_back(widths_.size());
    archive_.Append("</sheetData>");
    if (headed) {
        archive_.Append("<autoFilter ref=\"");
        AppendRange(archive_, rows_ + 1, widths_.size());
        archive_.Append("\"/>");
    }
    archive_.Append("</worksheet>");
    for (size_t& width : widths_) width = std::min(width + ColumnMargin, WidestColumn);
    Bytes head;
    AppendSheetHead(head, sheetNames_.size() == 1, rows_ + (headed || rows_ > 0 ? 1 : 0), columns_, widths_);
    std::memcpy(archive_.At(headAt_), head.View().data(), std::min(head.Size(), headRoom_));
    EndEntry();
}

WorkbookFile WorkbookWriter::Finish() {
    WorkbookFile file;
    // A workbook holds at least one sheet.
    if (error_.empty() && sheetNames_.empty()) BeginSheet("Sheet1", {});
    if (error_.empty() && inSheet_) EndSheet();
    if (!error_.empty()) {
        file.error = std::move(error_);
        return file;
    }
    const size_t sheets = sheetNames_.size();

    StartEntry("xl/sharedStrings.xml");
    archive_.Append("<sst xmlns=\"");
    archive_.Append(MainNamespace);
    archive_.Append("\" count=\"");
    AppendNumber(archive_, stringUses_);
    archive_.Append("\" uniqueCount=\"");
    AppendNumber(archive_, texts_.Count());
    archive_.Append("\">");
    for (size_t number = 0; number < texts_.Count(); ++number) {
        const std::string_view text = texts_.Text(number);
        const bool padded = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                                              std::isspace(static_cast<unsigned char>(text.back())));
        archive_.Append(padded ? "<si><t xml:space=\"preserve\">" : "<si><t>");
        AppendCellText(archive_, text);
        archive_.Append("</t></si>");
    }
    archive_.Append("</sst>");
    EndEntry();

    StartEntry("xl/workbook.xml");
    archive_.Append("<workbook xmlns=\"");
    archive_.Append(MainNamespace);
    archive_.Append("\" xmlns:r=\"");
    archive_.Append(DocumentRelationship);
    archive_.Append("\"><bookViews><workbookView/></bookViews><sheets>");
    for (size_t sheet = 0; sheet < sheets; ++sheet) {
        archive_.Append("<sheet name=\"");
        AppendXml(archive_, sheetNames_[sheet]);
        archive_.Append("\" sheetId=\"");
        AppendNumber(archive_, sheet + 1);
        archive_.Append("\" r:id=\"rId");
        AppendNumber(archive_, sheet + 1);
        archive_.Append("\"/>");
    }
    archive_.Append("</sheets>");
    // The filters' ranges, where spreadsheet programs look for them.
    if (std::any_of(sheetColumns_.begin(), sheetColumns_.end(), [](size_t columns) { return columns > 0; })) {
        archive_.Append("<definedNames>");
        for (size_t sheet = 0; sheet < sheets; ++sheet) {
            if (sheetColumns_[sheet] == 0) continue;
            archive_.Append("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"");
            AppendNumber(archive_, sheet);
            archive_.Append("\" hidden=\"1\">'");
            std::string quoted;  // an apostrophe in a quoted sheet name is doubled
            for (const char ch : sheetNames_[sheet]) quoted += ch == '\'' ? std::string_view("''") : std::string_view(&ch, 1);
            AppendXml(archive_, quoted);
            archive_.Append("'!$A$1:$");
            AppendColumn(archive_, sheetColumns_[sheet] - 1);
            archive_.Append('$');
            AppendNumber(archive_, sheetRows_[sheet] + 1);
            archive_.Append("</definedName>");
        }
        archive_.Append("</definedNames>");
    }
    archive_.Append("</workbook>");
    EndEntry();

    StartEntry("xl/_rels/workbook.xml.rels");
    archive_.Append("<Relationships xmlns=\"");
    archive_.Append(RelationshipNamespace);
    archive_.Append("\">");
    const auto relationship = [this](size_t id, std::string_view type, std::string_view target) {
        archive_.Append("<Relationship Id=\"rId");
        AppendNumber(archive_, id);
        archive_.Append("\" Type=\"");
        archive_.Append(DocumentRelationship);
        archive_.Append(type);
        archive_.Append("\" Target=\"");
        archive_.Append(target);
        archive_.Append("\"/>");
    };
    for (size_t sheet = 1; sheet <= sheets; ++sheet)
        relationship(sheet, "/worksheet", "worksheets/sheet" + std::to_string(sheet) + ".xml");
    relationship(sheets + 1, "/styles", "styles.xml");
    relationship(sheets + 2, "/sharedStrings", "sharedStrings.xml");
    archive_.Append("</Relationships>");
    EndEntry();

    StartEntry("xl/styles.xml");
    archive_.Append(Styles);
    EndEntry();

    StartEntry("docProps/core.xml");
    archive_.Append(
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>");
    AppendXml(archive_, properties_.title);
    archive_.Append("</dc:title><dcterms:created xsi:type=\"dcterms:W3CDTF\">");
    AppendDate(archive_, properties_.created);
    archive_.Append("</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">");
    AppendDate(archive_, properties_.created);
    archive_.Append("</dcterms:modified></cp:coreProperties>");
    EndEntry();

    // The central directory: each entry's header again, with where it starts.
    const size_t directory = archive_.Size();
    for (const Entry& entry : entries_) {
        PutLittleEndian(archive_, 0x02014b50, 4);
        PutLittleEndian(archive_, 10, 2);  // made by: 1.0, no particular system
        PutLittleEndian(archive_, 10, 2);  // and as in the local header from here
        PutLittleEndian(archive_, 0, 2);
        PutLittleEndian(archive_, 0, 2);
        PutLittleEndian(archive_, 0, 2);
        PutLittleEndian(archive_, 0x0021, 2);
        PutLittleEndian(archive_, entry.crc, 4);
        PutLittleEndian(archive_, static_cast<uint32_t>(entry.size), 4);
        PutLittleEndian(archive_, static_cast<uint32_t>(entry.size), 4);
        PutLittleEndian(archive_, static_cast<uint32_t>(entry.name.size()), 2);
        PutLittleEndian(archive_, 0, 2);  // no extra field
        PutLittleEndian(archive_, 0, 2);  // no comment
        PutLittleEndian(archive_, 0, 2);  // disk 0
        PutLittleEndian(archive_, 0, 2);  // internal attributes
        PutLittleEndian(archive_, 0, 4);  // external attributes
        PutLittleEndian(archive_, static_cast<uint32_t>(entry.offset), 4);
        archive_.Append(entry.name);
    }
    const size_t directorySize = archive_.Size() - directory;
    PutLittleEndian(archive_, 0x06054b50, 4);
    PutLittleEndian(archive_, 0, 2);  // this disk
    PutLittleEndian(archive_, 0, 2);  // the directory's disk
    PutLittleEndian(archive_, static_cast<uint32_t>(entries_.size()), 2);
    PutLittleEndian(archive_, static_cast<uint32_t>(entries_.size()), 2);
    PutLittleEndian(archive_, static_cast<uint32_t>(directorySize), 4);
    PutLittleEndian(archive_, static_cast<uint32_t>(directory), 4);
    PutLittleEndian(archive_, 0, 2);  // no comment
    if (entries_.size() > MostEntries || archive_.Size() > LargestArchive) {
        file.error = "the workbook is larger than 4 GB or 65,535 parts";
        return file;
    }
    file.bytes = archive_.Take();
    return file;
}

WorkbookFile WriteWorkbook(const std::vector<WorkbookSheet>& sheets, const WorkbookProperties& properties) {
    WorkbookWriter writer(properties);
    for (const WorkbookSheet& sheet : sheets) {
        writer.BeginSheet(sheet.name, sheet.header);
        for (const std::vector<WorkbookCell>& row : sheet.rows) writer.AddRow(row);
    }
    return writer.Finish();
}

}  // namespace telvaran
