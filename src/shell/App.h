#pragma once
// The run's shared state, owned in one place: the console and its terminal, the shell
// state, the loaded dump, the vocabulary, the report writer and the screen channel. Only the
// run takes it whole (shell/Program.cpp, and the menu's rounds in shell/MainMenu.cpp,
// where a round's printer job or report file belongs to the round); the screens take the
// Terminal and the parts they need, reports their narrow context (reports/ReportContext.h).
#include <string>

#include "image/LoadedDump.h"
#include "output/ReportWriter.h"
#include "platform/Console.h"
#include "platform/Channel.h"
#include "shell/ReportScreen.h"
#include "shell/ScreenScheme.h"
#include "shell/ShellState.h"
#include "shell/Terminal.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

// Settings that come from the environment and the command line rather than the keyboard.
struct HostSettings {
    std::string printer;          // TELVARAN_PRINTER: a device/file path or a command; empty: lp
    std::string executablePath;   // argv[0], to find the installed data folder
    int splashPauseMs = 8;        // the splash's busy pause (second and third phases)
    bool monochrome = false;      // "/MONO" or "--mono" on the command line (its parser decides)
    bool noColor = false;         // NO_COLOR set: the monochrome scheme too
    bool imagePreloaded = false;  // app.dump is already filled: the file-name dialogue is skipped
    std::string dumpName;         // a dump named on the command line: loaded without asking first
};

struct App {
    explicit App(Console& console) : console(console), pages(terminal), writer(pages, &pages), screen(console) {}
    // The writer holds this App's own page screen.
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Console& console;
    ScreenScheme scheme = MakeScreenScheme(false);
    ShellState shell;
    Terminal terminal{console, scheme, shell.TerminationSignal};
    LoadedDump dump;  // the image, its name and what its load found
    SpeechVocabulary speech;
    ScreenPages pages;  // the writer's page headers, waits and printing notice on the console
    ReportWriter writer;
    HostSettings settings;

    ScreenChannel screen;
};

// The context of a report run by the shell: the run's image, vocabulary and writer.
inline ReportContext ShellReportContext(App& app, ReportQuestions& questions) {
    return {app.dump.image, app.speech, app.writer, questions};
}

}  // namespace telvaran
