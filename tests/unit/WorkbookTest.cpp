// The workbook writer's own archive and XML: the zip read back entry by entry as a reader
// finds them (from the central directory, each checked against its local header and a
// checksum computed here bit by bit), texts escaped as XML and the format want them,
// sheet names at the format's limits, empty sheets, numbers and column widths. What a
// spreadsheet library and program make of a whole workbook is in
// tests/scripts/settings-workbook.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "output/Workbook.h"

namespace telvaran::testing {
namespace {

// Assembles count bytes, at most four, starting from the highest offset, so the last byte read
// becomes the lowest: 50 4B 05 06 gives 0x06054b50. The bounds-checked at() throws when a damaged
// offset points past the archive, which fails the test rather than reading stray memory.
uint32_t ReadLittleEndian(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int byte = count - 1; byte >= 0; --byte) value = value << 8 | static_cast<unsigned char>(bytes.at(at + byte));
    return value;
}

// The archive format's CRC-32, a bit at a time.
uint32_t BitwiseCrc32(std::string_view bytes) {
    // The register starts at all ones and is inverted on return, so an empty part has the checksum
    // 0. 0xEDB88320 is the polynomial with its bits reversed, which is why the loop shifts right
    // and tests the lowest bit.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Each part's bytes by name, in the archive's order, failing the test where the archive
// is not what a reader needs: entries stored, their central and local headers alike,
// their checksums right, their dates the format's first day, nothing between them.
std::vector<std::pair<std::string, std::string>> ReadArchive(const std::string& archive) {
    std::vector<std::pair<std::string, std::string>> parts;
    // 22 bytes is an end record with no archive comment. Returning here also keeps the unsigned
    // subtraction below from wrapping round to a huge offset.
    if (archive.size() < 22) {
        ADD_FAILURE() << "no end record in " << archive.size() << " bytes";
        return parts;
    }
    // The end record is taken to be the very last 22 bytes; no search is made for one followed by
    // a comment, so an archive comment would fail the signature check.
    const size_t end = archive.size() - 22;
    EXPECT_EQ(ReadLittleEndian(archive, end, 4), 0x06054b50u) << "the archive ends in no end record";
    const uint32_t count = ReadLittleEndian(archive, end + 10, 2);
    // The entries on this disk (offset 8) and in the whole archive (offset 10) agree because the
    // archive is a single piece.
    EXPECT_EQ(ReadLittleEndian(archive, end + 8, 2), count);
    const uint32_t directorySize = ReadLittleEndian(archive, end + 12, 4);
    size_t at = ReadLittleEndian(archive, end + 16, 4);
    EXPECT_EQ(at + directorySize, end) << "the directory does not end where the end record starts";
    // Where the next local header has to start. The first is due at offset 0, and each entry moves
    // it past its own header, name and data, so a gap or an overlap shows up at the entry that
    // follows it.
    size_t nextLocal = 0;
    for (uint32_t entry = 0; entry < count; ++entry) {
        EXPECT_EQ(ReadLittleEndian(archive, at, 4), 0x02014b50u) << "entry " << entry;
        const uint32_t method = ReadLittleEndian(archive, at + 10, 2);
        const uint32_t time = ReadLittleEndian(archive, at + 12, 2), date = ReadLittleEndian(archive, at + 14, 2);
        const uint32_t crc = ReadLittleEndian(archive, at + 16, 4);
        const uint32_t stored = ReadLittleEndian(archive, at + 20, 4), size = ReadLittleEndian(archive, at + 24, 4);
        const uint32_t nameSize = ReadLittleEndian(archive, at + 28, 2);
        const uint32_t extra = ReadLittleEndian(archive, at + 30, 2), comment = ReadLittleEndian(archive, at + 32, 2);
        const uint32_t local = ReadLittleEndian(archive, at + 42, 4);
        const std::string name = archive.substr(at + 46, nameSize);
        // Moves on to the next directory entry before the checks, so from here the current entry's
        // start has to be worked back from at.
        at += 46 + nameSize + extra + comment;
        EXPECT_EQ(method, 0u) << name << " is not stored";
        EXPECT_EQ(stored, size) << name;
        EXPECT_EQ(time, 0u) << name;
        // The date packs the day in the low five bits, then the month, then the years since 1980:
        // 0x0021 is 32 + 1, month 1 and day 1 of year 0.
        EXPECT_EQ(date, 0x0021u) << name << " is not dated 1980-01-01";
        EXPECT_EQ(local, nextLocal) << name << " does not follow the entry before it";
        // The local header says the same.
        EXPECT_EQ(ReadLittleEndian(archive, local, 4), 0x04034b50u) << name;
        // Both headers hold method, time, date, checksum, the two sizes and the name and extra
        // lengths in the same order, 22 bytes in all, from offset 8 locally and offset 10
        // centrally. Going back by 46 + nameSize reaches the entry's start only if it has no extra
        // field or comment; otherwise the compared bytes are shifted.
        EXPECT_EQ(archive.substr(local + 8, 22), archive.substr(at - 46 - nameSize + 10, 22)) << name;
        // With no local extra field, the data starts right after the name, as the substr below
        // assumes.
        EXPECT_EQ(ReadLittleEndian(archive, local + 28, 2), 0u) << name;
        EXPECT_EQ(archive.substr(local + 30, nameSize), name);
        const std::string bytes = archive.substr(local + 30 + nameSize, size);
        EXPECT_EQ(BitwiseCrc32(bytes), crc) << name;
        nextLocal = local + 30 + nameSize + size;
        parts.emplace_back(name, bytes);
    }
    // Together with the directory check before the loop, this accounts for every byte: entries,
    // then directory, then end record.
    EXPECT_EQ(nextLocal, end - directorySize) << "the directory does not follow the last entry";
    return parts;
}

// Reads the whole archive afresh on each call, so every test that fetches a part also runs all of
// ReadArchive's checks. A missing part fails the test and yields an empty string, so the caller's
// own comparison still runs.
std::string Part(const WorkbookFile& file, const std::string& name) {
    for (const auto& [partName, bytes] : ReadArchive(file.bytes))
        if (partName == name) return bytes;
    ADD_FAILURE() << "no part " << name;
    return {};
}

// The text between the first begin and the end after it.
std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
    const size_t start = text.find(begin);
    // The placeholder names the missing marker, so a failed comparison says what was not found
    // instead of showing an empty string.
    if (start == std::string::npos) return "(no " + begin + ")";
    const size_t stop = text.find(end, start + begin.size());
    // If end is missing, stop is npos and the length comes out larger than what is left, so substr
    // returns the rest of the text.
    return text.substr(start + begin.size(), stop - start - begin.size());
}

WorkbookSheet Sheet(std::string name, std::vector<std::string> header, std::vector<std::vector<WorkbookCell>> rows) {
    return {std::move(name), std::move(header), std::move(rows)};
}

TEST(Workbook, TheArchiveHoldsThePartsAReaderNeedsWithTheirChecksums) {
    // Rows enough for parts of many blocks of the checksum and a tail of odd bytes.
    std::vector<std::vector<WorkbookCell>> rows;
    for (int row = 0; row < 300; ++row)
        rows.push_back({WorkbookCell::Text("row " + std::to_string(row)), WorkbookCell::Number(row * 1.5),
                        WorkbookCell::Flag(row % 2 == 0)});
    // The second sheet has a header but no rows, so the list of parts also covers a sheet without
    // data.
    const WorkbookFile file =
        WriteWorkbook({Sheet("First", {"name", "number", "even"}, rows), Sheet("Second", {"x"}, {})}, {"T", 0});
    ASSERT_EQ(file.error, "");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : ReadArchive(file.bytes)) {
        names.push_back(name);
        // rfind with position 0 can match only at the start, so this asks whether the part begins
        // with the declaration. The relationship parts are held to it too.
        EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", 0), 0u) << name;
    }
    // Comparing vectors makes the order of the parts count as well as their presence, so a part
    // added or moved in the writer has to be added or moved here.
    const std::vector<std::string> wanted{"[Content_Types].xml", "_rels/.rels", "xl/worksheets/sheet1.xml",
                                          "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                                          "xl/_rels/workbook.xml.rels", "xl/styles.xml", "docProps/core.xml"};
    EXPECT_EQ(names, wanted);
    // Writing the same input twice must give identical bytes, so nothing like the current time may
    // reach the archive. EXPECT_TRUE on the comparison keeps a failure from printing two binary
    // archives.
    EXPECT_TRUE(WriteWorkbook({Sheet("First", {"name", "number", "even"}, rows), Sheet("Second", {"x"}, {})},
                              {"T", 0})
                    .bytes == file.bytes)
        << "the same sheets gave other bytes";
    EXPECT_EQ(Between(Part(file, "xl/workbook.xml"), "<sheets>", "</sheets>"),
              "<sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/>");
}

TEST(Workbook, TheDateAndTitleAreTheWorkbooksProperties) {
    // The title's trailing control character is dropped, unlike in a cell's text, where it would
    // become _x0001_, and its quotes are escaped, which they are not in shared strings. The date
    // is given in seconds since 1970 and written in UTC.
    const WorkbookFile file = WriteWorkbook({Sheet("S", {"x"}, {})}, {"KV-613 <a> & \"b\"\x01", 1797933600});
    const std::string core = Part(file, "docProps/core.xml");
    EXPECT_EQ(Between(core, "<dc:title>", "</dc:title>"), "KV-613 &lt;a&gt; &amp; &quot;b&quot;");
    EXPECT_EQ(Between(core, "<dcterms:created xsi:type=\"dcterms:W3CDTF\">", "<"), "2026-12-22T10:00:00Z");
    EXPECT_EQ(Between(core, "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">", "<"), "2026-12-22T10:00:00Z");
    // Only the date's part differs between two dates.
    const WorkbookFile other = WriteWorkbook({Sheet("S", {"x"}, {})}, {"KV-613 <a> & \"b\"\x01", 315532800});
    // The shorter marker matches either date element, and Between takes whichever comes first.
    EXPECT_EQ(Between(Part(other, "docProps/core.xml"), "W3CDTF\">", "<"), "1980-01-01T00:00:00Z");
    const auto parts = ReadArchive(file.bytes), otherParts = ReadArchive(other.bytes);
    // The loop indexes both lists by one counter, so unequal lengths have to stop the test here.
    ASSERT_EQ(parts.size(), otherParts.size());
    // Works in both directions: the core properties must differ and each other part must be
    // identical. The entries' own dates stay fixed too, as ReadArchive checks for both archives.
    for (size_t part = 0; part < parts.size(); ++part)
        EXPECT_EQ(parts[part] == otherParts[part], parts[part].first != "docProps/core.xml") << parts[part].first;
}

// XML 1.0 has no control character but tab and line feed; the format writes one as
// _xHHHH_ (as the workbook library did) and so writes a text's own _xHHHH_ with its
// underscore escaped.
TEST(Workbook, TextsAreEscapedForXmlAndTheFormat) {
    struct Case {
        std::string text, shared;
    };
    // The bell literal is split because \x07e would be read as one longer hexadecimal escape, and
    // the NUL case passes its length because a plain literal would end at the NUL. 005F is the
    // underscore's code. Sequences with three digits, a non-hexadecimal digit or no closing
    // underscore are no escapes and stay as they are. The preserve attribute appears for blanks at
    // either end, not for those inside.
    const Case cases[] = {
        {"a<b&c>d", "<si><t>a&lt;b&amp;c&gt;d</t></si>"},
        {"say \"hi\" 'you'", "<si><t>say \"hi\" 'you'</t></si>"},
        {"bell\x07" "end", "<si><t>bell_x0007_end</t></si>"},
        {std::string("nul\0x", 5), "<si><t>nul_x0000_x</t></si>"},
        {"cr\rlf\ntab\t", "<si><t xml:space=\"preserve\">cr_x000D_lf\ntab\t</t></si>"},
        {"\x1f", "<si><t>_x001F_</t></si>"},
        {"_x0041_ and _x00e9_", "<si><t>_x005F_x0041_ and _x005F_x00e9_</t></si>"},
        {"_x004_ _xG041_ _x0041", "<si><t>_x004_ _xG041_ _x0041</t></si>"},
        {" padded", "<si><t xml:space=\"preserve\"> padded</t></si>"},
        {"\xC3\xA9t\xC3\xA9 \xF0\x9D\x84\x9E", "<si><t>\xC3\xA9t\xC3\xA9 \xF0\x9D\x84\x9E</t></si>"},
    };
    for (const Case& c : cases) {
        // The sheet has no header, so the cell's text is the only shared string and uniqueCount is
        // 1.
        const WorkbookFile file = WriteWorkbook({Sheet("S", {}, {{WorkbookCell::Text(c.text)}})}, {"T", 0});
        ASSERT_EQ(file.error, "");
        EXPECT_EQ(Between(Part(file, "xl/sharedStrings.xml"), "uniqueCount=\"1\">", "</sst>"), c.shared) << c.text;
    }
}

TEST(Workbook, SheetNamesTheFormatTakes) {
    struct Case {
        std::string name;
        std::string error;  // empty: taken
    };
    // Two bytes per letter shows that the limit counts characters: 31 letters pass although they
    // take 62 bytes.
    std::string accented;
    for (int letter = 0; letter < 31; ++letter) accented += "\xC3\xA9";  // 31 characters, 62 bytes
    const Case cases[] = {
        {std::string(31, 'N'), ""},
        {accented, ""},
        {"R&D's \"sheet\"", ""},
        {std::string(32, 'N'), "sheet name \"" + std::string(32, 'N') + "\" is longer than 31 characters"},
        {"a/b", "sheet name \"a/b\" holds one of []:*?/\\"},
        {"[x]", "sheet name \"[x]\" holds one of []:*?/\\"},
        {"'quoted", "sheet name \"'quoted\" begins or ends with an apostrophe"},
        {"tab\there", "sheet name \"tab\there\" holds a control character"},
        {"", "a sheet has no name"},
        {"settings", "two sheets are named \"settings\""},
    };
    for (const Case& c : cases) {
        // The tried name always comes second, after "Settings", so the last case, "settings",
        // shows that names differing only in case clash.
        const WorkbookFile file = WriteWorkbook({Sheet("Settings", {"x"}, {}), Sheet(c.name, {"y"}, {})}, {"T", 0});
        EXPECT_EQ(file.error, c.error) << c.name;
        // Bytes are empty exactly when there is an error: a refused workbook gives no partial
        // archive, and an accepted one is never empty.
        EXPECT_EQ(file.bytes.empty(), !c.error.empty()) << c.name;
    }
    // A name is escaped where the workbook names its sheet, and quoted (its apostrophe
    // doubled) where it names the filter's range.
    const std::string workbook =
        Part(WriteWorkbook({Sheet("R&D's \"sheet\"", {"a", "b"}, {{WorkbookCell::Number(1)}})}, {"T", 0}),
             "xl/workbook.xml");
    EXPECT_NE(workbook.find("<sheet name=\"R&amp;D's &quot;sheet&quot;\" sheetId=\"1\""), std::string::npos) << workbook;
    // The range is as wide as the header, not the row: two header columns and one row holding a
    // single cell give A1 to B2. The name is quoted first and then escaped as XML.
    EXPECT_EQ(Between(workbook, "hidden=\"1\">", "</definedName>"), "'R&amp;D''s &quot;sheet&quot;'!$A$1:$B$2");
}

TEST(Workbook, EmptySheetsAndAnEmptyWorkbook) {
    const WorkbookFile file = WriteWorkbook({Sheet("Nothing", {}, {}), Sheet("Header", {"a", "b"}, {})}, {"T", 0});
    ASSERT_EQ(file.error, "");
    // No header: nothing frozen, filtered or sized.
    const std::string nothing = Part(file, "xl/worksheets/sheet1.xml");
    // A sheet with nothing in it still states a dimension, A1, and its view is a closed element
    // with no pane inside.
    EXPECT_NE(nothing.find("<dimension ref=\"A1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                           "</sheetViews>"),
              std::string::npos)
        << nothing;
    EXPECT_NE(nothing.find("<sheetData></sheetData></worksheet>"), std::string::npos) << nothing;
    for (const char* absent : {"<pane", "<cols>", "<autoFilter"}) EXPECT_EQ(nothing.find(absent), std::string::npos) << absent;
    // A header alone: frozen, filtered over itself.
    const std::string header = Part(file, "xl/worksheets/sheet2.xml");
    EXPECT_NE(header.find("<dimension ref=\"A1:B1\"/>"), std::string::npos) << header;
    // The pane starts at A2 even though the sheet has no second row.
    EXPECT_NE(header.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"),
              std::string::npos);
    EXPECT_NE(header.find("<autoFilter ref=\"A1:B1\"/></worksheet>"), std::string::npos) << header;
    // localSheetId counts from 0 while sheetId counts from 1, so 1 is the second sheet here. The
    // comparison covers the whole element, which also proves that the sheet without a header gets
    // no filter name.
    EXPECT_EQ(Between(Part(file, "xl/workbook.xml"), "<definedNames>", "</definedNames>"),
              "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"1\" hidden=\"1\">'Header'!$A$1:$B$1"
              "</definedName>");
    // A workbook has a sheet even when it is given none; its shared strings part is there
    // though it holds none.
    const WorkbookFile none = WriteWorkbook({}, {"T", 0});
    ASSERT_EQ(none.error, "");
    EXPECT_NE(Part(none, "xl/workbook.xml").find("<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"),
              std::string::npos);
    EXPECT_NE(Part(none, "xl/sharedStrings.xml").find("count=\"0\" uniqueCount=\"0\"></sst>"), std::string::npos);
}

TEST(Workbook, NumbersInTheShortestDigitsThatReadBack) {
    struct Case {
        double number;
        std::string cell;  // empty: no cell
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Plain or exponent form, whichever is shorter: 1e+15 takes 5 characters against 16, while
    // 123456789012345 stays plain. Negative zero keeps its sign. Infinity and NaN have no number
    // form in a cell, so none is written.
    const Case cases[] = {
        {600, "<c r=\"A2\"><v>600</v></c>"},
        {-3, "<c r=\"A2\"><v>-3</v></c>"},
        {0, "<c r=\"A2\"><v>0</v></c>"},
        {-0.0, "<c r=\"A2\"><v>-0</v></c>"},
        {0.1, "<c r=\"A2\"><v>0.1</v></c>"},
        {1.0 / 3, "<c r=\"A2\"><v>0.3333333333333333</v></c>"},
        {123456789012345, "<c r=\"A2\"><v>123456789012345</v></c>"},
        {1e15, "<c r=\"A2\"><v>1e+15</v></c>"},
        {-2.5e-7, "<c r=\"A2\"><v>-2.5e-07</v></c>"},
        {1e300, "<c r=\"A2\"><v>1e+300</v></c>"},
        {infinity, ""},
        {std::nan(""), ""},
    };
    for (const Case& c : cases) {
        const std::string sheet =
            Part(WriteWorkbook({Sheet("S", {"n"}, {{WorkbookCell::Number(c.number)}})}, {"T", 0}), "xl/worksheets/sheet1.xml");
        // The first closing row tag belongs to the header, so what follows it is row 2 alone. For
        // a number that gets no cell this is empty: the row element is left out as well.
        const std::string rows = Between(sheet, "</row>", "</sheetData>");
        EXPECT_EQ(rows, c.cell.empty() ? "" : "<row r=\"2\">" + c.cell + "</row>") << c.number;
        // The filter covers the row all the same.
        EXPECT_NE(sheet.find("<autoFilter ref=\"A1:A2\"/>"), std::string::npos) << c.number;
    }
}

TEST(Workbook, ColumnsAsWideAsTheirWidestCell) {
    // Each column is decided by a different rule, with the widest cell sometimes in the first row
    // and sometimes in the second, so a width taken from the header or from one row alone would
    // fail.
    const std::string sheet = Part(
        WriteWorkbook({Sheet("S", {"id", "a much longer header", "t", "f", "n"},
                             {{WorkbookCell::Number(1234567), WorkbookCell::Empty(), WorkbookCell::Text("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
                               WorkbookCell::Flag(false), WorkbookCell::Number(0.125)},
                              {WorkbookCell::Number(1), WorkbookCell::Text(std::string(80, 'x')), WorkbookCell::Empty(),
                               WorkbookCell::Flag(true), WorkbookCell::Number(1.0 / 3)}})},
                      {"T", 0}),
        "xl/worksheets/sheet1.xml");
    // Digits shown (at most ten), characters not bytes, TRUE/FALSE, the header's filter
    // button; a margin of one, at most 60.
    const std::vector<int> widths{8, 60, 7, 6, 13};
    // The expected widths by column: 7 digits + 1 = 8; 80 characters cut to 60; six two-byte
    // letters + 1 = 7; FALSE + 1 = 6; and a third shown as 0.3333333333, 12 characters + 1 = 13.
    for (size_t column = 0; column < widths.size(); ++column) {
        const std::string number = std::to_string(column + 1);
        EXPECT_NE(sheet.find("<col min=\"" + number + "\" max=\"" + number + "\" width=\"" +
                             std::to_string(widths[column]) + ".7109375\" customWidth=\"1\"/>"),
                  std::string::npos)
            << "column " << number << " in " << Between(sheet, "<cols>", "</cols>");
    }
    // Cells carry their own address, so C2 can follow A2 directly; without it, a skipped cell
    // would shift the rest of the row to the left.
    EXPECT_NE(sheet.find("<row r=\"2\"><c r=\"A2\"><v>1234567</v></c><c r=\"C2\" t=\"s\">"), std::string::npos)
        << "an empty cell is left out and the next one placed";
}

TEST(Workbook, RowsHandedOverOneAtATime) {
    // The calls run in order: BeginSheet, that sheet's rows, the next BeginSheet, and Finish once
    // at the end to get the file.
    WorkbookWriter writer({"T", 0});
    const std::vector<std::string> header{"a", "b"};
    writer.BeginSheet("One", header);
    const WorkbookCellView row[] = {WorkbookCellView::Text("same"), WorkbookCellView::Number(2)};
    for (int times = 0; times < 3; ++times) writer.AddRow(row);
    writer.BeginSheet("Two", header);
    writer.AddRow(row);
    const WorkbookFile file = writer.Finish();
    ASSERT_EQ(file.error, "");
    // The same content handed over as whole sheets must give the same bytes as the row-by-row
    // calls. Text uses come to 8: two headers in each of two sheets, and "same" in four rows. The
    // distinct ones are a, b and "same", and numbers are not counted.
    const std::vector<std::vector<WorkbookCell>> rows(3, {WorkbookCell::Text("same"), WorkbookCell::Number(2)});
    EXPECT_TRUE(file.bytes == WriteWorkbook({Sheet("One", header, rows), Sheet("Two", header, {rows[0]})}, {"T", 0}).bytes);
    // Each distinct text once, each use counted.
    EXPECT_NE(Part(file, "xl/sharedStrings.xml").find("count=\"8\" uniqueCount=\"3\"><si><t>a</t></si><si><t>b</t></si>"
                                                      "<si><t>same</t></si></sst>"),
              std::string::npos);
}

TEST(Workbook, WhatTheFormatCannotHoldIsAnError) {
    // One character over the limit refuses the whole workbook rather than cutting the text; the
    // case of exactly 32,767 below pins the boundary from the other side.
    const WorkbookFile longText =
        WriteWorkbook({Sheet("S", {"x"}, {{WorkbookCell::Text(std::string(32768, 'x'))}})}, {"T", 0});
    EXPECT_EQ(longText.error, "a text is longer than the 32,767 characters a cell holds");
    EXPECT_EQ(longText.bytes, "");
    EXPECT_EQ(WriteWorkbook({Sheet("S", {"x"}, {{WorkbookCell::Text(std::string(32767, 'x'))}})}, {"T", 0}).error, "");
    WorkbookWriter early({"T", 0});
    // AddRow reports nothing itself here: the mistake is kept and comes out in the error of
    // Finish, so a caller has to check that result.
    early.AddRow(std::vector<WorkbookCell>{WorkbookCell::Number(1)});
    EXPECT_EQ(early.Finish().error, "a row before its sheet");
}

}  // namespace
}  // namespace telvaran::testing
