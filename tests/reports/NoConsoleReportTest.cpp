// The reports need no console: an image, the vocabulary, a writer without a screen and
// questions answered in advance are all they take. Their print-all pages without a
// console are golden pages (GoldenPagesTest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/HeadlessRun.h"
#include "reports/Reports.h"
#include "support/PlainLines.h"
#include "support/ReportRun.h"

namespace telvaran::testing {
namespace {

// Plain lines without a console are those of the program, whose questions are asked on
// its console when no answer is given.
TEST(ReportsWithoutAConsole, PlainLinesAreThoseOfTheProgram) {
    const ReportAnswers answers{5, 'L', 1};
    for (const char* sample : {"standard", "expanded"}) {
        for (const ReportEntry& entry : ReportCatalog) {
            SCOPED_TRACE(std::string(sample) + " " + entry.letter);
            ReportRun run(sample, answers);
            const std::vector<std::string> lines = run.RunPlain(entry.run);
            EXPECT_FALSE(lines.empty());

            ScreenRun harness;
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
