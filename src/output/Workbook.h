#pragma once
// A spreadsheet workbook (the Office Open XML form every spreadsheet program opens) made
// of tables: each sheet a header row and rows of typed cells, the header row frozen and
// filtered and every column as wide as its widest cell. The same sheets and properties
// give the same bytes: the one date inside is the one given.
#include <ctime>
#include <string>
#include <string_view>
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

struct WorkbookSheet {
    std::string name;  // at most 31 characters, none of []:*?/\ (the format's rule)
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

WorkbookFile WriteWorkbook(const std::vector<WorkbookSheet>& sheets, const WorkbookProperties& properties);

}  // namespace telvaran
