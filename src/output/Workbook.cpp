#include "output/Workbook.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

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

// The checksum of the bytes so far (0 for none) carried on over more.
uint32_t Crc32(uint32_t so_far, std::string_view bytes) {
    uint32_t crc = ~so_far;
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

void WorkbookBytes::Grow(size_t count) {
    const size_t capacity = std::max({2 * capacity_, size_ + count, size_t{4096}});
    char* data = static_cast<char*>(std::realloc(data_, capacity));
    if (data == nullptr) throw std::bad_alloc();
    data_ = data;
    capacity_ = capacity;
}

namespace {

using Bytes = WorkbookBytes;

void PutLittleEndian(std::string& to, uint32_t value, int bytes) {
    for (int byte = 0; byte < bytes; ++byte) to.push_back(static_cast<char>(value >> (8 * byte)));
}

// The digits of a whole number; their count.
size_t Digits(char (&to)[24], size_t number) {
    return static_cast<size_t>(std::to_chars(to, to + sizeof to, number).ptr - to);
}

void AppendNumber(Bytes& to, size_t number) {
    char digits[24];
    to.Append(std::string_view(digits, Digits(digits, number)));
}

// A column's letters: A to Z, AA to ZZ, AAA to XFD.
void AppendColumn(Bytes& to, size_t column) {
    if (column < 26) return to.Append(static_cast<char>('A' + column));
    char letters[4];
    char* start = letters + sizeof letters;
    for (size_t rest = column + 1; rest > 0; rest = (rest - 1) / 26) *--start = static_cast<char>('A' + (rest - 1) % 26);
    to.Append(std::string_view(start, letters + sizeof letters - start));
}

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

// A cell's text: a control character as the format's escape _xHHHH_ (a carriage return
// too, which XML would turn into a line feed), and the underscore of a text that reads
// as such an escape escaped itself, so that every text reads back as it was.
void AppendCellText(Bytes& to, std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    size_t plain = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto ch = static_cast<unsigned char>(text[at]);
        std::string_view replacement;
        char escape[7] = {'_', 'x', '0', '0', 0, 0, '_'};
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
            default:
                if (!IsControl(ch) && ch != '\r') continue;
                escape[4] = Hex[ch >> 4];
                escape[5] = Hex[ch & 0xF];
                replacement = std::string_view(escape, sizeof escape);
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
    if (std::any_of(name.begin(), name.end(), [](char ch) { return IsControl(static_cast<unsigned char>(ch)) || ch == '\r'; }))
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

// Whole numbers below 10^15 (exact in a double) are written as their digits, as a
// spreadsheet program shows them.
bool IsWholeNumber(double number) {
    return std::fabs(number) < 1e15 && number == std::trunc(number) && !(number == 0 && std::signbit(number));
}

// A number in the shortest digits that read back as the same number.
void AppendDouble(Bytes& to, double number) {
    char digits[32];
    const char* end = IsWholeNumber(number)
                          ? std::to_chars(digits, digits + sizeof digits, static_cast<long long>(number)).ptr
                          : std::to_chars(digits, digits + sizeof digits, number).ptr;
    to.Append(std::string_view(digits, end - digits));
}

// The length of the text a number cell shows in the default format (ten digits), for
// its column's width.
size_t NumberWidth(double number) {
    char text[32];
    if (IsWholeNumber(number) && std::fabs(number) < 1e10)
        return static_cast<size_t>(std::to_chars(text, text + sizeof text, static_cast<long long>(number)).ptr - text);
    return static_cast<size_t>(
        std::to_chars(text, text + sizeof text, number, std::chars_format::general, 10).ptr - text);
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

WorkbookWriter::WorkbookWriter(WorkbookProperties properties) : properties_(std::move(properties)) {
    StartPart("[Content_Types].xml").Append(ContentTypes);
    StartPart("_rels/.rels").Append(PackageRelationships);
}

void WorkbookWriter::Fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
}

WorkbookBytes& WorkbookWriter::StartPart(std::string_view name) {
    Part& part = parts_.emplace_back();
    part.name = name;
    WorkbookBytes& xml = part.pieces.emplace_back();
    xml.Append(XmlDeclaration);
    return xml;
}

// Each distinct text is written once, into the shared strings, and a cell names it by
// its number there; a column's width is kept with it.
WorkbookWriter::SharedText WorkbookWriter::Share(std::string_view text) {
    ++stringUses_;
    if (const auto found = stringIndex_.find(text); found != stringIndex_.end()) return found->second;
    const SharedText shared{stringIndex_.size(), CellWidth(text)};
    stringIndex_.emplace(std::string(text), shared);
    if (shared.width > LongestText) Fail("a text is longer than the 32,767 characters a cell holds");
    const bool padded = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                                          std::isspace(static_cast<unsigned char>(text.back())));
    sharedStrings_.Append(padded ? "<si><t xml:space=\"preserve\">" : "<si><t>");
    AppendCellText(sharedStrings_, text);
    sharedStrings_.Append("</t></si>");
    return shared;
}

// A cell's place in the row being written, as C7.
void WorkbookWriter::AppendPlace(size_t column) {
    AppendColumn(sheetData_, column);
    sheetData_.Append(std::string_view(rowNumber_, rowNumberSize_));
}

void WorkbookWriter::BeginSheet(std::string_view name, std::span<const std::string> header) {
    if (!error_.empty()) return;
    if (inSheet_) EndSheet();
    if (std::string fault = SheetNameFault(name, sheetNames_); !fault.empty()) return Fail(std::move(fault));
    if (header.size() > MostColumns) return Fail("a sheet has more than 16,384 columns");
    sheetNames_.emplace_back(name);
    inSheet_ = true;
    rows_ = 0;
    columns_ = header.size();
    sheetData_.Truncate(0);
    lastText_.clear();
    // The filter's button takes about three characters of a header cell.
    constexpr size_t FilterButton = 3;
    widths_.assign(header.size(), 0);
    if (header.empty()) return;
    rowNumber_[0] = '1';
    rowNumberSize_ = 1;
    sheetData_.Append("<row r=\"1\">");
    for (size_t column = 0; column < header.size(); ++column) {
        const SharedText text = Share(header[column]);
        widths_[column] = text.width + FilterButton;
        sheetData_.Append("<c r=\"");
        AppendPlace(column);
        sheetData_.Append("\" s=\"1\" t=\"s\"><v>");
        AppendNumber(sheetData_, text.index);
        sheetData_.Append("</v></c>");
    }
    sheetData_.Append("</row>");
}

void WorkbookWriter::AddRow(std::span<const WorkbookCellView> row) {
    if (!error_.empty()) return;
    if (!inSheet_) return Fail("a row before its sheet");
    if (rows_ + 1 >= MostRows) return Fail("a sheet has more than 1,048,575 rows under its header");
    if (row.size() > MostColumns) return Fail("a sheet has more than 16,384 columns");
    ++rows_;
    columns_ = std::max(columns_, row.size());
    if (lastText_.size() < row.size()) lastText_.resize(row.size(), nullptr);
    char digits[24];
    rowNumberSize_ = Digits(digits, rows_ + 1);
    std::memcpy(rowNumber_, digits, rowNumberSize_);
    // A row without a cell to write is left out, as spreadsheet programs do.
    const size_t rowStart = sheetData_.Size();
    sheetData_.Append("<row r=\"");
    sheetData_.Append(std::string_view(rowNumber_, rowNumberSize_));
    sheetData_.Append("\">");
    const size_t cellsStart = sheetData_.Size();
    for (size_t column = 0; column < row.size(); ++column) {
        const WorkbookCellView& cell = row[column];
        size_t width = 0;
        switch (cell.kind) {
            case WorkbookCell::Kind::Number:
                // A spreadsheet has no cell for a number that is not finite.
                if (!std::isfinite(cell.number)) continue;
                sheetData_.Append("<c r=\"");
                AppendPlace(column);
                sheetData_.Append("\"><v>");
                AppendDouble(sheetData_, cell.number);
                sheetData_.Append("</v></c>");
                width = NumberWidth(cell.number);
                break;
            case WorkbookCell::Kind::Text: {
                if (cell.text.empty()) continue;
                // A column often holds the text of the row above (the report, the section,
                // the unit): it is found without a look-up.
                const SharedStrings::value_type*& last = lastText_[column];
                if (last == nullptr || last->first != cell.text) {
                    Share(cell.text);
                    last = &*stringIndex_.find(cell.text);
                } else {
                    ++stringUses_;
                }
                sheetData_.Append("<c r=\"");
                AppendPlace(column);
                sheetData_.Append("\" t=\"s\"><v>");
                AppendNumber(sheetData_, last->second.index);
                sheetData_.Append("</v></c>");
                width = last->second.width;
                break;
            }
            case WorkbookCell::Kind::Flag:
                sheetData_.Append("<c r=\"");
                AppendPlace(column);
                sheetData_.Append(cell.flag ? "\" t=\"b\"><v>1</v></c>" : "\" t=\"b\"><v>0</v></c>");
                width = cell.flag ? 4 : 5;  // TRUE, FALSE
                break;
            case WorkbookCell::Kind::Empty: continue;
        }
        if (column < widths_.size()) widths_[column] = std::max(widths_[column], width);
    }
    if (sheetData_.Size() == cellsStart)
        sheetData_.Truncate(rowStart);
    else
        sheetData_.Append("</row>");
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

// The sheet's part: its size, its view (the header row frozen), its columns' widths,
// the rows written so far and the header's filter over all of them.
void WorkbookWriter::EndSheet() {
    inSheet_ = false;
    const size_t number = sheetNames_.size();
    const bool headed = !widths_.empty();
    sheetRows_.push_back(rows_);
    sheetColumns_.push_back(widths_.size());
    std::string name = "xl/worksheets/sheet" + std::to_string(number) + ".xml";
    WorkbookBytes& xml = StartPart(name);
    xml.Append("<worksheet xmlns=\"");
    xml.Append(MainNamespace);
    xml.Append("\"><dimension ref=\"");
    AppendRange(xml, rows_ + (headed || rows_ > 0 ? 1 : 0), columns_);
    xml.Append("\"/><sheetViews><sheetView");
    if (number == 1) xml.Append(" tabSelected=\"1\"");
    xml.Append(" workbookViewId=\"0\"");
    if (headed) {
        xml.Append("><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                   "<selection pane=\"bottomLeft\"/></sheetView>");
    } else {
        xml.Append("/>");
    }
    xml.Append("</sheetViews>");
    if (headed) {
        // As wide as the widest cell and a margin, within a bound that keeps a long
        // message from hiding the next column.
        constexpr size_t Margin = 1, Widest = 60;
        xml.Append("<cols>");
        for (size_t column = 0; column < widths_.size(); ++column) {
            xml.Append("<col min=\"");
            AppendNumber(xml, column + 1);
            xml.Append("\" max=\"");
            AppendNumber(xml, column + 1);
            xml.Append("\" width=\"");
            AppendColumnWidth(xml, std::min(widths_[column] + Margin, Widest));
            xml.Append("\" customWidth=\"1\"/>");
        }
        xml.Append("</cols>");
    }
    const bool empty = sheetData_.Size() == 0;
    xml.Append(empty ? "<sheetData/>" : "<sheetData>");
    // The rows as they were written, not copied; the next sheet's start afresh.
    std::vector<WorkbookBytes>& pieces = parts_.back().pieces;
    if (!empty) pieces.push_back(std::exchange(sheetData_, WorkbookBytes()));
    WorkbookBytes& tail = pieces.emplace_back();
    if (!empty) tail.Append("</sheetData>");
    if (headed) {
        tail.Append("<autoFilter ref=\"");
        AppendRange(tail, rows_ + 1, widths_.size());
        tail.Append("\"/>");
    }
    tail.Append("</worksheet>");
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

    WorkbookBytes& sst = StartPart("xl/sharedStrings.xml");
    sst.Append("<sst xmlns=\"");
    sst.Append(MainNamespace);
    sst.Append("\" count=\"");
    AppendNumber(sst, stringUses_);
    sst.Append("\" uniqueCount=\"");
    AppendNumber(sst, stringIndex_.size());
    sst.Append("\">");
    parts_.back().pieces.push_back(std::move(sharedStrings_));
    parts_.back().pieces.emplace_back().Append("</sst>");

    {
        WorkbookBytes& xml = StartPart("xl/workbook.xml");
        xml.Append("<workbook xmlns=\"");
        xml.Append(MainNamespace);
        xml.Append("\" xmlns:r=\"");
        xml.Append(DocumentRelationship);
        xml.Append("\"><bookViews><workbookView/></bookViews><sheets>");
        for (size_t sheet = 0; sheet < sheets; ++sheet) {
            xml.Append("<sheet name=\"");
            AppendXml(xml, sheetNames_[sheet]);
            xml.Append("\" sheetId=\"");
            AppendNumber(xml, sheet + 1);
            xml.Append("\" r:id=\"rId");
            AppendNumber(xml, sheet + 1);
            xml.Append("\"/>");
        }
        xml.Append("</sheets>");
        // The filters' ranges, where spreadsheet programs look for them.
        if (std::any_of(sheetColumns_.begin(), sheetColumns_.end(), [](size_t columns) { return columns > 0; })) {
            xml.Append("<definedNames>");
            for (size_t sheet = 0; sheet < sheets; ++sheet) {
                if (sheetColumns_[sheet] == 0) continue;
                xml.Append("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"");
                AppendNumber(xml, sheet);
                xml.Append("\" hidden=\"1\">'");
                std::string quoted;  // an apostrophe in a quoted sheet name is doubled
                for (const char ch : sheetNames_[sheet]) quoted += ch == '\'' ? std::string_view("''") : std::string_view(&ch, 1);
                AppendXml(xml, quoted);
                xml.Append("'!$A$1:$");
                AppendColumn(xml, sheetColumns_[sheet] - 1);
                xml.Append('$');
                AppendNumber(xml, sheetRows_[sheet] + 1);
                xml.Append("</definedName>");
            }
            xml.Append("</definedNames>");
        }
        xml.Append("</workbook>");
    }

    {
        WorkbookBytes& xml = StartPart("xl/_rels/workbook.xml.rels");
        xml.Append("<Relationships xmlns=\"");
        xml.Append(RelationshipNamespace);
        xml.Append("\">");
        const auto relationship = [&xml](size_t id, std::string_view type, std::string_view target) {
            xml.Append("<Relationship Id=\"rId");
            AppendNumber(xml, id);
            xml.Append("\" Type=\"");
            xml.Append(DocumentRelationship);
            xml.Append(type);
            xml.Append("\" Target=\"");
            xml.Append(target);
            xml.Append("\"/>");
        };
        for (size_t sheet = 1; sheet <= sheets; ++sheet)
            relationship(sheet, "/worksheet", "worksheets/sheet" + std::to_string(sheet) + ".xml");
        relationship(sheets + 1, "/styles", "styles.xml");
        relationship(sheets + 2, "/sharedStrings", "sharedStrings.xml");
        xml.Append("</Relationships>");
    }

    StartPart("xl/styles.xml").Append(Styles);

    {
        WorkbookBytes& xml = StartPart("docProps/core.xml");
        xml.Append(
            "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>");
        AppendXml(xml, properties_.title);
        xml.Append("</dc:title><dcterms:created xsi:type=\"dcterms:W3CDTF\">");
        AppendDate(xml, properties_.created);
        xml.Append("</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">");
        AppendDate(xml, properties_.created);
        xml.Append("</dcterms:modified></cp:coreProperties>");
    }

    // The archive: each part's local header and bytes, then the central directory with
    // each header again and where it starts.
    struct Entry {
        size_t offset, size;
        uint32_t crc;
    };
    std::vector<Entry> entries;
    size_t total = 22;
    for (const Part& part : parts_) {
        Entry entry{0, 0, 0};
        for (const WorkbookBytes& piece : part.pieces) {
            entry.size += piece.Size();
            entry.crc = Crc32(entry.crc, piece.View());
        }
        entries.push_back(entry);
        total += 30 + 46 + 2 * part.name.size() + entry.size;
    }
    if (parts_.size() > MostEntries || total > LargestArchive) {
        file.error = "the workbook is larger than 4 GB or 65,535 parts";
        return file;
    }
    std::string& archive = file.bytes;
    archive.reserve(total);
    // The fields a local header and the central directory's have in common, from the
    // version needed to read the entry on.
    const auto common = [&archive](const std::string& name, const Entry& entry) {
        PutLittleEndian(archive, 10, 2);      // the version that reads it: 1.0, stored entries
        PutLittleEndian(archive, 0, 2);       // no flags
        PutLittleEndian(archive, 0, 2);       // stored
        PutLittleEndian(archive, 0, 2);       // 00:00:00
        PutLittleEndian(archive, 0x0021, 2);  // 1980-01-01, the format's first day: no clock in the bytes
        PutLittleEndian(archive, entry.crc, 4);
        PutLittleEndian(archive, static_cast<uint32_t>(entry.size), 4);  // stored size
        PutLittleEndian(archive, static_cast<uint32_t>(entry.size), 4);
        PutLittleEndian(archive, static_cast<uint32_t>(name.size()), 2);
        PutLittleEndian(archive, 0, 2);  // no extra field
    };
    for (size_t at = 0; at < parts_.size(); ++at) {
        entries[at].offset = archive.size();
        PutLittleEndian(archive, 0x04034b50, 4);
        common(parts_[at].name, entries[at]);
        archive += parts_[at].name;
        for (const WorkbookBytes& piece : parts_[at].pieces) archive += piece.View();
    }
    const size_t directory = archive.size();
    for (size_t at = 0; at < parts_.size(); ++at) {
        PutLittleEndian(archive, 0x02014b50, 4);
        PutLittleEndian(archive, 10, 2);  // made by: 1.0, no particular system
        common(parts_[at].name, entries[at]);
        PutLittleEndian(archive, 0, 2);  // no comment
        PutLittleEndian(archive, 0, 2);  // disk 0
        PutLittleEndian(archive, 0, 2);  // internal attributes
        PutLittleEndian(archive, 0, 4);  // external attributes
        PutLittleEndian(archive, static_cast<uint32_t>(entries[at].offset), 4);
        archive += parts_[at].name;
    }
    const size_t directorySize = archive.size() - directory;
    PutLittleEndian(archive, 0x06054b50, 4);
    PutLittleEndian(archive, 0, 2);  // this disk
    PutLittleEndian(archive, 0, 2);  // the directory's disk
    PutLittleEndian(archive, static_cast<uint32_t>(parts_.size()), 2);
    PutLittleEndian(archive, static_cast<uint32_t>(parts_.size()), 2);
    PutLittleEndian(archive, static_cast<uint32_t>(directorySize), 4);
    PutLittleEndian(archive, static_cast<uint32_t>(directory), 4);
    PutLittleEndian(archive, 0, 2);  // no comment
    parts_.clear();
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
