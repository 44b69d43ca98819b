#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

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

std::optional<int> AnsweredQuestions::MacroSet() {
    if (answers_.macroSet >= 0 && answers_.macroSet <= 9) return answers_.macroSet;
    return ScreenQuestions::MacroSet();
}

char AnsweredQuestions::TollList() {
    if (answers_.tollList == 'L' || answers_.tollList == 'D') return answers_.tollList;
    return ScreenQuestions::TollList();
}

RemoteBaseAnswer AnsweredQuestions::RemoteBaseType() {
    if (answers_.remoteBaseType == 1 || answers_.remoteBaseType == 2) return {answers_.remoteBaseType, false};
    return ScreenQuestions::RemoteBaseType();
}

void StoppingFile::write(std::string_view text) {
    StringChannel::write(text);
    for (char ch : text)
        if (ch == '\n' && --lineBreaksLeft_ == 0) writer_.Stop();
}

void RunReport(App& app, ReportRoutine report, const ReportAnswers& answers, bool printAll) {
    AnsweredQuestions questions(app, answers, printAll);
    ReportContext context = ShellReportContext(app, questions);
    report(context);
}

std::string Harness::RunToFile(ReportRoutine report) {
    StringChannel file(ChannelKind::File);
    app.writer.StartOutput(file, app.image.InputFileName());
    RunReport(app, report, answers, printAll);
    app.writer.EndOutput();
    return file.text();
}

std::vector<std::string> Harness::RunPlain(ReportRoutine report) {
    AnsweredQuestions questions(app, answers, printAll);
    ReportContext context = ShellReportContext(app, questions);
    return PlainReportLines(context, report);
}

void Harness::RunOnScreen(ReportRoutine report) {
    app.writer.StartOutput(app.screen, app.image.InputFileName());
    RunReport(app, report, answers, printAll);
    app.writer.EndOutput();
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
