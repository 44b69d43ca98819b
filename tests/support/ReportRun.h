#pragma once
// The one way the tests run a report: an image, the build's vocabulary, a writer and the
// answers given in advance. Without a console the writer has no page screen and what the
// answers leave open takes the print-all answer, as on the command line; on a console
// (ScreenRun) the writer's pages and the open questions go to the screen, wired as the
// shell wires them, through a terminal of the run's own.
#include <memory>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "support/MemoryConsole.h"
#include "reports/PresetQuestions.h"
#include "reports/ReportContext.h"
#include "shell/ReportScreen.h"
#include "shell/ScreenScheme.h"
#include "shell/Terminal.h"
#include "support/CollectedSettings.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran::testing {

// The screen's questions with preset answers taken first, as a test sets them.
class AnsweredQuestions : public ScreenQuestions {
public:
    AnsweredQuestions(Terminal& terminal, const ReportAnswers& answers, bool printAll)
        : ScreenQuestions(terminal, printAll), answers_(answers) {}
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

// The shell's parts of a report on the screen, over a console: the terminal in the
// colour scheme, the page screen the writer uses, and the screen as a destination.
struct ReportScreenParts {
    explicit ReportScreenParts(Console& console);
    ScreenScheme scheme = MakeScreenScheme(false);
    int terminationSignal = 0;
    Terminal terminal;
    ScreenPages pages;
    ScreenChannel channel;
};

class ReportRun {
public:
    // An empty image and no vocabulary, no console.
    ReportRun();
    // A sample's image ("standard" or "expanded") and the build's vocabulary, no console.
    explicit ReportRun(const std::string& sample, ReportAnswers presetAnswers = {});
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // Loads build/samples/<name>/E2PROM.HEX, named E2PROM.HEX in the footers.
    void LoadSample(const std::string& name);
    // Opens the build's speech.dat as the vocabulary.
    void OpenSpeech();

    // Runs a report on the writer as it stands, its output started by the test.
    void Run(ReportRoutine report);
    // Runs a report to a destination, its page geometry (or plain lines) and the image's
    // input file name set first, as a menu round does.
    void RunTo(Channel& destination, ReportRoutine report, PageForm form = PageForm::Pages);
    // The report's pages in an in-memory report file (headers, footers, form feeds).
    std::string RunToFile(ReportRoutine report);
    // The report's plain lines, without their line breaks.
    std::vector<std::string> RunPlain(ReportRoutine report);
    // The settings the report hands over, with its plain lines.
    ReportSettings Settings(ReportRoutine report);

private:
    const FixedClock clock_{"12-22-2026", "10:00:00"};  // the golden pages' moment
    // Before the writer, which takes its page screen and clock from it when there is one.
    std::unique_ptr<ReportScreenParts> screen_;

public:
    ConfigImage image;
    std::string dumpName;  // in the page footers
    SpeechVocabulary speech;
    ReportWriter writer;
    ReportAnswers answers;  // taken before any question is asked
    bool printAll = false;  // on a screen, the menu's print-all answers for what no answer presets

protected:
    // The screen on a console whose construction is done.
    explicit ReportRun(Console& console);
    ReportScreenParts& Screen() { return *screen_; }

private:
    // The questions for one run: the screen's (after the answers) or the preset ones.
    std::unique_ptr<ReportQuestions> Questions();
};

// The console, before the run that is wired to it.
template <typename ScreenConsole>
struct ConsoleOfRun {
    ScreenConsole console;
};

// A report run on an in-memory console (any MemoryConsole, for a test that scripts or
// watches it), its clock at the golden pages' moment and the normal colours set.
template <typename ScreenConsole>
struct ScreenRunOn : ConsoleOfRun<ScreenConsole>, ReportRun {
    ScreenRunOn() : ReportRun(this->console) {
        this->console.setDate("12-22-2026");
        this->console.setTime("10:00:00");
        this->console.setAttr(scheme.NormalColors());
    }

    // Runs a report on the screen; keys must be pushed on the console first.
    void RunOnScreen(ReportRoutine report) { RunTo(screen, report); }

    const ScreenScheme& scheme = Screen().scheme;
    Terminal& terminal = Screen().terminal;
    ScreenChannel& screen = Screen().channel;
};

using ScreenRun = ScreenRunOn<MemoryConsole>;

}  // namespace telvaran::testing
