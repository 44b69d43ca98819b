#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/HeadlessRun.h"
#include "image/HexDump.h"
#include "output/ReportWriter.h"

namespace telvaran::testing {

std::string SourcePath(const std::string& relative) { return std::string(TELVARAN_SOURCE_DIR) + "/" + relative; }
std::string BuildPath(const std::string& relative) { return std::string(TELVARAN_BINARY_DIR) + "/" + relative; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

Harness::Harness() {
    console.setDate("12-22-2026");
    console.setTime("10:00:00");
    app.console.setAttr(app.scheme.NormalColors());
}

void Harness::LoadSample(const std::string& name) {
    const std::string path = BuildPath("samples/" + name + "/E2PROM.HEX");
    const HexResult result = ReadHexDump(path, app.image);
    ASSERT_EQ(result.status, HexStatus::Loaded) << path;
    app.image.SetInputFileName("E2PROM.HEX");
}

void Harness::OpenSpeech() { ASSERT_TRUE(app.speech.Open(BuildPath("speech.dat"))); }

namespace {
void Destination(App& app, Channel* channel, int pageLength, int leftMargin) {
    ResetReportWriter(app.writer);
    app.shell.AbortRequested = false;
    app.writer.OutputChannel = channel;
    app.writer.PageLength = pageLength;
    app.writer.LeftMargin = leftMargin;
}
}  // namespace

std::string Harness::RunToFile(void (*report)(App&)) {
    StringChannel file(ChannelKind::File);
    Destination(app, &file, 51, 5);
    report(app);
    app.writer.OutputChannel = nullptr;
    return file.text();
}

std::vector<std::string> Harness::RunPlain(void (*report)(App&)) { return PlainReportLines(app, report); }

void Harness::RunOnScreen(void (*report)(App&)) {
    Destination(app, &app.screen, 22, 0);
    report(app);
    app.writer.OutputChannel = nullptr;
}

void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = SourcePath("tests/golden/" + name);
    const char* update = std::getenv("TELVARAN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << text;
        out.close();
        ASSERT_TRUE(out) << "cannot write the golden file " << path;
        return;
    }
    const std::string expected = ReadFile(path);
    ASSERT_FALSE(expected.empty()) << "no golden file " << path << " (scripts/update-golden makes it)";
    if (expected == text) return;
    // Name the first differing line so a failure reads without a diff tool.
    const auto want = SplitLines(expected), got = SplitLines(text);
    size_t line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
    ADD_FAILURE() << name << " differs at line " << line + 1 << "\n  golden: "
                  << (line < want.size() ? want[line] : "<end>") << "\n  now:    "
                  << (line < got.size() ? got[line] : "<end>");
}

}  // namespace telvaran::testing
