#include "shell/ReportScreen.h"

#include <algorithm>
#include <cctype>

#include "shell/ProgressBar.h"
#include "platform/Cp437.h"
#include "reports/macro/MacroCatalog.h"
#include "shell/App.h"
#include "shell/LineEntry.h"
#include "shell/Services.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// The printing notice box on the screen while the printer or a file gets a page.
constexpr int kBoxColumn = 16;
constexpr int kBoxInnerWidth = 46;
constexpr int kNoticeTitleWidth = 35;

// The table scans' progress bar: unframed, on row 24.
constexpr int kScanBarRow = 24;
constexpr int kScanBarColumn = 5;
constexpr int kScanBarWidth = 70;

std::string Blanks(int count) { return std::string(count > 0 ? count : 0, ' '); }


void ScreenPageHeader(App& app, std::string_view title, bool keepPromptRow) {
    Console& console = app.console;
    console.setAttr(app.scheme.NormalColors());
    if (keepPromptRow) {
        // Row 24 holds the report's question; it stays.
        console.clearRows(1, 23);
        console.writeAt(25, 1, Blanks(80));
    } else {
        console.clear();
    }
    console.setAttr(app.scheme.BarColors());
    console.writeAt(1, 1, Blanks(80));
    console.writeAt(1, 1, console.dateText());
    console.setAttr(app.scheme.NormalColors());
    console.writeAt(25, 1, Blanks(79));
    console.setAttr(app.scheme.BarColors());
    console.writeAt(25, 1, "Report: " + std::string(TrimmedView(title)));
    console.writeAt(1, 73, console.timeText());
    console.setAttr(app.scheme.NormalColors());
    console.setCursor(2, 1);
}

// The box rows are put together on the stack: the notice is shown for every printed page.
void PrintingNotice(App& app, std::string_view shownTitle) {
    Console& console = app.console;
    console.setAttr(app.scheme.NormalColors());
    console.clear();
    console.setAttr(app.scheme.BoxColors());
    char row[kBoxInnerWidth + 2];
    const auto boxRow = [&row](char left, char fill, char right) {
        row[0] = left;
        std::fill_n(row + 1, kBoxInnerWidth, fill);
        row[kBoxInnerWidth + 1] = right;
        return std::string_view(row, sizeof row);
    };
    console.writeAt(8, kBoxColumn, boxRow(cp437::DoubleTopLeft, cp437::DoubleHorizontal, cp437::DoubleTopRight));
    const std::string_view side = boxRow(cp437::DoubleVertical, ' ', cp437::DoubleVertical);
    for (int boxLine = 9; boxLine <= 13; ++boxLine) console.writeAt(boxLine, kBoxColumn, side);
    console.writeAt(10, kBoxColumn + 1, "  Report:");
    console.writeAt(14, kBoxColumn, boxRow(cp437::DoubleBottomLeft, cp437::DoubleHorizontal, cp437::DoubleBottomRight));
    console.setAttr(app.scheme.BlinkColors());
    console.writeAt(12, 34, "NOW PRINTING");
    console.setAttr(app.scheme.BoxColors());
    // The title's field, columns 27-61, is blank from the box row.
    console.writeAt(10, 27, shownTitle);
    console.setAttr(app.scheme.NormalColors());
    // No key is read while printing, and the terminal shows only what is presented:
    // without this a slow printer would leave the stale menu on the screen.
    console.present();
}

bool IsMacroSet(long number) { return number >= 0 && number < MacroSetCount; }

}  // namespace

// --- the writer's screen work ---

void ScreenPages::PageHeader(std::string_view title, bool keepPromptRow) {
    ScreenPageHeader(app_, title, keepPromptRow);
}

bool ScreenPages::PageEnd(bool stopped) {
    Console& console = app_.console;
    app_.shell.ClockShown = false;
    console.setAttr(app_.scheme.BlinkColors());
    console.writeAt(25, 56, "PRESS ANY KEY TO CONTINUE");
    bool escape = false;
    if (!stopped) {
        WaitForKey(app_);
        escape = app_.shell.AbortRequested;  // ESC, or the program is ending
    }
    console.setAttr(app_.scheme.NormalColors());
    return escape;
}

void ScreenPages::PrintingNotice(std::string_view title) {
    Console& console = app_.console;
    const std::string_view shown = TrimmedView(title).substr(0, kNoticeTitleWidth);
    // Nothing changed the cells since the notice of this title was drawn: it stands.
    if (noticeDrawn_ && noticeRevision_ == console.cellRevision() && noticeTitle_ == shown) {
        console.setAttr(app_.scheme.NormalColors());
        console.present();
        return;
    }
    const CursorPos cursor = console.cursor();
    telvaran::PrintingNotice(app_, shown);
    console.setCursor(cursor.row, cursor.column);
    noticeDrawn_ = true;
    noticeTitle_ = shown;
    noticeRevision_ = console.cellRevision();
}

std::string ScreenPages::DateText() const { return app_.console.dateText(); }
std::string ScreenPages::TimeText() const { return app_.console.timeText(); }

// --- the questions ---

