#include "output/Workbook.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xlsxwriter.h>

namespace telvaran {

namespace {

// The library is loaded when a workbook is asked for, not with the program: with what it
// links it would double the start-up of every run. Its calls go through this table.
class XlsxLibrary {
public:
    XlsxLibrary() : handle_(::dlopen(TELVARAN_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            error_ = std::string("cannot load ") + TELVARAN_XLSXWRITER_LIBRARY + " (Debian package libxlsxwriter4)";
            return;
        }
        Bind(workbookNew, "workbook_new");
        Bind(workbookSetProperties, "workbook_set_properties");
        Bind(workbookAddFormat, "workbook_add_format");
        Bind(formatSetBold, "format_set_bold");
        Bind(workbookAddWorksheet, "workbook_add_worksheet");
        Bind(worksheetWriteString, "worksheet_write_string");
        Bind(worksheetWriteNumber, "worksheet_write_number");
        Bind(worksheetWriteBoolean, "worksheet_write_boolean");
        Bind(worksheetSetColumn, "worksheet_set_column");
        Bind(worksheetFreezePanes, "worksheet_freeze_panes");
        Bind(worksheetAutofilter, "worksheet_autofilter");
        Bind(workbookClose, "workbook_close");
        Bind(strerror, "lxw_strerror");
    }
    ~XlsxLibrary() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    XlsxLibrary(const XlsxLibrary&) = delete;
    XlsxLibrary& operator=(const XlsxLibrary&) = delete;

    // Empty when every call was found.
    const std::string& Error() const { return error_; }

    decltype(&::workbook_new) workbookNew = nullptr;
    decltype(&::workbook_set_properties) workbookSetProperties = nullptr;
    decltype(&::workbook_add_format) workbookAddFormat = nullptr;
    decltype(&::format_set_bold) formatSetBold = nullptr;
    decltype(&::workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&::worksheet_write_string) worksheetWriteString = nullptr;
    decltype(&::worksheet_write_number) worksheetWriteNumber = nullptr;
    decltype(&::worksheet_write_boolean) worksheetWriteBoolean = nullptr;
    decltype(&::worksheet_set_column) worksheetSetColumn = nullptr;
    decltype(&::worksheet_freeze_panes) worksheetFreezePanes = nullptr;
    decltype(&::worksheet_autofilter) worksheetAutofilter = nullptr;
    decltype(&::workbook_close) workbookClose = nullptr;
    decltype(&::lxw_strerror) strerror = nullptr;

private:
    template <typename Function>
    void Bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(::dlsym(handle_, name));
        if (function == nullptr && error_.empty())
            error_ = std::string(TELVARAN_XLSXWRITER_LIBRARY) + " has no " + name;
    }

    void* handle_;
    std::string error_;
};

// The library writes a workbook only to a named file: a private one in the temporary
// folder, read back and removed, so the caller decides where the bytes go (a report file
// replaced whole, or standard output).
class ScratchFile {
public:
    ScratchFile() {
        // TMPDIR as the user set it: a folder that is not there is a failure to say, not
        // a reason to write somewhere else.
        const char* folder = std::getenv("TMPDIR");
        folder_ = folder != nullptr && *folder != '\0' ? folder : "/tmp";
        path_ = folder_ + "/telvaran-workbook-XXXXXX";
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) error_ = errno;
    }
    ~ScratchFile() {
        if (fd_ < 0) return;
        close(fd_);
        unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int Error() const { return error_; }
    const std::string& Folder() const { return folder_; }
    const std::string& Path() const { return path_; }
    // The whole file as it stands now; false with errno kept when a read fails.
    bool Read(std::string& bytes) {
        bytes.clear();
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t count = pread(fd_, buffer, sizeof buffer, at);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                error_ = errno;
                return false;
            }
            if (count == 0) return true;
            bytes.append(buffer, static_cast<size_t>(count));
            at += count;
        }
    }

private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

// The text a number cell shows in the default format, for its column's width.
std::string NumberWidthText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", number);
    return text;
}

// Columns as wide as their widest cell, the header's filter button included, within
// bounds that keep a long message from hiding the next column.
std::vector<double> ColumnWidths(const WorkbookSheet& sheet) {
    constexpr size_t FilterButton = 3, Margin = 1, Widest = 60;
    std::vector<size_t> widths(sheet.header.size(), 0);
    for (size_t column = 0; column < sheet.header.size(); ++column)
        widths[column] = CellWidth(sheet.header[column]) + FilterButton;
    for (const auto& row : sheet.rows)
        for (size_t column = 0; column < row.size() && column < widths.size(); ++column) {
            const WorkbookCell& cell = row[column];
            size_t width = 0;
            switch (cell.kind) {
                case WorkbookCell::Kind::Number: width = NumberWidthText(cell.number).size(); break;
                case WorkbookCell::Kind::Text: width = CellWidth(cell.text); break;
                case WorkbookCell::Kind::Flag: width = cell.flag ? 4 : 5; break;
                case WorkbookCell::Kind::Empty: break;
            }
            widths[column] = std::max(widths[column], width);
        }
    std::vector<double> result;
    for (const size_t width : widths) result.push_back(static_cast<double>(std::min(width + Margin, Widest)));
    return result;
}

