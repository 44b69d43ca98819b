#include "shell/ReportScreen.h"

#include <algorithm>
#include <cctype>

#include "platform/Cp437.h"
#include "reports/macro/MacroCatalog.h"
#include "shell/LineEntry.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// The printing notice box on the screen while the printer or a file gets a page.
constexpr int BoxColumn = 16;
constexpr int BoxInnerWidth = 46;
constexpr int NoticeTitleWidth = 35;

// The table scans' progress bar: unframed, on row 24.
constexpr int ScanBarRow = 24;
constexpr int ScanBarColumn = 5;
constexpr int ScanBarWidth = 70;

std::string Blanks(int count) { return std::string(count > 0 ? count : 0, ' '); }


void ScreenPageHeader(Terminal& terminal, std::string_view title, bool keepPromptRow) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    if (keepPromptRow) {
        // Row 24 holds the report's question; it stays.
        console.clearRows(1, 23);
        console.writeAt(25, 1, Blanks(80));
    } else {
        console.clear();
    }
    console.setAttr(terminal.scheme.BarColors());
    console.writeAt(1, 1, Blanks(80));
    console.writeAt(1, 1, console.dateText());
    console.setAttr(terminal.scheme.NormalColors());
    console.writeAt(25, 1, Blanks(79));
    console.setAttr(terminal.scheme.BarColors());
    console.writeAt(25, 1, "Report: " + std::string(TrimmedView(title)));
    console.writeAt(1, 73, console.timeText());
    console.setAttr(terminal.scheme.NormalColors());
    console.setCursor(2, 1);
}

// The box rows are put together on the stack: the notice is shown for every printed page.
void PrintingNotice(Terminal& terminal, std::string_view shownTitle) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    console.setAttr(terminal.scheme.BoxColors());
    char row[BoxInnerWidth + 2];
    const auto boxRow = [&row](char left, char fill, char right) {
        row[0] = left;
        std::fill_n(row + 1, BoxInnerWidth, fill);
        row[BoxInnerWidth + 1] = right;
        return std::string_view(row, sizeof row);
    };
    console.writeAt(8, BoxColumn, boxRow(cp437::DoubleTopLeft, cp437::DoubleHorizontal, cp437::DoubleTopRight));
    const std::string_view side = boxRow(cp437::DoubleVertical, ' ', cp437::DoubleVertical);
    for (int boxLine = 9; boxLine <= 13; ++boxLine) console.writeAt(boxLine, BoxColumn, side);
    console.writeAt(10, BoxColumn + 1, "  Report:");
    console.writeAt(14, BoxColumn, boxRow(cp437::DoubleBottomLeft, cp437::DoubleHorizontal, cp437::DoubleBottomRight));
    console.setAttr(terminal.scheme.BlinkColors());
    console.writeAt(12, 34, "NOW PRINTING");
    console.setAttr(terminal.scheme.BoxColors());
    // The title's field, columns 27-61, is blank from the box row.
    console.writeAt(10, 27, shownTitle);
    console.setAttr(terminal.scheme.NormalColors());
    // No key is read while printing, and the terminal shows only what is presented:
    // without this a slow printer would leave the stale menu on the screen.
    console.present();
}

bool IsMacroSet(long number) { return number >= 0 && number < MacroSetCount; }

}  // namespace

// --- the writer's screen work ---

void ScreenPages::PageHeader(std::string_view title, bool keepPromptRow) {
    ScreenPageHeader(terminal_, title, keepPromptRow);
}

bool ScreenPages::PageEnd(bool stopped) {
    Console& console = terminal_.console;
    console.setAttr(terminal_.scheme.BlinkColors());
    console.writeAt(25, 56, "PRESS ANY KEY TO CONTINUE");
    // ESC, or the program is ending.
    const bool escape = !stopped && terminal_.WaitForKey().escape;
    console.setAttr(terminal_.scheme.NormalColors());
    return escape;
}

void ScreenPages::PrintingNotice(std::string_view title) {
    Console& console = terminal_.console;
    const std::string_view shown = TrimmedView(title).substr(0, NoticeTitleWidth);
    // Nothing changed the cells since the notice of this title was drawn: it stands.
    if (noticeDrawn_ && noticeRevision_ == console.cellRevision() && noticeTitle_ == shown) {
        console.setAttr(terminal_.scheme.NormalColors());
        console.present();
        return;
    }
    const CursorPos cursor = console.cursor();
    telvaran::PrintingNotice(terminal_, shown);
    console.setCursor(cursor.row, cursor.column);
    noticeDrawn_ = true;
    noticeTitle_ = shown;
    noticeRevision_ = console.cellRevision();
}

std::string ScreenPages::DateText() const { return terminal_.console.dateText(); }
std::string ScreenPages::TimeText() const { return terminal_.console.timeText(); }

// --- the questions ---

