#include "shell/MainMenu.h"

#include <algorithm>
#include <memory>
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
#include "shell/Terminal.h"
#include "shell/VersionText.h"
#include "tables/Decoders.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

// The menu's keys beside the reports' letters: exit and the two hidden tools.
constexpr std::string_view OtherChoiceKeys = "XYZ";

// The first and last rows of the report choices.
constexpr int FirstCategoryRow = 13;
constexpr int LastCategoryRow = 21;

// A row of the report choices: each choice placed there by the catalogue at its column,
// as "letter: name"; the remote base names the TM-274 only on an expanded image.
std::string CategoryLine(int row, bool expanded) {
    std::string line;
    auto place = [&line](MenuPlace at, char letter, std::string_view name) {
        if (line.size() < static_cast<size_t>(at.column - 1)) line.resize(at.column - 1, ' ');
        line.append(1, letter).append(": ").append(name);
    };
    for (const ReportEntry& entry : ReportCatalog)
        if (entry.place.row == row) place(entry.place, entry.letter, entry.NameFor(expanded));
    if (PrintAllPlace.row == row) place(PrintAllPlace, PrintAllLetter, PrintAllName);
    return line;
}

bool IsKey(const std::string& key, char code) { return key.size() == 1 && key[0] == code; }

void DrawMenu(Terminal& terminal, const ConfigImage& image) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    console.writeAt(1, 1, "                     Quorvane Inc.        ");
    console.writeAt(2, 1, "                     KV-613 Repeater Controller");
    console.writeAt(3, 1, "                     Configuration Report Generator");
    console.writeAt(4, 1, std::string("                     Version ") + VersionText);
    const std::string rule = "    " + std::string(70, cp437::Horizontal);
    console.writeAt(7, 1, rule);
    console.writeAt(9, 1, rule);
    console.setAttr(terminal.scheme.BoxColors());
    console.writeAt(11, 1, "           A V A I L A B L E    R E P O R T    C A T E G O R I E S");
    console.setAttr(terminal.scheme.NormalColors());
    for (int row = FirstCategoryRow; row <= LastCategoryRow; ++row)
        console.writeAt(row, 1, CategoryLine(row, image.Expanded()));
    console.writeAt(23, 1, "      What is your choice               x: EXIT");
}

void DrawStatusBar(Terminal& terminal, const LoadedDump& dump) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.StatusColors());
    console.writeAt(25, 1, std::string(80, ' '));
    console.writeAt(25, 1, dump.image.Expanded() ? "[EXP]" : "[STD]");
    console.writeAt(25, 7, "   Input File: " + dump.name);
    console.writeAt(25, 67, console.timeText());
    console.setAttr(terminal.scheme.NormalColors());
}

// A one-cell field in the bar colours at the cursor; waits for a key with the clock running.
Key WaitInField(Terminal& terminal) {
    Console& console = terminal.console;
    const CursorPos field = console.cursor();
    terminal.WriteInColors(terminal.scheme.BarColors(), field.row, field.column, " ");
    console.setCursor(field.row, field.column);
    terminal.SetCursorVisible(true);
    Key key = terminal.WaitForKey(Clock::Shown);
    terminal.SetCursorVisible(false);
    return key;
}

// The row under the choice line, free on the menu: a word about the round before.
constexpr int NoticeRow = 24;

void ShowNotice(Terminal& terminal, const std::string& notice) {
    terminal.console.setAttr(terminal.scheme.NormalColors());
    terminal.console.writeAt(NoticeRow, 7, notice);
}

// The upper-cased menu choice, or nothing when the program is ending. The notice of the
// round before goes with the first key, whatever that key does.
std::optional<char> ReadChoice(Terminal& terminal, bool noticeShown) {
    Console& console = terminal.console;
    while (true) {
        console.setCursor(23, 27);
        const Key pressed = WaitInField(terminal);
        if (noticeShown) {
            console.setAttr(terminal.scheme.NormalColors());
            console.writeAt(NoticeRow, 1, std::string(80, ' '));
            console.setCursor(23, 27);
            noticeShown = false;
        }
        if (terminal.Terminating()) return std::nullopt;
        const std::string& key = pressed.text;
        if (key.size() == 1) {
            const char choice = UpperCase(key[0]);
            if (IsReportChoice(LowerCase(choice)) || OtherChoiceKeys.find(choice) != std::string_view::npos)
                return choice;
        }
        terminal.ErrorTone();
    }
}

