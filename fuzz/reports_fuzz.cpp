// All fifteen reports over an arbitrary image, standard or expanded, with the reports'
// questions answered beforehand (or taken by default in a print-all run), in plain form
// and to report-file pages, with no console at all. The reports never change the image,
// ask only their own question and only once, never fail; every page has its header and
// holds 60 lines before its form feed; the footers number the pages 1, 2, 3, ...
// (Their settings, exported, are checked by export_fuzz.cpp, one report an input.)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "ReportInput.h"
#include "cli/HeadlessRun.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "reports/Reports.h"

using namespace telvaran;
using telvaran::fuzz::Check;
using telvaran::fuzz::Lines;
using telvaran::fuzz::Setup;

namespace {

constexpr int PrintedPageLines = 60;

// The preset answers, counting which question each report asks.
class CountedQuestions : public PresetQuestions {
public:
    using PresetQuestions::PresetQuestions;
    std::optional<int> MacroSet() override {
        asked += 'i';
        return PresetQuestions::MacroSet();
    }
    char TollList() override {
        asked += 'l';
        return PresetQuestions::TollList();
    }
    RemoteBaseAnswer RemoteBaseType() override {
        asked += 'o';
        return PresetQuestions::RemoteBaseType();
    }
    std::string asked;  // the letters of the reports whose question was asked
};

// The meter faces report writes one empty line past the writer, on purpose: it is not
// counted, so that report's page holds one line more.
int LinesPastTheWriter(char letter) { return letter == 'c' ? 1 : 0; }

struct ReportOutput {
    char letter;
    std::string text;
};

// One destination for all fifteen reports, as a print-all run has it: the writer's page
// numbers run on. Each report's text is kept apart so its pages can be checked.
std::vector<ReportOutput> RunAll(HeadlessRun& run, CountedQuestions& questions, bool plain) {
    std::vector<ReportOutput> outputs;
    ReportContext context{run.dump.image, run.speech, run.writer, questions};
    StringChannel file(ChannelKind::File);
    run.writer.StartOutput(file, run.dump.name, plain ? PageForm::Plain : PageForm::Pages);
    size_t written = 0;
    for (const ReportEntry& entry : ReportCatalog) {
        questions.asked.clear();
        entry.run(context);
        const std::string report = std::string("report ") + entry.letter + ": ";
        Check(run.writer.FailureCode() == 0, report + "a report to memory never fails");
        Check(!run.writer.Stopped(), report + "nothing stops a report that nobody interrupts");
        const bool asks = entry.letter == 'i' || entry.letter == 'l' || (entry.letter == 'o' && run.dump.image.Expanded());
        Check(questions.asked == (asks ? std::string(1, entry.letter) : ""),
              report + "a report asks its own question, once");
        outputs.push_back({entry.letter, file.text().substr(written)});
        written = file.text().size();
    }
    run.writer.EndOutput();
    return outputs;
}

// Pages of one report; pageNumber is the last page number before it.
void CheckPages(const ReportOutput& output, int& pageNumber) {
    const std::string_view text = output.text;
    Check(!text.empty() && text.back() == '\f', "every report ends with a page end");
    size_t start = 0;
    size_t extraLines = 0;
    while (start < text.size()) {
        const size_t end = text.find('\f', start);
        const std::vector<std::string_view> lines = Lines(text.substr(start, end - start));
        start = end + 1;
        ++pageNumber;
        const std::string_view footer = lines.back();
        Check(footer.substr(0, 19) == "      [Input File: " && footer.size() >= 72, "the footer names the input file");
        Check(footer.substr(72) == "Page " + std::to_string(pageNumber), "the footers number the pages in order");
        const bool headed = lines.size() > 3 && lines[0].empty() && lines[1].size() == 80;
        Check(headed, "every page has its header");
        Check(lines[2] == std::string(80, '_') && lines[3].substr(0, 14) == "      Report: ", "the header's rule and title");
        Check(lines.size() >= PrintedPageLines, "a page with a header has 60 lines before its form feed");
        extraLines += lines.size() - PrintedPageLines;
    }
    Check(extraLines == static_cast<size_t>(LinesPastTheWriter(output.letter)),
          "a page with a header has 60 lines before its form feed, and only lines past the writer add to it");
}

bool SameBytes(const ConfigImage& a, const ConfigImage& b) {
    for (int address = 0; address < ConfigImage::MaxRows * ConfigImage::RowBytes; ++address)
        if (a.ImageByte(MemoryAddress{address}) != b.ImageByte(MemoryAddress{address})) return false;
    return a.RowCount() == b.RowCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Setup setup = fuzz::SetupFrom(data[0]);
    HeadlessRun run;
    CountedQuestions questions;
    fuzz::Prepare(run, questions, setup, data + 1, size - 1);
    const ConfigImage before = run.dump.image;

    for (const ReportOutput& output : RunAll(run, questions, true))
        Check(output.text.find('\f') == std::string::npos, "plain output has no page ends");
    int pageNumber = 0;
    for (const ReportOutput& output : RunAll(run, questions, false)) CheckPages(output, pageNumber);

    Check(SameBytes(run.dump.image, before), "the reports never change the image");
    return 0;
}