// Asked until a number 0-9 is typed; nothing when the wait was given up.
std::optional<int> ScreenQuestions::MacroSet() {
    if (printAll_) return AllMacroSets;
    app_.console.write("\n\n\n");
    SetCursorVisible(app_, true);
    std::optional<int> chosen;
    while (!chosen && !Terminating(app_)) {
        const std::optional<long> number =
            InputNumber(app_, " which macro set ? ( 0-9) to examine ", EscapeKey::Leaves);
        if (!number) {
            // ESC leaves the question: back to the menu without a report.
            questionLeft_ = !Terminating(app_);
            break;
        }
        if (IsMacroSet(*number)) chosen = static_cast<int>(*number);
    }
    SetCursorVisible(app_, false);
    return chosen;
}

char ScreenQuestions::TollList() {
    if (printAll_) return 'D';
    Console& console = app_.console;
    while (true) {
        console.writeAt(12, 5, "Display (L)ocal  or  Long (D)istance exchanges?");
        console.writeAt(13, 5, "(Defaults to Long Distance)");
        console.setCursor(12, 53);
        app_.shell.ClockShown = false;
        SetCursorVisible(app_, true);
        WaitForKey(app_);
        SetCursorVisible(app_, false);
        if (Terminating(app_)) return 0;
        const std::string& key = app_.shell.LastKey;
        if (key.size() == 1) {
            const char answer = UpperCase(key[0]);
            if (answer == 'L') return 'L';
            if (answer == 'D' || answer == ' ' || answer == keys::Enter) return 'D';
            if (answer == keys::Escape) continue;  // no answer here, and no stop either
        }
        ErrorTone(app_);
    }
}

RemoteBaseAnswer ScreenQuestions::RemoteBaseType() {
    app_.shell.ClockShown = false;
    SetCursorVisible(app_, false);
    Console& console = app_.console;
    console.setAttr(app_.scheme.NormalColors());
    console.clear();
    console.writeAt(10, 30, "Please select Remote Base Type --> ");
    console.writeAt(11, 32, "(1) BCD Frequency Switching");
    console.writeAt(12, 32, "(2) TM-274-Controlled");
    std::string answer = "2";
    while (!Terminating(app_)) {
        console.setCursor(10, 65);
        SetCursorVisible(app_, true);
        answer = LineEditor(app_, answer, false, true);
        SetCursorVisible(app_, false);
        if (answer == " ") answer = "2";
        const int value = std::isdigit(static_cast<unsigned char>(answer[0])) ? answer[0] - '0' : 0;
        // ESC leaves the field with what it holds (LineEditor sets AbortRequested).
        if (value == 1 || value == 2) return {value, app_.shell.AbortRequested};
        ErrorTone(app_);
    }
    return {};
}

// --- the screen-only extras ---

void ScreenQuestions::ClearReportScreen() {
    app_.console.setAttr(app_.scheme.NormalColors());
    app_.console.clear();
}

void ScreenQuestions::ShowWorking() {
    Console& console = app_.console;
    console.setAttr(app_.scheme.NormalColors());
    console.clear();
    console.setAttr(app_.scheme.BlinkColors());
    SetCursorVisible(app_, false);
    console.writeAt(12, 36, "WORKING");
    console.setAttr(app_.scheme.NormalColors());
}

void ScreenQuestions::StartScanBar(bool shown, bool listOnScreen) {
    Console& console = app_.console;
    const CursorPos list = console.cursor();
    listOnScreen_ = listOnScreen;
    if (shown) DrawProgressBar(app_, kScanBarRow, kScanBarColumn, kScanBarWidth, false);
    console.setAttr(app_.scheme.NormalColors());
    console.setCursor(kScanBarRow, kScanBarColumn);
    barPosition_ = console.cursor();
    if (listOnScreen_) console.setCursor(list.row, list.column);
}

void ScreenQuestions::StepScanBar(int total, int done) {
    Console& console = app_.console;
    const CursorPos list = console.cursor();
    console.setCursor(barPosition_.row, barPosition_.column);
    ProgressStep(app_, total, done);
    barPosition_ = console.cursor();
    if (listOnScreen_) console.setCursor(list.row, list.column);
}

bool ScreenQuestions::EscapePolled() {
    const auto key = app_.console.readKey(0);
    return key && !key->empty() && (*key)[0] == keys::Escape;
}

void ScreenQuestions::PlaceTollList(int row) {
    app_.console.writeAt(12, 37, "       ");
    app_.console.setCursor(row, 1);
}

KeepWaiting PrinterKeepWaiting(App& app, bool& cancelled) {
    return [&app, &cancelled] {
        if (Terminating(app)) return false;
        // Only ESC means something while the notice is up; another key polled here is
        // dropped.
        const std::optional<std::string> key = app.console.readKey(0);
        if (key && *key == std::string(1, keys::Escape)) {
            cancelled = true;
            return false;
        }
        return !Terminating(app);  // a Ctrl-C key counts as SIGINT
    };
}

ReportContext ShellReportContext(App& app, ReportQuestions& questions) {
    return {app.image, app.speech, app.writer, questions};
}

}  // namespace telvaran