// Redraws the chosen menu line in the highlight colours from what the screen shows.
void HighlightChoice(Terminal& terminal, MenuPlace place) {
    Console& console = terminal.console;
    // From the blank before the letter to the end of its half of the menu.
    const int row = place.row, firstColumn = place.column - 1, lastColumn = place.column < 40 ? 36 : 73;
    console.setAttr(terminal.scheme.HighlightColors());
    for (int column = firstColumn; column <= lastColumn; ++column)
        console.writeAt(row, column, std::string(1, static_cast<char>(console.codeAt(row, column))));
    console.setAttr(terminal.scheme.NormalColors());
}

// 'S', 'P' or 'F' (a blank already resolved to its default), or nothing when ending.
std::optional<char> ReadDestination(Terminal& terminal, bool printAll) {
    while (true) {
        terminal.console.setAttr(terminal.scheme.NormalColors());
        terminal.console.writeAt(23, 7, printAll ? "(P)rinter  or  (F)ile   (Printer=Default): "
                                                 : "(S)creen  (P)rinter  or  (F)ile  (Screen=Default): ");
        const Key pressed = WaitInField(terminal);
        if (terminal.Terminating()) return std::nullopt;
        const std::string& key = pressed.text;
        if (IsKey(key, keys::Escape)) continue;  // ignored without a tone
        if (key.size() == 1) {
            const char answer = IsKey(key, keys::Enter) ? ' ' : UpperCase(key[0]);
            if (answer == ' ') return printAll ? 'P' : 'S';
            if (answer == 'P' || answer == 'F' || (answer == 'S' && !printAll)) return answer;
        }
        terminal.ErrorTone();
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
std::optional<std::string> ReadFilePrefix(Terminal& terminal) {
    Console& console = terminal.console;
    while (true) {
        console.setAttr(terminal.scheme.NormalColors());
        console.writeAt(23, 7, std::string(72, ' '));
        console.writeAt(23, 7, "Enter filename prefix: ");
        console.setCursor(23, 30);
        // The menu's clock runs on in the field.
        const Field prefix = terminal.EditField("        ", true, false, Clock::Shown);
        terminal.SetCursorVisible(false);
        if (prefix.Left() || terminal.Terminating()) return std::nullopt;
        if (ValidPrefix(prefix.text)) return prefix.text;
        terminal.ErrorTone();
    }
}

// The first failure of the round: the writer's, else what the channel itself kept.
int RoundFailureCode(const ReportWriter& writer, const Channel& channel) {
    return writer.FailureCode() != 0 ? writer.FailureCode() : channel.errorCode();
}

// A round that did not run to its end (a termination signal, a printer job cancelled or
// given up, a channel failure, a report's question left with ESC) is taken back: no
// partial print job is queued and a report file keeps its old self. ESC during a scan is
// no early end: the whole pages written so far are the report.
bool RoundEndedEarly(const App& app, const Channel& channel, bool questionLeft) {
    return app.terminal.Terminating() || questionLeft || RoundFailureCode(app.writer, channel) != 0;
}

// The files of the run no report file or printer path may name: the dump, its cache, the
// HEX dump a cache is made from, and every place the vocabulary is looked for (one
// written there would be found next time).
std::vector<std::string> RunFiles(const LoadedDump& loaded, const HostSettings& settings) {
    const std::string& dump = loaded.name;
    std::vector<std::string> files = {dump, CacheNameFor(dump), HexDumpNameFor(dump),
                                      FindSpeechFile(settings.executablePath)};
    for (std::string& place : SpeechFilePlaces(settings.executablePath)) files.push_back(std::move(place));
    return files;
}

// ESC at the printing notice gave the round up: a spooler is stopped before the end of
// its input, but what a device, a named pipe or a file as printer took stays there.
void ShowCancelled(Terminal& terminal, ChannelKind destination, bool partKept, const std::string& fileName) {
    std::string notice;
    if (destination == ChannelKind::File) notice = "Writing cancelled: " + fileName + " did not get the whole report.";
    else notice = partKept ? "Printing cancelled: part of the report was sent." : "Printing cancelled: nothing was printed.";
    const int column = std::max(1, (Console::Columns - static_cast<int>(notice.size())) / 2 + 1);
    terminal.ShowNotice({12, column, notice}, {14, 34, "Touch Any Key"});
}

// --- the round: choose, open, run, close ---

// What a report round was given: the report's menu letter (upper case; the print-all
// letter for every report) and where it goes.
struct RoundChoice {
    char report = 'A';
    ChannelKind destination = ChannelKind::Screen;
    std::string fileName;  // the report file's name, for a file round
};

// The round's channel: the run's screen, or the printer job or report file the round
// owns from its opening to its end.
struct RoundOutput {
    std::unique_ptr<Channel> owned;  // empty on the screen
    Channel& channel;
};

// The menu choice, its line highlighted; nothing when the program is ending.
std::optional<char> ChooseMenuItem(Terminal& terminal, bool noticeShown) {
    const std::optional<char> choice = ReadChoice(terminal, noticeShown);
    if (!choice) return choice;
    if (const std::optional<MenuPlace> place = MenuPlaceOf(*choice)) HighlightChoice(terminal, *place);
    return choice;
}

// The destination of a report choice and, for a file, its name; nothing when the round
// ends without a report (ESC in the prefix, the end of the program).
std::optional<RoundChoice> ChooseDestination(Terminal& terminal, char report) {
    const std::optional<char> destination = ReadDestination(terminal, report == PrintAllChoice);
    if (!destination) return std::nullopt;
    RoundChoice round;
    round.report = report;
    round.destination = *destination == 'S'   ? ChannelKind::Screen
                        : *destination == 'P' ? ChannelKind::Printer
                                              : ChannelKind::File;
    if (round.destination == ChannelKind::File) {
        // ESC leaves before any file is created, so an existing report of that name is kept.
        const std::optional<std::string> prefix = ReadFilePrefix(terminal);
        if (!prefix) return std::nullopt;
        round.fileName = TrimRight(*prefix) + ".PRT";
    }
    return round;
}

// The writer set for the destination, and the round's channel: the printer job starts at
// its first write; a report file is created here (a failure is kept in the channel).
RoundOutput OpenRound(App& app, const RoundChoice& round, bool& printCancelled) {
    app.writer.StartOutput(GeometryFor(round.destination), app.dump.name);
    std::unique_ptr<Channel> owned;
    if (round.destination == ChannelKind::Printer) {
        owned = OpenPrinter(app.settings.printer, PrinterKeepWaiting(app.terminal, printCancelled),
                            RunFiles(app.dump, app.settings));
    } else if (round.destination == ChannelKind::File) {
        // A report file that is a device or named pipe can stall like a printer.
        owned = OpenReportFile(round.fileName, RunFiles(app.dump, app.settings),
                               PrinterKeepWaiting(app.terminal, printCancelled));
    }
    Channel& channel = owned ? *owned : static_cast<Channel&>(app.screen);
    app.writer.SetChannel(&channel);
    return {std::move(owned), channel};
}

// One report, or every report in menu order on the one destination.
// Returns true when a report's question was left with ESC.
bool RunRoundReports(App& app, const RoundChoice& round, const Channel& channel) {
    const bool printAll = round.report == PrintAllChoice;
    ScreenQuestions questions(app.terminal, printAll);
    ReportContext report = ShellReportContext(app, questions);
    if (printAll) {
        for (const ReportEntry& entry : ReportCatalog) {
            if (RoundFailureCode(app.writer, channel) != 0 || app.terminal.Terminating()) break;
            entry.run(report);
            // ESC stops the whole run: the stopped report has ended its page, and no
            // later report starts one.
            if (app.writer.Stopped()) break;
        }
        return questions.QuestionLeft();
    }
    if (const ReportEntry* entry = FindReport(LowerCase(round.report))) entry->run(report);
    return questions.QuestionLeft();
}

// Ends the round's print job or file (one per round): taken back when the round ended
// early, else closed, and a failure to close counts too. Then the cancelled or failure
// screen. True when the output is complete. printCancelled is read after the close,
// whose wait for the spooler may be the one given up with ESC.
bool CloseRound(App& app, const RoundChoice& round, RoundOutput& output, const bool& printCancelled,
                bool questionLeft) {
    if (output.owned) {
        if (RoundEndedEarly(app, output.channel, questionLeft)) output.channel.abandon(); else output.channel.close();
    }
    const int failure = RoundFailureCode(app.writer, output.channel);
    const std::string reason = output.channel.errorReason();  // the writer's failure is the channel's too
    const bool partKept = output.channel.keepsPartOfAbandonedJob();
    app.writer.EndOutput();
    output.owned.reset();
    if (app.terminal.Terminating()) return false;
    if (printCancelled) {
        ShowCancelled(app.terminal, round.destination, partKept, round.fileName);
    } else if (failure != 0) {
        // Nothing of the printing notice, or of the menu, stays beside the error's words.
        app.console.setAttr(app.scheme.NormalColors());
        app.console.clear();
        app.terminal.GeneralErrorReport(failure, reason);
    }
    return failure == 0 && !printCancelled && !questionLeft;
}

std::string PagesText(int pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

// The confirmation of a round that went whole to its report file or printer, for the
// menu's row 24: the printer as the setting names it, or the default spooler.
std::string RoundNotice(const HostSettings& settings, const RoundChoice& round, int pages) {
    if (round.destination == ChannelKind::File) return "Wrote " + round.fileName + ": " + PagesText(pages) + ".";
    const std::string& setting = settings.printer;
    const bool named = setting.find_first_not_of(" \t") != std::string::npos;
    return "Sent " + PagesText(pages) + " to " + (named ? setting : std::string("lp")) + ".";
}

// How a menu round ended: the notice the next round shows on row 24 (empty: none), or
// the exit chosen.
struct RoundEnd {
    std::string notice;
    bool exit = false;
};

RoundEnd RunRound(App& app, const std::string& notice) {
    Terminal& terminal = app.terminal;
    DrawMenu(terminal, app.dump.image);
    DrawStatusBar(terminal, app.dump);
    if (!notice.empty()) ShowNotice(terminal, notice);

    const std::optional<char> choice = ChooseMenuItem(terminal, !notice.empty());
    if (!choice) return {};
    if (*choice == 'X') return {{}, true};
    if (*choice == 'Y' || *choice == 'Z') {
        terminal.SetCursorVisible(true);
        if (*choice == 'Y') BitCalculator(terminal); else ByteViewer(terminal, app.dump.image);
        terminal.SetCursorVisible(false);
        return {};
    }

    const std::optional<RoundChoice> round = ChooseDestination(terminal, *choice);
    if (!round) return {};
    bool printCancelled = false;  // ESC at the printing notice gave the job up
    RoundOutput output = OpenRound(app, *round, printCancelled);
    // A report file that could not be created is reported before anything runs.
    const bool questionLeft = output.channel.errorCode() == 0 && RunRoundReports(app, *round, output.channel);
    const bool complete = CloseRound(app, *round, output, printCancelled, questionLeft);
    // The writer's page count is the pages the output received: one footer per page.
    if (complete && round->destination != ChannelKind::Screen)
        return {RoundNotice(app.settings, *round, app.writer.PageNumber() - 1)};
    return {};
}

}  // namespace

void RunMainMenu(App& app) {
    RoundEnd last;
    while (!last.exit && !app.terminal.Terminating()) last = RunRound(app, last.notice);
}

}  // namespace telvaran
