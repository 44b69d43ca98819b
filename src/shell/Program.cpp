/*
 * Takes one run from a blank state to its exit status: splash, vocabulary, image, then menu rounds
 * until the user leaves or a signal comes. The vocabulary is opened before the image dialogue
 * because the dialogue is handed it. Each stage works on the shared App, and each way out goes
 * through ExitProgram, which clears the screen and lets a signal outrank the stage's own status.
 */
#include "shell/Program.h"

#include <algorithm>
#include <string>

#include "platform/HostError.h"
#include "shell/App.h"
#include "shell/LoadDialogue.h"
#include "shell/MainMenu.h"
#include "shell/Splash.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

void SetInitialState(App& app) {
    app.shell = ShellState{};
    // The printer's and files' pages until a destination is chosen.
    app.writer.StartOutput(GeometryFor(ChannelKind::Printer), "");
    app.writer.SetLayout(1, 0, 0);
    // A preloaded image is already in app.dump, so clearing it here would lose it; RunProgram
    // skips the dialogue on the same flag.
    if (!app.settings.imagePreloaded) {
        app.dump = LoadedDump{};
    }
    app.terminal.SetCursorVisible(false);
}

void ShowSpeechFailure(Terminal& terminal) {
    terminal.ShowNotice({12, 30, "Can't Find SPEECH.DAT File"}, {14, 32, "Touch ANY Key To Exit"});
}

// Centred on its row, cut to the screen's width.
void WriteCentred(Terminal& terminal, int row, std::string text) {
    // Cutting first keeps the subtraction below from wrapping and the column at 1 or more: 80
    // characters start at column 1, 25 at 55 / 2 + 1 = 28.
    text.resize(std::min<size_t>(text.size(), 80));
    terminal.console.writeAt(row, static_cast<int>(80 - text.size()) / 2 + 1, text);
}

// A vocabulary that is there but cannot serve: which file, and what is wrong with it,
// below the notice.
void ShowSpeechRefusal(Terminal& terminal, const SpeechFileOpening& opening) {
    const std::string why = !opening.status.refusal.empty() ? "It is no vocabulary: " + opening.status.refusal + "."
                                                           : "It cannot be read: " + HostErrorText(opening.status.systemError) + ".";
    terminal.console.setAttr(terminal.scheme.NormalColors());
    terminal.console.clear();
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 12, 30, "Can't Use SPEECH.DAT File");
    terminal.console.writeAt(14, 32, "Touch ANY Key To Exit");
    WriteCentred(terminal, 17, "File " + opening.path);
    WriteCentred(terminal, 18, why);
    terminal.WaitForKey();
}

// White on black, a cleared screen, and the exit status: the given one, or 128 + the
// signal that ended the run.
int ExitProgram(App& app, int status = 0) {
    Console& console = app.console;
    // A signal already recorded is kept. SIGINT, number 2, gives 130 even when the status passed
    // in is 4.
    if (app.shell.TerminationSignal == 0) app.shell.TerminationSignal = console.pendingSignal();
    console.setAttr(app.scheme.ExitColors());
    console.clear();
    // No key is read after this, so the cleared screen has to be presented here.
    console.present();
    return app.shell.TerminationSignal != 0 ? 128 + app.shell.TerminationSignal : status;
}

}  // namespace

int RunProgram(App& app) {
    SetInitialState(app);
    app.scheme = MakeScreenScheme(app.settings.monochrome || app.settings.noColor);
    app.console.setAttr(app.scheme.NormalColors());
    ShowSplash(app.terminal, app.settings.splashPauseMs);
    if (app.terminal.Terminating()) return ExitProgram(app);

    if (const SpeechFileOpening opening = OpenSpeechFile(app.speech, app.settings.executablePath); !opening) {
        // An empty path means no file was found; otherwise the path names the file that was
        // refused. Both end with status 0 unless a signal came.
        if (opening.path.empty()) ShowSpeechFailure(app.terminal);
        else ShowSpeechRefusal(app.terminal, opening);
        return ExitProgram(app);
    }

    app.console.write("\n\n");
    if (!app.settings.imagePreloaded) {
        switch (LoadImage(app.terminal, app.dump, app.speech, app.settings.dumpName)) {
            case LoadOutcome::Loaded: break;
            case LoadOutcome::ChecksumFailed: return ExitProgram(app, ChecksumErrorStatus);
            case LoadOutcome::Aborted: return ExitProgram(app);
        }
    }
    if (app.terminal.Terminating()) return ExitProgram(app);

    app.console.setAttr(app.scheme.NormalColors());
    RunMainMenu(app);
    return ExitProgram(app);
}

}  // namespace telvaran
