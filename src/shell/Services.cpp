#include "shell/Services.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "shell/App.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {
constexpr int kClockPollMs = 200;

// Where the general error report writes: the code's column, where its reason starts,
// and the most rows each of the reason's two lines may take.
constexpr int kErrorColumn = 20;
constexpr int kReasonRow = 14;
constexpr int kRowsPerReasonLine = 3;
constexpr size_t kReasonWidth = Console::Columns + 1 - kErrorColumn;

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

// A line in rows of at most kReasonWidth characters, broken at the last blank that fits
// (a word longer than a row is cut), at most kRowsPerReasonLine of them.
std::vector<std::string> ReasonRows(std::string_view line) {
    std::vector<std::string> rows;
    while (!line.empty() && rows.size() < static_cast<size_t>(kRowsPerReasonLine)) {
        size_t length = std::min(line.size(), kReasonWidth);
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
}

// A signal not yet seen by a wait counts too, so loops without waits (print-all to the
// printer) stop as soon as it arrives.
bool Terminating(const App& app) { return app.shell.TerminationSignal != 0 || app.console.pendingSignal() != 0; }

void WaitForKey(App& app) {
    Console& console = app.console;
    app.shell.AbortRequested = false;
    std::string shownTime = console.timeText();
    const CursorPos cursor = console.cursor();
    while (true) {
        if (int signal = console.pendingSignal(); signal != 0 || Terminating(app)) {
            if (signal != 0) app.shell.TerminationSignal = signal;
            // Every prompt treats this like ESC and gives up; the shell then leaves.
            app.shell.LastKey = std::string(1, keys::Escape);
            app.shell.AbortRequested = true;
            return;
        }
        console.present();
        if (auto key = console.readKey(kClockPollMs)) {
            app.shell.LastKey = *key;
            app.shell.AbortRequested = !key->empty() && (*key)[0] == keys::Escape;
            return;
        }
        if (app.shell.ClockShown) {
            const std::string now = console.timeText();
            if (now != shownTime) {
                shownTime = now;
                console.setAttr(app.scheme.StatusColors());
                console.writeAt(25, 67, now);
                console.setAttr(app.scheme.NormalColors());
                console.setCursor(cursor.row, cursor.column);
            }
        }
    }
}

void PressAnyKey(App& app) {
    WriteInColors(app, app.scheme.BarColors(), 25, 28, "PRESS ANY KEY TO CONTINUE");
}

void ErrorTone(App& app) { app.console.errorTone(); }

void SetCursorVisible(App& app, bool visible) { app.console.setCursorVisible(visible); }

void WriteInColors(App& app, TextAttr colors, int row, int column, std::string_view text) {
    app.console.setAttr(colors);
    app.console.writeAt(row, column, text);
    app.console.setAttr(app.scheme.NormalColors());
}

void ShowNoticeScreen(App& app, PlacedText notice, PlacedText keyPrompt) {
    app.console.setAttr(app.scheme.NormalColors());
    app.console.clear();
    WriteInColors(app, app.scheme.BlinkColors(), notice.row, notice.column, notice.text);
    app.console.writeAt(keyPrompt.row, keyPrompt.column, keyPrompt.text);
    app.shell.ClockShown = false;
    WaitForKey(app);
}

void GeneralErrorReport(App& app, int code, std::string_view reason) {
    Console& console = app.console;
    WriteInColors(app, app.scheme.BarColors(), 12, 20, "ERROR OCCURRED: " + NumberText(static_cast<float>(code)));
    // What failed, then what to do, each under the code and wrapped to the right edge.
    int row = kReasonRow;
    for (int line = 0; line < 2 && !reason.empty(); ) {
        const size_t end = reason.find('\n');
        const std::string text = ScreenLine(reason.substr(0, end));
        reason = end == std::string_view::npos ? std::string_view{} : reason.substr(end + 1);
        if (text.empty()) continue;
        for (const std::string& part : ReasonRows(text)) console.writeAt(row++, kErrorColumn, part);
        ++line;
    }
    app.shell.ClockShown = false;
    WaitForKey(app);
}

}  // namespace telvaran
