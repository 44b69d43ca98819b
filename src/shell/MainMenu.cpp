#include "shell/MainMenu.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/ImageCache.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "reports/Reports.h"
#include "platform/Cp437.h"
#include "shell/App.h"
#include "shell/ByteTools.h"
#include "shell/Services.h"
#include "tables/Decoders.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

constexpr std::string_view kChoiceKeys = "ABCDEFGHIJKLMNOPXYZ";

// Rows 13 to 21; row 19 names the TM-274 only on an expanded image.
constexpr const char* kCategoryLines[] = {
    "      a: Messages                       i: Macro Sets",
    "      b: Morse Code Parameters          j: Command Prefix/Attribute",
    "      c: Meter Face Assignments         k: Indiv. User Access Codes",
    "      d: Autodial/Antidial Numbers      l: Toll Restrict Mode/Tables",
    "      e: Timers                         m: Pager Memories",
    "      f: Courtesy Tone Parameters       n: Misc. Mapping/Selections",
    nullptr,
    "      h: Scheduler Setpoints",
    "                                        p: Print ALL Reports",
};
constexpr const char* kRemoteBaseLineStandard = "      g: Patch Utilities                o: Remote Base/Link";
constexpr const char* kRemoteBaseLineExpanded = "      g: Patch Utilities                o: Remote Base/Link & TM-274 Data";

char UpperCase(char key) { return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key; }

bool IsKey(const std::string& key, char code) { return key.size() == 1 && key[0] == code; }

void DrawMenu(App& app) {
    Console& console = app.console;
    console.setAttr(app.scheme.NormalColors());
    console.clear();
    console.writeAt(1, 1, "                     Quorvane Inc.        ");
    console.writeAt(2, 1, "                     KV-613 Repeater Controller");
    console.writeAt(3, 1, "                     Configuration Report Generator");
    console.writeAt(4, 1, std::string("                     Version ") + VersionText);
    const std::string rule = "    " + std::string(70, cp437::Horizontal);
    console.writeAt(7, 1, rule);
    console.writeAt(9, 1, rule);
    console.setAttr(app.scheme.BoxColors());
    console.writeAt(11, 1, "           A V A I L A B L E    R E P O R T    C A T E G O R I E S");
    console.setAttr(app.scheme.NormalColors());
    for (int line = 0; line < 9; ++line) {
        const char* text = kCategoryLines[line];
        if (!text) text = app.image.Expanded() ? kRemoteBaseLineExpanded : kRemoteBaseLineStandard;
        console.writeAt(13 + line, 1, text);
    }
    console.writeAt(23, 1, "      What is your choice               x: EXIT");
}

void DrawStatusBar(App& app) {
    Console& console = app.console;
    console.setAttr(app.scheme.StatusColors());
    console.writeAt(25, 1, std::string(80, ' '));
    console.writeAt(25, 1, app.image.Expanded() ? "[EXP]" : "[STD]");
    console.writeAt(25, 7, "   Input File: " + app.image.InputFileName());
    console.writeAt(25, 67, console.timeText());
    console.setAttr(app.scheme.NormalColors());
}

// A one-cell field in the bar colours at the cursor; waits for a key with the clock running.
void WaitInField(App& app) {
    Console& console = app.console;
    const CursorPos field = console.cursor();
    console.setAttr(app.scheme.BarColors());
    console.writeAt(field.row, field.column, " ");
    console.setAttr(app.scheme.NormalColors());
    console.setCursor(field.row, field.column);
    SetCursorVisible(app, true);
    app.shell.ClockShown = true;
    WaitForKey(app);
    SetCursorVisible(app, false);
}

// The upper-cased menu choice, or nothing when the program is ending.
std::optional<char> ReadChoice(App& app) {
    while (true) {
        app.console.setCursor(23, 27);
        WaitInField(app);
        if (Terminating(app)) return std::nullopt;
        const std::string& key = app.shell.LastKey;
        if (key.size() == 1) {
            const char choice = UpperCase(key[0]);
            if (kChoiceKeys.find(choice) != std::string_view::npos) return choice;
        }
        ErrorTone(app);
    }
}

// Redraws the chosen menu line in the highlight colours from what the screen shows.
void HighlightChoice(App& app, char choice) {
    Console& console = app.console;
    int row = 0, firstColumn = 0, lastColumn = 0;
    if (choice <= 'H') {
        row = choice - 52;
        firstColumn = 6;
        lastColumn = 36;
    } else {
        row = choice == 'P' ? 21 : choice - 60;  // p's line follows h's
        firstColumn = 40;
        lastColumn = 73;
    }
    console.setAttr(app.scheme.HighlightColors());
    for (int column = firstColumn; column <= lastColumn; ++column)
        console.writeAt(row, column, std::string(1, static_cast<char>(console.codeAt(row, column))));
    console.setAttr(app.scheme.NormalColors());
}

// 'S', 'P' or 'F' (a blank already resolved to its default), or nothing when ending.
std::optional<char> ReadDestination(App& app) {
    const bool printAll = app.shell.PrintAllRun;
    while (true) {
        app.console.setAttr(app.scheme.NormalColors());
        app.console.writeAt(23, 7, printAll ? "(P)rinter  or  (F)ile   (Printer=Default): "
                                            : "(S)creen  (P)rinter  or  (F)ile  (Screen=Default): ");
        WaitInField(app);
        if (Terminating(app)) return std::nullopt;
        const std::string& key = app.shell.LastKey;
        if (IsKey(key, keys::Escape)) continue;  // ignored without a tone
        if (key.size() == 1) {
            const char answer = IsKey(key, keys::Enter) ? ' ' : UpperCase(key[0]);
            if (answer == ' ') return printAll ? 'P' : 'S';
            if (answer == 'P' || answer == 'F' || (answer == 'S' && !printAll)) return answer;
        }
        ErrorTone(app);
    }
}

