#pragma once
// The reports without a terminal and without any console: their questions are answered
// from the command line's options, and page headers carry the moment the run started.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "output/ReportWriter.h"
#include "reports/PresetQuestions.h"
#include "reports/ReportContext.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

struct LoadResult;
struct DumpFault;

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

// Says on err that the named output could not be written, in the system's words, and
// returns exitstatus::OutputFailed. A failure without an errno is told by its code's.
int SayOutputFailure(const std::string& name, int systemError, int errorCode, std::ostream& err);
// Loads a dump by the dialogue's name rules (ResolveFileName, then LoadDumpFile)
// without writing a cache. Returns an exit status; errors are written to err. A HEX dump's
// reading ends at once when stopRequested says so (nothing is written to err then).
// incomplete, when given, says whether the download looks cut off (it was warned about).
int LoadDump(const std::string& name, ConfigImage& image, std::ostream& err, const StopFn& stopRequested = {},
             bool* incomplete = nullptr);
// Says on err why the named file did not load or could not be checked, in one line
// "telvaran: NAME: REASON", the system's own reason when the file could not be had at
// all, and returns the exit status that goes with it. Every mode says a file's failure
// through it, so one file gets the same words whatever the mode.
int SayLoadFailure(const std::string& name, const LoadResult& result, std::ostream& err);
// A fault found in a file as --check writes it: "NAME, line N, column C: TEXT", the line
// and column when the fault has them (the name already shown without control characters).
void WriteFaultPlace(const std::string& shownName, const DumpFault& fault, std::ostream& out);
// Opens speech.dat as the dialogue would find it; errors are written to err, a file
// that is no vocabulary named with what is wrong with it.
int OpenVocabulary(SpeechVocabulary& speech, const std::string& executablePath, std::ostream& err);

// Plain lines that stand under one title.
struct TitledLines {
    std::string title;
    std::vector<std::string> lines;
};

// A writer's plain text cut where its titles begin; lines before the first start (none
// are written there today) join the first title.
std::vector<TitledLines> LinesByTitle(const std::string& plainText, const std::vector<TitleStart>& starts);
// Runs one report in plain form and returns its lines by title.
std::vector<TitledLines> PlainReportSections(ReportContext& report, ReportRoutine routine);

// Plain lines as --plain writes them, to be read: no line ends in blanks, and when more
// than one title has lines, each title's lines (the first's too) follow a line
// "=== TITLE". The lines of a lone title stay bare, as the reports wrote them less their
// trailing blanks.
struct ReadableListing {
    struct Span {
        std::string title;
        size_t first = 0;  // its first line in lines; a "=== TITLE" line stands just before
    };
    std::vector<std::string> lines;
    std::vector<Span> titles;  // in order: a title's lines run to the next one's
};
ReadableListing Readable(const std::vector<TitledLines>& sections);
ReadableListing Readable(std::vector<TitledLines>&& sections);
// The lines Readable(LinesByTitle(plainText, starts)) holds, each ended by a line break,
// made in one pass over the text without a string per line and written to the channel in
// a few pieces: what --plain writes. The starts are in line order, as the writer notes
// them.
void WriteReadablePlainText(std::string_view plainText, const std::vector<TitleStart>& starts, Channel& channel);

}  // namespace telvaran
