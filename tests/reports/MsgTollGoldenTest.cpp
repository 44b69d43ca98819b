// The report pages of both samples, as they go to a report file.
#include <gtest/gtest.h>

#include "reports/Reports.h"
#include "support/Harness.h"

namespace telvaran::testing {
namespace {

struct GoldenReport {
    const char* file;
    ReportRoutine run;
};

TEST(MsgTollReportsGolden, Samples) {
    const GoldenReport reports[] = {
        {"messages", MessagesReport},
        {"toll-restriction", TollRestrictionReport},
        {"access-codes", AccessCodesReport},
        {"command-prefixes", CommandPrefixReport},
        {"scheduler", SchedulerReport},
    };
    for (const GoldenReport& report : reports) {
        for (const char* sample : {"standard", "expanded"}) {
            Harness harness;
            harness.LoadSample(sample);
            harness.OpenSpeech();
            // The toll question would wait: a print-all run takes its default list.
            harness.printAll = true;
            ExpectGolden(std::string(report.file) + "-" + sample + ".txt", harness.RunToFile(report.run));
        }
    }
}

}  // namespace
}  // namespace telvaran::testing
