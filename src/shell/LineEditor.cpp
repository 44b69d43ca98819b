// The one-line field editor: the field is edited in place where the cursor stands.
#include "shell/App.h"
#include "shell/Services.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

bool IsPrintable(const std::string& key) {
    // Extended keys such as the arrows come as longer strings and fail here.
    if (key.size() != 1) return false;
    const auto code = static_cast<unsigned char>(key[0]);
    return code >= 32 && code <= 254;
}

}  // namespace

// Returns the text at the field's full width, trailing blanks included, so callers trim it. ESC
// also returns the text as edited so far; only AbortRequested, cleared on entry, tells it from
// ENTER. The cursor is left visible for the caller to hide.
std::string LineEditor(App& app, std::string_view field, bool upperCase, bool digitsOnly) {
    Console& console = app.console;
    app.shell.AbortRequested = false;
    const CursorPos start = console.cursor();
    const int width = static_cast<int>(field.size());
    std::string text(field);

    console.setAttr(app.scheme.BarColors());
    console.writeAt(start.row, start.column, text);
    SetCursorVisible(app, true);
    int position = 0;

    auto redraw = [&] { console.writeAt(start.row, start.column, text); };
    // Two rules hold in every round: text stays exactly width characters long, and position stays
    // within 0 to width - 1. An empty field has no valid position and returns without waiting for
    // a key.
    while (width > 0) {
        console.setCursor(start.row, start.column + position);
        WaitForKey(app);
        const std::string& key = app.shell.LastKey;
        if (key.size() == 1 && key[0] == keys::Enter) break;
        if (key.size() == 1 && key[0] == keys::Escape) {
            // WaitForKey has set AbortRequested; a termination arrives the same way.
            break;
        }
        console.setAttr(app.scheme.BarColors());
        if (IsPrintable(key)) {
            char typed = key[0];
            // A refused key skips the rest of the round, so it neither clears the offered text nor
            // moves the cursor.
            if (digitsOnly && !(typed >= '0' && typed <= '9') && typed != '.') continue;
            if (upperCase) typed = UpperCase(typed);
            // The first key typed at the start replaces the offered text.
            if (position == 0) {
                text.assign(static_cast<size_t>(width), ' ');
                redraw();
            }
            text[static_cast<size_t>(position)] = typed;
            console.writeAt(start.row, start.column + position, std::string(1, typed));
            // At the last cell the cursor stays put, and further typing overwrites that cell.
            if (position < width - 1) ++position;
        } else if (key == keys::Left) {
            if (position > 0) --position;
        } else if (key == keys::Right) {
            if (position < width - 1) ++position;
        } else if (key == keys::Home) {
            position = 0;
        } else if (key == keys::End) {
            position = width - 1;
        } else if (key == keys::Delete) {
            text.erase(static_cast<size_t>(position), 1);
            // The blank restores the width and wipes the last cell on redraw: Delete on the B of
            // "ABCD" gives "ACD ".
            text += ' ';
            redraw();
        } else if (key.size() == 1 && key[0] == keys::Backspace) {
            if (position > 0) {
                // Removes the character left of the cursor and closes the gap: with the cursor on
                // the C of "ABCD", the B goes and the cursor follows the C to position 1.
                text.erase(static_cast<size_t>(position - 1), 1);
                text += ' ';
                redraw();
                --position;
            }
        }
        // Every other key is ignored.
    }
    console.setAttr(app.scheme.NormalColors());
    return text;
}

}  // namespace telvaran
