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
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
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

// A workbook's bytes as they are made, appended without std::string's bookkeeping for
// each append (which cost as much as making the XML): each piece is copied in place into
// room made ahead in large steps.
class WorkbookBytes {
public:
    // Room for this many bytes in all, taken without touching it: memory a run does not
    // write costs it nothing, and growing on the way would copy what is there.
    void Reserve(size_t bytes) {
        if (bytes > data_.capacity()) {
            data_.resize(size_);
            data_.reserve(bytes);
        }
    }
    void Append(std::string_view bytes) {
        if (bytes.empty()) return;  // its data may be null, which memcpy may not be given
        if (data_.size() - size_ < bytes.size()) Grow(bytes.size());
        std::memcpy(data_.data() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void Append(char byte) {
        if (data_.size() == size_) Grow(1);
        data_[size_++] = byte;
    }
    // Room for count bytes at the end, to be written through the pointer and kept with
    // Commit (where the pointer got to): a row's cells written without a check each.
    char* Room(size_t count) {
        if (data_.size() - size_ < count) Grow(count);
        return data_.data() + size_;
    }
    void Commit(const char* end) { size_ = static_cast<size_t>(end - data_.data()); }
    size_t Size() const { return size_; }
    std::string_view View() const { return {data_.data(), size_}; }
    char* At(size_t at) { return data_.data() + at; }
    void Truncate(size_t size) { size_ = size; }
    std::string Take() {
        data_.resize(size_);
        size_ = 0;
        return std::move(data_);
    }

private:
    void Grow(size_t count);
    std::string data_;  // room made so far, written up to size_
    size_t size_ = 0;
};

// A workbook made a row at a time: BeginSheet, AddRow for each row, BeginSheet for the
// next sheet, Finish. Rows go straight into the archive, with room kept before them for
// what is known only at the sheet's end (its size and its columns' widths); only the
// texts are kept besides, each once. The first mistake (a name the format refuses, a
// text or a sheet too long for it) is what Finish reports; calls after it do nothing.
class WorkbookWriter {
public:
    // expectedBytes: about how large the workbook will be, if known (room is then made
    // once); more than it needs costs nothing.
    explicit WorkbookWriter(WorkbookProperties properties, size_t expectedBytes = 0);

    void BeginSheet(std::string_view name, std::span<const std::string> header);
    void AddRow(std::span<const WorkbookCellView> row);
    void AddRow(const std::vector<WorkbookCell>& row);
    // The whole workbook; the writer is spent.
    WorkbookFile Finish();

private:
    struct Entry {  // a zip entry in archive_, for the central directory
        std::string name;
        size_t offset, size;
        uint32_t crc;
    };
    // The shared strings: each distinct text once, numbered in the order first seen.
    class Texts {
    public:
        // The text's number, and whether it is new.
        std::pair<size_t, bool> Number(std::string_view text);
        std::string_view Text(size_t number) const {
            return {bytes_.data() + texts_[number].start, texts_[number].size};
        }
        size_t Width(size_t number) const { return texts_[number].width; }
        size_t Count() const { return texts_.size(); }

    private:
        struct Place {
            size_t start;
            uint32_t size, width;
        };
        void Rehash();
        std::string bytes_;  // the texts one after another
        std::vector<Place> texts_;
        std::vector<uint32_t> slots_;  // a text's number + 1, or 0: open addressing on the text's hash
    };

    void StartEntry(std::string_view name);
    void EndEntry();
    void EndSheet();
    size_t Share(std::string_view text);
    void Fail(std::string error);

    WorkbookProperties properties_;
    std::string error_;
    WorkbookBytes archive_;  // the zip archive so far
    std::vector<Entry> entries_;
    std::vector<std::string> sheetNames_;
    std::vector<size_t> sheetRows_, sheetColumns_;  // data rows and header columns of each sheet
    // The current sheet: where the room for its head is and how large, its rows so far,
    // its columns' widths in characters and each column's last text.
    bool inSheet_ = false;
    size_t headAt_ = 0, headRoom_ = 0;
    size_t rows_ = 0, columns_ = 0;
    std::vector<size_t> widths_;
    std::vector<size_t> lastText_;
    Texts texts_;
    size_t stringUses_ = 0;
};

WorkbookFile WriteWorkbook(const std::vector<WorkbookSheet>& sheets, const WorkbookProperties& properties);

}  // namespace telvaran