// Writes one sheet; the first of its failures, or LXW_NO_ERROR.
lxw_error WriteSheet(const XlsxLibrary& xlsx, lxw_workbook* workbook, const WorkbookSheet& sheet,
                     lxw_format* headerFormat) {
    lxw_worksheet* worksheet = xlsx.workbookAddWorksheet(workbook, sheet.name.c_str());
    if (worksheet == nullptr) return LXW_ERROR_PARAMETER_VALIDATION;  // a name the format refuses
    lxw_error first = LXW_NO_ERROR;
    const auto keep = [&first](lxw_error error) {
        if (first == LXW_NO_ERROR) first = error;
    };
    for (size_t column = 0; column < sheet.header.size(); ++column)
        keep(xlsx.worksheetWriteString(worksheet, 0, static_cast<lxw_col_t>(column), sheet.header[column].c_str(),
                                    headerFormat));
    for (size_t row = 0; row < sheet.rows.size(); ++row) {
        const auto at = static_cast<lxw_row_t>(row + 1);
        for (size_t column = 0; column < sheet.rows[row].size(); ++column) {
            const WorkbookCell& cell = sheet.rows[row][column];
            const auto place = static_cast<lxw_col_t>(column);
            switch (cell.kind) {
                case WorkbookCell::Kind::Number:
                    // A spreadsheet has no cell for a number that is not finite.
                    if (std::isfinite(cell.number)) keep(xlsx.worksheetWriteNumber(worksheet, at, place, cell.number, nullptr));
                    break;
                case WorkbookCell::Kind::Text:
                    if (!cell.text.empty()) keep(xlsx.worksheetWriteString(worksheet, at, place, cell.text.c_str(), nullptr));
                    break;
                case WorkbookCell::Kind::Flag: keep(xlsx.worksheetWriteBoolean(worksheet, at, place, cell.flag, nullptr)); break;
                case WorkbookCell::Kind::Empty: break;
            }
        }
    }
    const std::vector<double> widths = ColumnWidths(sheet);
    for (size_t column = 0; column < widths.size(); ++column)
        keep(xlsx.worksheetSetColumn(worksheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), widths[column],
                                  nullptr));
    if (!sheet.header.empty()) {
        xlsx.worksheetFreezePanes(worksheet, 1, 0);
        keep(xlsx.worksheetAutofilter(worksheet, 0, 0, static_cast<lxw_row_t>(sheet.rows.size()),
                                  static_cast<lxw_col_t>(sheet.header.size() - 1)));
    }
    return first;
}

}  // namespace

size_t CellWidth(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

WorkbookFile WriteWorkbook(const std::vector<WorkbookSheet>& sheets, const WorkbookProperties& properties) {
    WorkbookFile file;
    const XlsxLibrary xlsx;
    if (!xlsx.Error().empty()) {
        file.error = xlsx.Error();
        return file;
    }
    ScratchFile scratch;
    if (scratch.Error() != 0) {
        file.error = "cannot make a temporary file in " + scratch.Folder() + ": " + std::strerror(scratch.Error());
        return file;
    }
    lxw_workbook* workbook = xlsx.workbookNew(scratch.Path().c_str());
    if (workbook == nullptr) {
        file.error = "cannot start the workbook";
        return file;
    }
    // The library takes a creation time of 0 for "now": the first second of 1970 is
    // given as the one after it, so that no date of the run's own creeps in.
    std::string title = properties.title;
    lxw_doc_properties documentProperties{};
    documentProperties.title = title.data();
    documentProperties.created = std::max<std::time_t>(properties.created, 1);
    lxw_error error = xlsx.workbookSetProperties(workbook, &documentProperties);
    lxw_format* headerFormat = xlsx.workbookAddFormat(workbook);
    xlsx.formatSetBold(headerFormat);
    for (const WorkbookSheet& sheet : sheets) {
        const lxw_error sheetError = WriteSheet(xlsx, workbook, sheet, headerFormat);
        if (error == LXW_NO_ERROR) error = sheetError;
    }
    // Closing writes the file and frees the workbook, whatever went wrong before.
    const lxw_error closed = xlsx.workbookClose(workbook);
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR) {
        file.error = xlsx.strerror(error);
        return file;
    }
    if (!scratch.Read(file.bytes)) {
        file.bytes.clear();
        file.error = "cannot read the workbook back: " + std::string(std::strerror(scratch.Error()));
    }
    return file;
}

}  // namespace telvaran
