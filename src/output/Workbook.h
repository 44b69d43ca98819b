#pragma once
// A spreadsheet workbook (the Office Open XML form every spreadsheet program opens) made
// of tables: each sheet a header row and rows of typed cells, the header row frozen and
// filtered and every column as wide as its widest cell. The same sheets and properties
// give the same bytes: the one date inside is the one given.
//
// Written by hand into one string: the XML parts as they are made, packed in a zip
// archive of stored (uncompressed) entries. Deflating would cost more than all the rest,
// and a program that opens the workbook does not care.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace telvaran {

// A cell as the spreadsheet holds it: a number stays a number, a text stays text (a
// spreadsheet never reads "00E0" or "9E06" as a number), a flag is TRUE or FALSE.
struct WorkbookCell {
    enum class Kind { Empty, Number, Text, Flag };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;  // UTF-8
    bool flag = false;

    static WorkbookCell Empty() { return {}; }
    static WorkbookCell Number(double value) { return {Kind::Number, value, {}, false}; }
    static WorkbookCell Text(std::string_view value) { return {Kind::Text, 0, std::string(value), false}; }
    static WorkbookCell Flag(bool value) { return {Kind::Flag, 0, {}, value}; }
};

// A cell as WorkbookWriter reads it: its text is read during the call, not kept, so a
// caller hands over the texts it holds without copying them.
struct WorkbookCellView {
    using Kind = WorkbookCell::Kind;
    Kind kind = Kind::Empty;
    double number = 0;
    std::string_view text;
    bool flag = false;

    WorkbookCellView() = default;
    WorkbookCellView(const WorkbookCell& cell) : kind(cell.kind), number(cell.number), text(cell.text), flag(cell.flag) {}
    static WorkbookCellView Empty() { return {}; }
    static WorkbookCellView Number(double value) { return {Kind::Number, value, {}, false}; }
    static WorkbookCellView Text(std::string_view value) { return {Kind::Text, 0, value, false}; }
    static WorkbookCellView Flag(bool value) { return {Kind::Flag, 0, {}, value}; }

private:
    WorkbookCellView(Kind kind, double number, std::string_view text, bool flag)
        : kind(kind), number(number), text(text), flag(flag) {}
};

struct WorkbookSheet {
    std::string name;  // 1 to 31 characters, none of []:*?/\, no apostrophe at either end (the format's rule)
    std::vector<std::string> header;
    std::vector<std::vector<WorkbookCell>> rows;  // each at most as long as the header
};

struct WorkbookProperties {
    std::string title;
    std::time_t created = 0;  // seconds since 1970 UTC; the workbook's only date
};

// The workbook's bytes, or why none could be made (error not empty).
struct WorkbookFile {
    std::string bytes;
    std::string error;
};

// The width a column needs for a text: its characters, not its bytes.
size_t CellWidth(std::string_view text);

// A part of a workbook as it is made, appended without std::string's bookkeeping for
// each append (which cost as much as making the XML): each piece is copied in place, and
// room is made in steps that double it without filling it first, growing in place where
// the memory allows, so a large part's pages are touched once.
class WorkbookBytes {
public:
    WorkbookBytes() = default;
    WorkbookBytes(WorkbookBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    WorkbookBytes& operator=(WorkbookBytes&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~WorkbookBytes() { std::free(data_); }

    void Append(std::string_view bytes) {
        if (capacity_ - size_ < bytes.size()) Grow(bytes.size());
        std::memcpy(data_ + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void Append(char byte) {
        if (capacity_ == size_) Grow(1);
        data_[size_++] = byte;
    }
    size_t Size() const { return size_; }
    std::string_view View() const { return {data_, size_}; }
    void Truncate(size_t size) { size_ = size; }

private:
    void Grow(size_t count);
    char* data_ = nullptr;  // from malloc, written up to size_
    size_t size_ = 0, capacity_ = 0;
};

// A workbook made a row at a time: BeginSheet, AddRow for each row, BeginSheet for the
// next sheet, Finish. Only the current sheet's cells are held (the column widths come
// before them in the file and are known only at its end); every text is kept once.
// The first mistake (a name the format refuses, a text or a sheet too long for it) is
// what Finish reports; calls after it do nothing.
class WorkbookWriter {
public:
    explicit WorkbookWriter(WorkbookProperties properties);

    void BeginSheet(std::string_view name, std::span<const std::string> header);
    void AddRow(std::span<const WorkbookCellView> row);
    void AddRow(const std::vector<WorkbookCell>& row);
    // The whole workbook; the writer is spent.
    WorkbookFile Finish();

private:
    // A part of the package: a zip entry made of pieces, joined when the workbook is finished.
    struct Part {
        std::string name;
        std::vector<WorkbookBytes> pieces;
    };
    struct SharedText {
        size_t index;  // in the shared strings
        size_t width;  // CellWidth
    };
    // Looks texts up by view, without a string made for each.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using SharedStrings = std::unordered_map<std::string, SharedText, TextHash, std::equal_to<>>;

    // The XML of a new part, to which its pieces are appended.
    WorkbookBytes& StartPart(std::string_view name);
    void EndSheet();
    SharedText Share(std::string_view text);
    void AppendPlace(size_t column);
    void Fail(std::string error);

    WorkbookProperties properties_;
    std::string error_;
    std::vector<Part> parts_;
    std::vector<std::string> sheetNames_;
    std::vector<size_t> sheetRows_, sheetColumns_;  // data rows and header columns of each sheet
    // The current sheet: its rows' XML, its columns' widths in characters, the number of
    // the row being written as text (for each cell's place) and each column's last text.
    bool inSheet_ = false;
    size_t rows_ = 0, columns_ = 0;
    WorkbookBytes sheetData_;
    std::vector<size_t> widths_;
    char rowNumber_[8] = {};
    size_t rowNumberSize_ = 0;
    std::vector<const SharedStrings::value_type*> lastText_;
    // The shared strings: each distinct text once, its <si> element written when first seen.
    SharedStrings stringIndex_;
    WorkbookBytes sharedStrings_;
    size_t stringUses_ = 0;
};

WorkbookFile WriteWorkbook(const std::vector<WorkbookSheet>& sheets, const WorkbookProperties& properties);

}  // namespace telvaran
