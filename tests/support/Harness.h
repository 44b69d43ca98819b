#pragma once
// Builds a whole program state around the in-memory console, for report and
// end-to-end tests.
#include <memory>
#include <string>
#include <vector>

#include "cli/HeadlessRun.h"
#include "platform/Channel.h"
#include "platform/MemoryConsole.h"
#include "reports/ReportContext.h"
#include "shell/App.h"

namespace telvaran::testing {

// The screen's questions with preset answers taken first, as a test sets them.
class AnsweredQuestions : public ScreenQuestions {
public:
    AnsweredQuestions(App& app, const ReportAnswers& answers, bool printAll)
        : ScreenQuestions(app, printAll), answers_(answers) {}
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

    // Runs a report routine to an in-memory report file (pages with headers, footers and
    // form feeds, 51-line pages, margin 5) and returns its text.
    std::string RunToFile(ReportRoutine report);
    // Runs a report in plain form and returns its lines.
    std::vector<std::string> RunPlain(ReportRoutine report);
    // Runs a report on the screen; keys must be pushed on the console first.
    void RunOnScreen(ReportRoutine report);
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
std::vector<std::string> SplitLines(const std::string& text);

// Compares text with tests/golden/<name>; with TELVARAN_UPDATE_GOLDEN=1 in the
// environment it writes the golden file instead (scripts/update-golden does that).
void ExpectGolden(const std::string& name, const std::string& text);

std::string SourcePath(const std::string& relative);  // in the source tree
std::string BuildPath(const std::string& relative);   // in the build tree

}  // namespace telvaran::testing