bool ValidPrefix(std::string_view prefix) {
    for (char ch : prefix) {
        const bool fits = ch == ' ' || ch == '_' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
        if (!fits) return false;
    }
    return true;
}

// The report file's prefix as typed, or nothing when the field was left with ESC.
std::optional<std::string> ReadFilePrefix(App& app) {
    Console& console = app.console;
    while (true) {
        console.setAttr(app.scheme.NormalColors());
        console.writeAt(23, 7, std::string(72, ' '));
        console.writeAt(23, 7, "Enter filename prefix: ");
        console.setCursor(23, 30);
        const std::string prefix = LineEditor(app, "        ", true, false);
        SetCursorVisible(app, false);
        if (app.shell.AbortRequested || Terminating(app)) return std::nullopt;
        if (ValidPrefix(prefix)) return prefix;
        ErrorTone(app);
    }
}

// The first failure of the round: the writer's, else what the channel itself kept.
int RoundFailureCode(const App& app, const Channel& channel) {
    return app.writer.FailureCode() != 0 ? app.writer.FailureCode() : channel.errorCode();
}

// A round that did not run to its end (a termination signal, a printer job cancelled or
// given up, a channel failure, a report's question left with ESC) is taken back: no partial print job is queued and a report
// file keeps its old self. ESC during a scan is no early end: the whole pages written so
// far are the report.
bool RoundEndedEarly(const App& app, const Channel& channel) {
    return Terminating(app) || app.shell.QuestionLeft || RoundFailureCode(app, channel) != 0;
}

// The files of the run a report file must never replace.
std::vector<std::string> RunFiles(const App& app) {
    const std::string& dump = app.image.InputFileName();
    return {dump, CacheNameFor(dump), FindSpeechFile(app.settings.executablePath)};
}

// ESC at the printing notice stopped the spooler before the end of its input.
void ShowPrintingCancelled(App& app) {
    Console& console = app.console;
    console.setAttr(app.scheme.NormalColors());
    console.clear();
    console.setAttr(app.scheme.BlinkColors());
    console.writeAt(12, 21, "Printing cancelled: nothing was printed.");
    console.setAttr(app.scheme.NormalColors());
    console.writeAt(14, 34, "Touch Any Key");
    app.shell.ClockShown = false;
    WaitForKey(app);
}

void RunReports(App& app, char choice, const Channel& channel) {
    ScreenQuestions questions(app, app.shell.PrintAllRun);
    ReportContext report = ShellReportContext(app, questions);
    if (choice == 'P') {
        for (const ReportEntry& entry : ReportCatalog) {
            if (RoundFailureCode(app, channel) != 0 || Terminating(app)) break;
            entry.run(report);
            // ESC stops the whole run: the stopped report has ended its page, and no
            // later report starts one.
            if (app.writer.Stopped()) break;
        }
        return;
    }
    const char letter = static_cast<char>(choice - 'A' + 'a');
    for (const ReportEntry& entry : ReportCatalog)
        if (entry.letter == letter) entry.run(report);
}

void RunRound(App& app) {
    app.shell.AbortRequested = false;
    app.shell.PrintCancelled = false;
    app.shell.QuestionLeft = false;
    DrawMenu(app);
    DrawStatusBar(app);

    const std::optional<char> choice = ReadChoice(app);
    if (!choice) return;
    if (*choice <= 'P') HighlightChoice(app, *choice);
    app.shell.PrintAllRun = *choice == 'P';

    if (*choice == 'X') {
        app.shell.ExitRequested = true;
        return;
    }
    if (*choice == 'Y' || *choice == 'Z') {
        SetCursorVisible(app, true);
        if (*choice == 'Y') BitCalculator(app); else ByteViewer(app);
        SetCursorVisible(app, false);
        return;
    }

    const std::optional<char> destination = ReadDestination(app);
    if (!destination) return;
    const ChannelKind kind = *destination == 'S'   ? ChannelKind::Screen
                             : *destination == 'P' ? ChannelKind::Printer
                                                   : ChannelKind::File;
    app.writer.StartOutput(GeometryFor(kind), app.image.InputFileName());
    Channel* channel = nullptr;
    std::unique_ptr<Channel>* owned = nullptr;  // the printer or file slot of the round
    if (*destination == 'S') {
        channel = &app.screen;
    } else if (*destination == 'P') {
        app.printer = OpenPrinter(app.settings.printer, PrinterKeepWaiting(app));
        owned = &app.printer;
    } else {
        // ESC leaves before any file is created, so an existing report of that name is kept.
        const std::optional<std::string> prefix = ReadFilePrefix(app);
        if (!prefix) return;
        app.file = OpenReportFile(TrimRight(*prefix) + ".PRT", RunFiles(app));
        owned = &app.file;
    }
    if (owned) channel = owned->get();
    app.writer.SetChannel(channel);

    // A report file that could not be created is reported before anything runs.
    if (channel->errorCode() == 0) RunReports(app, *choice, *channel);

    // One print job (or file) per round: ended here, and a failure to end it counts too.
    if (owned) {
        if (RoundEndedEarly(app, *channel)) channel->abandon(); else channel->close();
    }
    const int failure = RoundFailureCode(app, *channel);
    app.writer.EndOutput();
    if (owned) owned->reset();
    app.shell.PrintAllRun = false;
    if (Terminating(app)) return;
    if (app.shell.PrintCancelled) ShowPrintingCancelled(app);
    else if (failure != 0) GeneralErrorReport(app, failure);
}

}  // namespace

void RunMainMenu(App& app) {
    while (!app.shell.ExitRequested && !Terminating(app)) RunRound(app);
}

}  // namespace telvaran
