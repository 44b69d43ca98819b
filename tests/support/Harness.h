#pragma once
// Builds a whole program state around the in-memory console, for report and
// end-to-end tests, and the golden pages they are compared with.
#include <string>
#include <vector>

#include "cli/HeadlessRun.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "platform/MemoryConsole.h"
#include "reports/ReportContext.h"
#include "shell/App.h"
#include "shell/LoadDialogue.h"
#include "shell/Splash.h"
#include "support/Files.h"

namespace telvaran::testing {

// The screen's questions with preset answers taken first, as a test sets them.
class AnsweredQuestions : public ScreenQuestions {
public:
    AnsweredQuestions(App& app, const ReportAnswers& answers, bool printAll)
        : ScreenQuestions(app.terminal, printAll), answers_(answers) {}
    std::optional<int> MacroSet() override;
    char TollList() override;
    RemoteBaseAnswer RemoteBaseType() override;

private:
    ReportAnswers answers_;
};

// A report file that stops the writer, as an ESC polled meanwhile would, once it has
// taken the given number of line breaks.
class StoppingFile : public StringChannel {
public:
    StoppingFile(ReportWriter& writer, int lineBreaks) : writer_(writer), lineBreaksLeft_(lineBreaks) {}
    void write(std::string_view text) override;

private:
    ReportWriter& writer_;
    int lineBreaksLeft_;
};

// Runs a report on the program state's writer (its destination set before), asking on
// the program's console what the answers leave open.
void RunReport(App& app, ReportRoutine report, const ReportAnswers& answers = {}, bool printAll = false);
// The same with the destination set first, as a menu round does: the channel's page
// geometry (or plain lines) and the image's input file name in the footers.
void RunReportTo(App& app, Channel& destination, ReportRoutine report, const ReportAnswers& answers = {},
                 bool printAll = false, PageForm form = PageForm::Pages);

struct Harness {
    Harness();
    MemoryConsole console;
    App app{console};
    ReportAnswers answers;  // taken before any question is asked
    bool printAll = false;  // the menu's print-all answers for what no preset answers

    // Loads build/samples/<name>/E2PROM.HEX ("standard" or "expanded").
    void LoadSample(const std::string& name);
    // Opens the build's speech.dat as the vocabulary.
    void OpenSpeech();

    // Runs a report routine to a destination with the harness's answers.
    void RunTo(Channel& destination, ReportRoutine report, PageForm form = PageForm::Pages);
    // Runs a report routine to an in-memory report file (pages with headers, footers and
    // form feeds, 51-line pages, margin 5) and returns its text.
    std::string RunToFile(ReportRoutine report);
    // Runs a report in plain form and returns its lines.
    std::vector<std::string> RunPlain(ReportRoutine report);
    // Runs a report on the screen; keys must be pushed on the console first.
    void RunOnScreen(ReportRoutine report);
};

// A report run with no console anywhere: a sample's image, the build's vocabulary, a
// writer without a page screen, questions answered in advance (what the answers leave
// open takes the print-all answer).
struct ConsoleFreeRun {
    explicit ConsoleFreeRun(const std::string& sample, ReportAnswers answers = {});
    // Runs a report routine to an in-memory report file and returns its text.
    std::string RunToFile(ReportRoutine report);

    ConfigImage image;
    SpeechVocabulary speech;
    const FixedClock clock{"12-22-2026", "10:00:00"};  // the golden pages' moment
    ReportWriter writer{clock};                         // no page screen
    PresetQuestions questions;
    ReportContext report{image, speech, writer, questions};
};

std::vector<std::string> SplitLines(const std::string& text);
// The lines of text that begin with start, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start);
// The pages of printed text, each without its form feed; text after the last form feed
// is a page of its own.
std::vector<std::string> SplitPages(const std::string& text);
int FormFeeds(const std::string& text);
// The title a printed page's header names ("Report: <title>" on its fourth line), or "".
std::string PageTitle(const std::string& page);

// Compares text with tests/golden/<name>, naming the first line that differs; with
// TELVARAN_UPDATE_GOLDEN=1 in the environment it writes the golden file instead
// (scripts/update-golden does that).
void ExpectGolden(const std::string& name, const std::string& text);
// The text of tests/golden/<name>, for a test that compares a part of it.
std::string GoldenText(const std::string& name);

std::string SourcePath(const std::string& relative);  // in the source tree
std::string BuildPath(const std::string& relative);   // in the build tree
// The path of a sample's dump in the build tree ("standard" or "expanded").
std::string Sample(const std::string& name);

}  // namespace telvaran::testing

namespace telvaran {

// The shell's routines on the parts of a whole program state, for tests that build one.
inline void ShowSplash(App& app) { ShowSplash(app.terminal, app.settings.splashPauseMs); }
inline void DrawProgressBar(App& app, int row, int column, int width, bool framed) {
    app.terminal.Progress().Draw(row, column, width, framed);
}
inline void ProgressStep(App& app, long total, long current) { app.terminal.Progress().Step(total, current); }
inline LoadOutcome LoadImage(App& app, const std::string& givenName = "") {
    return LoadImage(app.terminal, app.image, app.speech, givenName);
}

}  // namespace telvaran
