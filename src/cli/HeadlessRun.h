#pragma once
// The reports without a terminal and without any console: their questions are answered
// from the command line's options, and page headers carry the moment the run started.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "output/ReportWriter.h"
#include "reports/ReportContext.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

// The options' answers to the reports' questions.
struct ReportAnswers {
    int macroSet = -1;       // 0-9, or -1: all ten sets
    char tollList = 0;       // 'L' or 'D', or 0: 'D'
    int remoteBaseType = 0;  // 1 or 2, or 0: 2
};

// The questions answered in advance: what no option names takes the print-all answer
// (all ten macro sets, the disallowed prefixes, the TM-274 type).
class PresetQuestions : public ReportQuestions {
public:
    explicit PresetQuestions(ReportAnswers answers = {}) : answers(answers) {}
    std::optional<int> MacroSet() override;
    char TollList() override;
    RemoteBaseAnswer RemoteBaseType() override;

    ReportAnswers answers;
};

// The moment of a run's page headers: SOURCE_DATE_EPOCH (the common convention for
// reproducible output) when it is set, else the local time now.
FixedClock RunClock();

struct HeadlessRun {
    ConfigImage image;
    SpeechVocabulary speech;
    FixedClock clock = RunClock();
    ReportWriter writer{clock};
    PresetQuestions questions;

    ReportContext Context() { return {image, speech, writer, questions}; }
};

// Loads a dump by the dialogue's name rules (ResolveFileName, then LoadDumpFile)
// without writing a cache. Returns an exit status; errors are written to err. A HEX dump's
// reading ends at once when stopRequested says so (nothing is written to err then).
int LoadDump(const std::string& name, ConfigImage& image, std::ostream& err, const StopFn& stopRequested = {});
// Opens speech.dat as the dialogue would find it; errors are written to err.
int OpenVocabulary(SpeechVocabulary& speech, const std::string& executablePath, std::ostream& err);

// Runs one report in plain form and returns its lines.
std::vector<std::string> PlainReportLines(ReportContext& report, ReportRoutine routine);

}  // namespace telvaran
