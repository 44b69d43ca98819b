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

// One destination for all fifteen reports, as a print-all run has it.
std::string RunAll(App& app, bool plain) {
    StringChannel file(ChannelKind::File);
    ResetReportWriter(app.writer);
    app.writer.OutputChannel = &file;
    app.writer.PageLength = 51;
    app.writer.LeftMargin = 5;
    app.writer.Plain = plain;
    for (const ReportEntry& entry : ReportCatalog) {
        app.shell.AbortRequested = false;
        entry.run(app);
        Check(app.writer.FailureCode == 0, "a report to memory never fails");
        Check(!app.shell.AbortRequested, "nothing aborts a report that nobody interrupts");
    }
    app.writer.OutputChannel = nullptr;
    app.writer.Plain = false;
    return file.text();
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

void CheckPages(std::string_view text) {
    Check(text.empty() || text.back() == '\f', "printed output ends with a form feed");
    int pageNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\f', start);
        const std::vector<std::string_view> lines = Lines(text.substr(start, end - start));
        start = end + 1;
        ++pageNumber;
        const std::string_view footer = lines.back();
        Check(footer.substr(0, 19) == "      [Input File: " && footer.size() >= 72, "the footer names the input file");
        Check(footer.substr(72) == "Page " + std::to_string(pageNumber), "the footers number the pages in order");
        const bool headed = lines.size() > 1 && lines[0].empty() && lines[1].size() == 80;
        if (headed) {
            Check(lines.size() == PrintedPageLines, "a page with a header has 60 lines before its form feed");
            Check(lines[2] == std::string(80, '_') && lines[3].substr(0, 14) == "      Report: ", "the header's rule and title");
        } else {
            Check(lines.size() == PrintedPageLines - HeaderLines, "a page without a header has only the filling and footer");
            for (size_t line = 0; line + 1 < lines.size(); ++line) Check(lines[line].empty(), "a page without a header holds no text");
        }
    }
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

    const std::string plain = RunAll(app, true);
    Check(plain.find('\f') == std::string::npos, "plain output has no page ends");
    CheckPages(RunAll(app, false));

    Check(SameBytes(app.image, before), "the reports never change the image");
    Check(!console.scriptExhausted(), "a report with its answer given never waits for a key");
    Check(console.tones() == 0, "no report refuses anything when nobody types");
    return 0;
}
