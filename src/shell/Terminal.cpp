#include "shell/Terminal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tables/Decoders.h"

namespace telvaran {

namespace {
constexpr int ClockPollMs = 200;

// Where the general error report writes: the code's column, where its reason starts,
// and the most rows each of the reason's two lines may take.
constexpr int ErrorColumn = 20;
constexpr int ReasonRow = 14;
constexpr int RowsPerReasonLine = 3;
constexpr size_t ReasonWidth = Console::Columns + 1 - ErrorColumn;

// A line of outside text (a spooler's message, a file name) as the screen can show it:
// each control character, and each character beyond plain ASCII (a UTF-8 sequence counts
// as one), becomes "?"; blanks around it go, and it is cut to the screen's width.
std::string ScreenLine(std::string_view text) {
    std::string line;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            line += static_cast<char>(byte);
            continue;
        }
        line += '?';
        if (byte >= 0xC0)
            while (at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) ++at;
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// A line in rows of at most ReasonWidth characters, broken at the last blank that fits
// (a word longer than a row is cut), at most RowsPerReasonLine of them.
std::vector<std::string> ReasonRows(std::string_view line) {
    std::vector<std::string> rows;
    while (!line.empty() && rows.size() < static_cast<size_t>(RowsPerReasonLine)) {
        size_t length = std::min(line.size(), ReasonWidth);
        if (length < line.size()) {
            const size_t blank = line.substr(0, length + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) length = blank;
        }
        const std::string_view row = line.substr(0, length);
        rows.emplace_back(row.substr(0, row.find_last_not_of(' ') + 1));
        line.remove_prefix(length);
        line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
    }
    return rows;
}

bool IsPrintable(const std::string& key) {
    if (key.size() != 1) return false;
    const auto code = static_cast<unsigned char>(key[0]);
    return code >= 32 && code <= 254;
}

}  // namespace

bool Terminal::Terminating() const { return terminationSignal_ != 0 || console.pendingSignal() != 0; }

Key Terminal::WaitForKey(Clock clock) {
    std::string shownTime = console.timeText();
    const CursorPos cursor = console.cursor();
    while (true) {
        if (int signal = console.pendingSignal(); signal != 0 || Terminating()) {
            NoteSignal(signal);
            // Every prompt treats this like ESC and gives up; the shell then leaves.
            return {std::string(1, keys::Escape), true, true};
        }
        console.present();
        if (auto key = console.readKey(ClockPollMs)) {
            const bool escape = !key->empty() && (*key)[0] == keys::Escape;
            return {std::move(*key), escape, false};
        }
        if (clock == Clock::Shown) {
            const std::string now = console.timeText();
            if (now != shownTime) {
                shownTime = now;
                console.setAttr(scheme.StatusColors());
                console.writeAt(25, 67, now);
                console.setAttr(scheme.NormalColors());
                console.setCursor(cursor.row, cursor.column);
            }
        }
    }
}

Field Terminal::EditField(std::string_view field, bool upperCase, bool digitsOnly, Clock clock) {
    const CursorPos start = console.cursor();
    const int width = static_cast<int>(field.size());
    Field result{std::string(field), FieldExit::Enter};
    std::string& text = result.text;

    console.setAttr(scheme.BarColors());
    console.writeAt(start.row, start.column, text);
    SetCursorVisible(true);
    int position = 0;

    auto redraw = [&] { console.writeAt(start.row, start.column, text); };
    while (width > 0) {
        console.setCursor(start.row, start.column + position);
        const Key pressed = WaitForKey(clock);
        const std::string& key = pressed.text;
        if (pressed.Is(keys::Enter)) break;
        if (pressed.Is(keys::Escape)) {
            // A termination arrives the same way.
            result.exit = FieldExit::Escape;
            break;
        }
        console.setAttr(scheme.BarColors());
        if (IsPrintable(key)) {
            char typed = key[0];
            if (digitsOnly && !(typed >= '0' && typed <= '9') && typed != '.') continue;
            if (upperCase) typed = UpperCase(typed);
            // The first key typed at the start replaces the offered text.
            if (position == 0) {
                text.assign(static_cast<size_t>(width), ' ');
                redraw();
            }
            text[static_cast<size_t>(position)] = typed;
            console.writeAt(start.row, start.column + position, std::string(1, typed));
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
            text += ' ';
            redraw();
        } else if (pressed.Is(keys::Backspace)) {
            if (position > 0) {
                text.erase(static_cast<size_t>(position - 1), 1);
                text += ' ';
                redraw();
                --position;
            }
        }
        // Every other key is ignored.
    }
    console.setAttr(scheme.NormalColors());
    return result;
}

void Terminal::PressAnyKey() { WriteInColors(scheme.BarColors(), 25, 28, "PRESS ANY KEY TO CONTINUE"); }

void Terminal::ErrorTone() { console.errorTone(); }

void Terminal::SetCursorVisible(bool visible) { console.setCursorVisible(visible); }

void Terminal::WriteInColors(TextAttr colors, int row, int column, std::string_view text) {
    console.setAttr(colors);
    console.writeAt(row, column, text);
    console.setAttr(scheme.NormalColors());
}

Key Terminal::ShowNotice(PlacedText notice, PlacedText keyPrompt) {
    console.setAttr(scheme.NormalColors());
    console.clear();
    WriteInColors(scheme.BlinkColors(), notice.row, notice.column, notice.text);
    console.writeAt(keyPrompt.row, keyPrompt.column, keyPrompt.text);
    return WaitForKey();
}

Key Terminal::GeneralErrorReport(int code, std::string_view reason) {
    WriteInColors(scheme.BarColors(), 12, 20, "ERROR OCCURRED: " + NumberText(static_cast<float>(code)));
    // What failed, then what to do, each under the code and wrapped to the right edge.
    int row = ReasonRow;
    for (int line = 0; line < 2 && !reason.empty(); ) {
        const size_t end = reason.find('\n');
        const std::string text = ScreenLine(reason.substr(0, end));
        reason = end == std::string_view::npos ? std::string_view{} : reason.substr(end + 1);
        if (text.empty()) continue;
        for (const std::string& part : ReasonRows(text)) console.writeAt(row++, ErrorColumn, part);
        ++line;
    }
    return WaitForKey();
}

}  // namespace telvaran