// Asked until a number 0-9 is typed; nothing when the wait was given up.
std::optional<int> ScreenQuestions::MacroSet() {
    if (printAll_) return AllMacroSets;
    terminal_.console.write("\n\n\n");
    terminal_.SetCursorVisible(true);
    std::optional<int> chosen;
    while (!chosen && !terminal_.Terminating()) {
        // Asked in the menu's round, whose clock runs on.
        const std::optional<long> number =
            InputNumber(terminal_, " which macro set ? ( 0-9) to examine ", EscapeKey::Leaves, Clock::Shown);
        if (!number) {
            // ESC leaves the question: back to the menu without a report.
            questionLeft_ = !terminal_.Terminating();
            break;
        }
        if (IsMacroSet(*number)) chosen = static_cast<int>(*number);
    }
    terminal_.SetCursorVisible(false);
    return chosen;
}

char ScreenQuestions::TollList() {
    if (printAll_) return 'D';
    Console& console = terminal_.console;
    while (true) {
        console.writeAt(12, 5, "Display (L)ocal  or  Long (D)istance exchanges?");
        console.writeAt(13, 5, "(Defaults to Long Distance)");
        console.setCursor(12, 53);
        terminal_.SetCursorVisible(true);
        const Key pressed = terminal_.WaitForKey();
        terminal_.SetCursorVisible(false);
        if (terminal_.Terminating()) return 0;
        const std::string& key = pressed.text;
        if (key.size() == 1) {
            const char answer = UpperCase(key[0]);
            if (answer == 'L') return 'L';
            if (answer == 'D' || answer == ' ' || answer == keys::Enter) return 'D';
            if (answer == keys::Escape) continue;  // no answer here, and no stop either
        }
        terminal_.ErrorTone();
    }
}

RemoteBaseAnswer ScreenQuestions::RemoteBaseType() {
    terminal_.SetCursorVisible(false);
    Console& console = terminal_.console;
    console.setAttr(terminal_.scheme.NormalColors());
    console.clear();
    console.writeAt(10, 30, "Please select Remote Base Type --> ");
    console.writeAt(11, 32, "(1) BCD Frequency Switching");
    console.writeAt(12, 32, "(2) TM-274-Controlled");
    std::string answer = "2";
    while (!terminal_.Terminating()) {
        console.setCursor(10, 65);
        terminal_.SetCursorVisible(true);
        const Field field = terminal_.EditField(answer, false, true);
        terminal_.SetCursorVisible(false);
        answer = field.text == " " ? "2" : field.text;
        const int value = std::isdigit(static_cast<unsigned char>(answer[0])) ? answer[0] - '0' : 0;
        // ESC leaves the field with what it holds.
        if (value == 1 || value == 2) return {value, field.Left()};
        terminal_.ErrorTone();
    }
    return {};
}

// --- the screen-only extras ---

void ScreenQuestions::ClearReportScreen() {
    terminal_.console.setAttr(terminal_.scheme.NormalColors());
    terminal_.console.clear();
}

void ScreenQuestions::ShowWorking() {
    Console& console = terminal_.console;
    console.setAttr(terminal_.scheme.NormalColors());
    console.clear();
    console.setAttr(terminal_.scheme.BlinkColors());
    terminal_.SetCursorVisible(false);
    console.writeAt(12, 36, "WORKING");
    console.setAttr(terminal_.scheme.NormalColors());
}

void ScreenQuestions::StartScanBar(bool shown, bool listOnScreen) {
    Console& console = terminal_.console;
    const CursorPos list = console.cursor();
    listOnScreen_ = listOnScreen;
    if (shown) terminal_.Progress().Draw(ScanBarRow, ScanBarColumn, ScanBarWidth, false);
    console.setAttr(terminal_.scheme.NormalColors());
    console.setCursor(ScanBarRow, ScanBarColumn);
    barPosition_ = console.cursor();
    if (listOnScreen_) console.setCursor(list.row, list.column);
}

void ScreenQuestions::StepScanBar(int total, int done) {
    Console& console = terminal_.console;
    const CursorPos list = console.cursor();
    console.setCursor(barPosition_.row, barPosition_.column);
    terminal_.Progress().Step(total, done);
    barPosition_ = console.cursor();
    if (listOnScreen_) console.setCursor(list.row, list.column);
}

bool ScreenQuestions::EscapePolled() {
    const auto key = terminal_.console.readKey(0);
    return key && !key->empty() && (*key)[0] == keys::Escape;
}

void ScreenQuestions::PlaceTollList(int row) {
    terminal_.console.writeAt(12, 37, "       ");
    terminal_.console.setCursor(row, 1);
}

KeepWaiting PrinterKeepWaiting(Terminal& terminal, bool& cancelled) {
    return [&terminal, &cancelled] {
        if (terminal.Terminating()) return false;
        // Only ESC means something while the notice is up; another key polled here is
        // dropped.
        const std::optional<std::string> key = terminal.console.readKey(0);
        if (key && *key == std::string(1, keys::Escape)) {
            cancelled = true;
            return false;
        }
        return !terminal.Terminating();  // a Ctrl-C key counts as SIGINT
    };
}

}  // namespace telvaran
