// The golden pages: every report of both samples as it goes to a report file, and the
// whole print-all run, compared with tests/golden/ (scripts/update-golden remakes them).
// The print-all pages are also reached through the menu and --report p
// (tests/e2e/PrintAllTest.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "reports/Reports.h"
#include "support/Golden.h"
#include "support/ReportRun.h"

namespace telvaran::testing {
namespace {

// How a run answers the reports' questions.
enum class Setup {
    // On the program's state with the print-all answers (all ten macro sets, the
    // disallowed prefixes), so nothing is asked.
    PrintAllAnswers,
    // The same, and ENTER at the remote base type: the offered TM-274 type.
    OfferedRemoteBaseType,
    // The same, and 1 at the remote base type: BCD frequency switching.
    BcdRemoteBaseType,
    // A plain writer and questions answered in advance, with no console anywhere.
    NoConsole,
};

// The fifteen reports in menu order into one output, as print-all runs them.
void AllFifteen(ReportContext& report) {
    for (const ReportEntry& entry : ReportCatalog) entry.run(report);
}

struct GoldenPage {
    std::string file;  // in tests/golden/
    ReportRoutine report;
    std::string sample;  // build/samples/<sample>/E2PROM.HEX
    Setup setup;
};

void PrintTo(const GoldenPage& page, std::ostream* out) { *out << page.file; }

// The runs whose questions the print-all answers do not settle, and the whole print-all
// run; one named as a catalogue report's page takes that page's place.
const GoldenPage AnsweredPages[] = {
    {"remote-base-expanded.txt", RemoteBaseReport, "expanded", Setup::OfferedRemoteBaseType},
    {"remote-base-expanded-bcd.txt", RemoteBaseReport, "expanded", Setup::BcdRemoteBaseType},
    {"print-all-standard.txt", AllFifteen, "standard", Setup::NoConsole},
    {"print-all-expanded.txt", AllFifteen, "expanded", Setup::NoConsole},
};

// Every report of the catalogue on both samples with the print-all answers, its file
// named by its slug ("morse_code": morse-code-standard.txt), then the answered runs.
std::vector<GoldenPage> MakeGoldenPages() {
    std::vector<GoldenPage> pages;
    for (const ReportEntry& entry : ReportCatalog) {
        for (const char* sample : {"standard", "expanded"}) {
            std::string file = entry.slug;
            std::replace(file.begin(), file.end(), '_', '-');
            pages.push_back({file + "-" + sample + ".txt", entry.run, sample, Setup::PrintAllAnswers});
        }
    }
    for (const GoldenPage& answered : AnsweredPages) {
        const auto same = std::find_if(pages.begin(), pages.end(),
                                       [&](const GoldenPage& page) { return page.file == answered.file; });
        if (same != pages.end()) *same = answered;
        else pages.push_back(answered);
    }
    return pages;
}

const std::vector<GoldenPage> GoldenPages = MakeGoldenPages();

// The report file's text of a golden page's run.
std::string PagesOf(const GoldenPage& page) {
    if (page.setup == Setup::NoConsole) {
        ReportRun run(page.sample);
        const std::string text = run.RunToFile(page.report);
        EXPECT_FALSE(run.writer.Stopped());
        return text;
    }
    ScreenRun harness;
    harness.LoadSample(page.sample);
    harness.OpenSpeech();
    harness.printAll = true;
    if (page.setup == Setup::OfferedRemoteBaseType) harness.console.pushKeys("\r");
    if (page.setup == Setup::BcdRemoteBaseType) harness.console.pushKeys("1\r");
    const std::string text = harness.RunToFile(page.report);
    EXPECT_EQ(harness.console.pendingKeys(), 0u) << "keys typed for a question that was not asked";
    EXPECT_FALSE(harness.console.scriptExhausted()) << "a question was asked that nothing answered";
    EXPECT_FALSE(harness.writer.Stopped());
    return text;
}

class GoldenPagesTest : public ::testing::TestWithParam<GoldenPage> {};

TEST_P(GoldenPagesTest, MatchTheReportFile) { ExpectGolden(GetParam().file, PagesOf(GetParam())); }

// Named by the golden file: remote-base-expanded-bcd.txt runs as remote_base_expanded_bcd.
std::string GoldenName(const ::testing::TestParamInfo<GoldenPage>& info) {
    std::string name = info.param.file;
    name.erase(name.rfind(".txt"));
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenPagesTest, ::testing::ValuesIn(GoldenPages), GoldenName);

// A golden file outside the table would be compared by no test.
TEST(GoldenPagesTable, NamesEveryGoldenFileOnce) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("tests/golden"))) {
        if (!entry.is_regular_file()) continue;  // settings/ holds the exported keys, not pages
        const std::string name = entry.path().filename().string();
        ++files;
        EXPECT_EQ(std::count_if(GoldenPages.begin(), GoldenPages.end(),
                                [&](const GoldenPage& page) { return name == page.file; }),
                  1)
            << name;
    }
    EXPECT_EQ(files, GoldenPages.size());
}

}  // namespace
}  // namespace telvaran::testing
