// All fifteen reports over an arbitrary image, standard or expanded, with the reports'
// questions answered beforehand (or taken by default in a print-all run), in plain form
// and to report-file pages. The reports never change the image, never ask a question
// that was answered, never fail; every page that has a header holds 60 lines before its
// form feed and a page without one only filling lines and the footer; the footers
// number the pages 1, 2, 3, ...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "platform/MemoryConsole.h"
#include "reports/Reports.h"
#include "shell/App.h"

using namespace telvaran;
using telvaran::fuzz::Check;

namespace {

constexpr int PrintedPageLines = 60;
constexpr int HeaderLines = 6;

// A few hundred records: the reports also meet records past the end of the file.
const std::string& SpeechFile() {
    static const std::string path = [] {
        const std::string made = "/tmp/telvaran-fuzz-speech-" + std::to_string(::getpid()) + ".dat";
        std::FILE* out = std::fopen(made.c_str(), "wb");
        if (!out) fuzz::Fail("cannot write the speech file");
        for (int record = 1; record <= 300; ++record) {
            std::string text = "WORD" + std::to_string(record);
            text.resize(15, ' ');
            std::fwrite(text.data(), 1, text.size(), out);
        }
        std::fclose(out);
        return made;
    }();
    static const struct Cleanup {
        ~Cleanup() { std::remove(path.c_str()); }
    } cleanup;
    return path;
}

struct Setup {
    bool expanded;
    bool printAll;
    int macroSet;
    char tollList;
    int remoteBaseType;
};

Setup SetupFrom(uint8_t flags) {
    return {(flags & 1) != 0, (flags & 2) != 0, (flags >> 2 & 15) % 10, (flags & 64) ? 'L' : 'D', (flags & 128) ? 2 : 1};
}

void Prepare(App& app, const Setup& setup, const uint8_t* bytes, size_t size) {
    for (size_t index = 0; index < size && index < ConfigImage::MaxRows * 16; ++index)
        app.image.SetImageByte(static_cast<int>(index / 16) + 1, static_cast<int>(index % 16) + 1, bytes[index]);
    app.image.SetRowCount(setup.expanded ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
    app.image.SetInputFileName("E2PROM.HEX");
    app.shell.PrintAllRun = setup.printAll;
    if (!setup.printAll) {
        app.answers.macroSet = setup.macroSet;
        app.answers.tollList = setup.tollList;
    }
    app.answers.remoteBaseType = setup.remoteBaseType;
    if (!app.speech.Open(SpeechFile())) fuzz::Fail("cannot open the speech file");
}

// The meter faces report writes one empty line past the writer, on purpose: it is not
// counted, so that report's page holds one line more.
int LinesPastTheWriter(char letter) { return letter == 'c' ? 1 : 0; }

struct ReportOutput {
    char letter;
    std::string text;
};

// One destination for all fifteen reports, as a print-all run has it: the writer's page
// numbers run on. Each report's text is kept apart so its pages can be checked.
std::vector<ReportOutput> RunAll(App& app, const MemoryConsole& console, bool plain) {
    std::vector<ReportOutput> outputs;
    ResetReportWriter(app.writer);
    app.writer.PageLength = 51;
    app.writer.LeftMargin = 5;
    app.writer.Plain = plain;
    for (const ReportEntry& entry : ReportCatalog) {
        StringChannel file(ChannelKind::File);
        app.writer.OutputChannel = &file;
        app.shell.AbortRequested = false;
        entry.run(app);
        const std::string report = std::string("report ") + entry.letter + ": ";
        Check(app.writer.FailureCode == 0, report + "a report to memory never fails");
        Check(!app.shell.AbortRequested, report + "nothing aborts a report that nobody interrupts");
        Check(!console.scriptExhausted(), report + "a report with its answer given never waits for a key");
        Check(console.tones() == 0, report + "no report refuses anything when nobody types");
        outputs.push_back({entry.letter, file.text()});
    }
    app.writer.OutputChannel = nullptr;
    app.writer.Plain = false;
    return outputs;
}

std::vector<std::string_view> Lines(std::string_view page) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t end = page.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(page.substr(start));
            return lines;
        }
        lines.push_back(page.substr(start, end - start));
        start = end + 1;
    }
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
        if (headed) {
            Check(lines[2] == std::string(80, '_') && lines[3].substr(0, 14) == "      Report: ", "the header's rule and title");
            Check(lines.size() >= PrintedPageLines, "a page with a header has 60 lines before its form feed");
            extraLines += lines.size() - PrintedPageLines;
        } else {
            Check(lines.size() == PrintedPageLines - HeaderLines, "a page without a header has only the filling and footer");
            for (size_t line = 0; line + 1 < lines.size(); ++line) Check(lines[line].empty(), "a page without a header holds no text");
        }
    }
    Check(extraLines == static_cast<size_t>(LinesPastTheWriter(output.letter)),
          "a page with a header has 60 lines before its form feed, and only lines past the writer add to it");
}

bool SameBytes(const ConfigImage& a, const ConfigImage& b) {
    for (int row = 1; row <= ConfigImage::MaxRows; ++row)
        for (int offset = 1; offset <= 16; ++offset)
            if (a.ImageByte(row, offset) != b.ImageByte(row, offset)) return false;
    return a.RowCount() == b.RowCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Setup setup = SetupFrom(data[0]);
    MemoryConsole console;
    App app(console);
    Prepare(app, setup, data + 1, size - 1);
    const ConfigImage before = app.image;

    for (const ReportOutput& output : RunAll(app, console, true))
        Check(output.text.find('\f') == std::string::npos, "plain output has no page ends");
    int pageNumber = 0;
    for (const ReportOutput& output : RunAll(app, console, false)) CheckPages(output, pageNumber);

    Check(SameBytes(app.image, before), "the reports never change the image");
    return 0;
}
