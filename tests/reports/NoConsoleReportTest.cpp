// The reports need no console: an image, the vocabulary, a writer without a screen and
// questions answered in advance are all they take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/HeadlessRun.h"
#include "image/HexDump.h"
#include "output/ReportWriter.h"
#include "reports/Reports.h"
#include "support/Harness.h"

namespace telvaran::testing {
namespace {

// Everything a report run needs, and no console anywhere.
struct ConsoleFreeRun {
    explicit ConsoleFreeRun(const std::string& sample, ReportAnswers answers = {}) : questions(answers) {
        const std::string path = BuildPath("samples/" + sample + "/E2PROM.HEX");
        EXPECT_EQ(ReadHexDump(path, image).status, HexStatus::Loaded) << path;
        image.SetInputFileName("E2PROM.HEX");
        EXPECT_TRUE(speech.Open(BuildPath("speech.dat")));
    }
    ConfigImage image;
    SpeechVocabulary speech;
    const FixedClock clock{"12-22-2026", "10:00:00"};  // the golden pages' moment
    ReportWriter writer{clock};                         // no page screen
    PresetQuestions questions;
    ReportContext report{image, speech, writer, questions};
};

TEST(ReportsWithoutAConsole, AllFifteenToOneFileAreThePrintAllPages) {
    for (const char* sample : {"standard", "expanded"}) {
        SCOPED_TRACE(sample);
        ConsoleFreeRun run(sample);  // all ten macro sets, the disallowed prefixes, the TM-274 type
        StringChannel file(ChannelKind::File);
        run.writer.StartOutput(file, run.image.InputFileName());
        for (const ReportEntry& entry : ReportCatalog) entry.run(run.report);
        EXPECT_FALSE(run.writer.Stopped());
        ExpectGolden(std::string("print-all-") + sample + ".txt", file.text());
    }
}

// Plain lines without a console are those of the program, whose questions are asked on
// its console when no answer is given.
TEST(ReportsWithoutAConsole, PlainLinesAreThoseOfTheProgram) {
    const ReportAnswers answers{5, 'L', 1};
    for (const char* sample : {"standard", "expanded"}) {
        for (const ReportEntry& entry : ReportCatalog) {
            SCOPED_TRACE(std::string(sample) + " " + entry.letter);
            ConsoleFreeRun run(sample, answers);
            const std::vector<std::string> lines = PlainReportLines(run.report, entry.run);
            EXPECT_FALSE(lines.empty());

            Harness harness;
            harness.LoadSample(sample);
            harness.OpenSpeech();
            harness.answers = answers;
            EXPECT_EQ(lines, harness.RunPlain(entry.run));
            EXPECT_EQ(harness.console.pendingKeys(), 0u);
            EXPECT_FALSE(harness.console.scriptExhausted()) << "the program asked a question";
        }
    }
}

}  // namespace
}  // namespace telvaran::testing
