/*
 * Keeps the screen as a grid of cells in memory, with one cursor and one current colour that
 * writing and clearing share. writeAt() places clipped text, while write() wraps and scrolls; both
 * start from or move the same cursor. Each operation that changes cells raises the revision first,
 * and outside reads go through cellAt(), which tolerates positions off the screen.
 */
#include "platform/Console.h"

#include <algorithm>

namespace telvaran {

namespace {
bool onScreen(int row, int column) {
    return row >= 1 && row <= Console::Rows && column >= 1 && column <= Console::Columns;
}
}  // namespace

void Console::writeAt(int row, int column, std::string_view text) {
    ++cellRevision_;
    setCursor(row, column);
    // The cursor is on the screen now; what runs past column 80 is cut.
    const size_t shown = std::min(text.size(), static_cast<size_t>(Columns - cursor_.column + 1));
    // cell() checks no bounds; the clamped cursor and the cut length keep this run inside one row.
    // Five characters at column 78 store three and leave the cursor at 80.
    Cell* const first = &cell(cursor_.row, cursor_.column);
    for (size_t i = 0; i < shown; ++i) first[i] = Cell{static_cast<uint8_t>(text[i]), current_};
    cursor_.column = std::min(cursor_.column + static_cast<int>(shown), Columns);
}

void Console::write(std::string_view text) {
    ++cellRevision_;
    for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n') {
            cursor_.column = 1;
            if (cursor_.row >= Rows - 1) scrollUp(); else ++cursor_.row;
            continue;
        }
        // Wrapping waits for the next character, so a full 80-character line followed by '\n'
        // moves down one row, not two.
        if (cursor_.column > Columns) {
            cursor_.column = 1;
            if (cursor_.row >= Rows - 1) scrollUp(); else ++cursor_.row;
        }
        cell(cursor_.row, cursor_.column) = Cell{static_cast<uint8_t>(ch), current_};
        ++cursor_.column;
    }
    // The cursor may stand just past column 80 until the next character wraps it.
}

void Console::scrollUp() {
    // Rows 1-24 scroll; row 25 is the status row and stays.
    std::copy(cells_.begin() + Columns, cells_.begin() + (Rows - 1) * Columns, cells_.begin());
    // Blanks row 24, cells 1840 to 1919, which the copy left doubled.
    std::fill(cells_.begin() + (Rows - 2) * Columns, cells_.begin() + (Rows - 1) * Columns, Cell{' ', current_});
}

void Console::clear() {
    ++cellRevision_;
    cells_.fill(Cell{' ', current_});
    cursor_ = {1, 1};
}

void Console::clearRows(int firstRow, int lastRow) {
    ++cellRevision_;
    for (int row = std::max(firstRow, 1); row <= std::min(lastRow, Rows); ++row)
        for (int column = 1; column <= Columns; ++column) cell(row, column) = Cell{' ', current_};
}

const Cell& Console::cellAt(int row, int column) const {
    // Static because a reference to it is returned.
    static const Cell offScreen{};
    if (!onScreen(row, column)) return offScreen;
    return cells_[(row - 1) * Columns + (column - 1)];
}

uint8_t Console::codeAt(int row, int column) const { return cellAt(row, column).code; }
TextAttr Console::attrAt(int row, int column) const { return cellAt(row, column).attr; }

std::string Console::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= Columns; ++column) text += static_cast<char>(codeAt(row, column));
    return text;
}

void Console::setCursor(int row, int column) {
    cursor_.row = std::clamp(row, 1, Rows);
    cursor_.column = std::clamp(column, 1, Columns);
}

}  // namespace telvaran
