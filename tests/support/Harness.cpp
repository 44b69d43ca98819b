/*
 * Runs report routines on a program state and hands back their text, with helpers to cut that text
 * up or compare it with golden pages. RunReport joins the preset answers and the app into a
 * ReportContext and calls the routine; RunReportTo sets the writer's destination before that and
 * ends the output after it. The Harness methods that print to a channel go through RunReportTo,
 * while RunPlain gives its context to PlainReportLines. ConsoleFreeRun follows the same start,
 * report, end order on its own members, without an App. The image must be loaded before a report
 * can show a sample's data.
 */
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "image/HexDump.h"
#include "output/ReportWriter.h"
#include "support/PlainLines.h"

namespace telvaran::testing {

std::string SourcePath(const std::string& relative) { return std::string(TELVARAN_SOURCE_DIR) + "/" + relative; }
std::string BuildPath(const std::string& relative) { return std::string(TELVARAN_BINARY_DIR) + "/" + relative; }
std::string Sample(const std::string& name) { return BuildPath("samples/" + name + "/E2PROM.HEX"); }

// A line break ends a line and does not open another: "a\n\nb\n" gives "a", "" and "b", and empty
// text gives no lines. Form feeds stay within their lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(text))
        if (line.rfind(start, 0) == 0) found.push_back(line);
    return found;
}

std::vector<std::string> SplitPages(const std::string& text) {
    std::vector<std::string> pages;
    size_t start = 0;
    // "a\fb\f" gives the pages "a" and "b"; two form feeds in a row give an empty page between
    // them.
    for (size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1)
        pages.push_back(text.substr(start, feed - start));
    // Text that ends with a form feed leaves start at its size, so no empty last page is added.
    if (start < text.size()) pages.push_back(text.substr(start));
    return pages;
}

int FormFeeds(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\f')); }

std::string PageTitle(const std::string& page) {
    const std::string label = "      Report: ";
    const std::vector<std::string> lines = SplitLines(page);
    // The size is tested before the fourth line is touched, so a short page gives "". "
    // Report: Totals" gives "Totals", and the label must match with its six leading blanks.
    return lines.size() > 3 && lines[3].starts_with(label) ? lines[3].substr(label.size()) : "";
}

Harness::Harness() {
    // The same date and time as ConsoleFreeRun's clock, so that both kinds of run can be held
    // against the same golden pages.
    console.setDate("12-22-2026");
    console.setTime("10:00:00");
    app.console.setAttr(app.scheme.NormalColors());
}

void Harness::LoadSample(const std::string& name) {
    const std::string path = Sample(name);
    const HexResult result = ReadHexDump(path, app.image);
    // A failed ASSERT leaves this method only; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_EQ(result.status, HexStatus::Loaded) << path;
    // The bare name replaces the build path, which differs between machines, as the input name
    // RunReportTo gives the writer.
    app.image.SetInputFileName("E2PROM.HEX");
}

void Harness::OpenSpeech() { ASSERT_TRUE(app.speech.Open(BuildPath("speech.dat"))); }

std::optional<int> AnsweredQuestions::MacroSet() {
    // A value outside 0 to 9 means no preset answer, and the base class then settles the question.
    // The two overrides below work alike: just the capitals 'L' and 'D', and just the types 1 and
    // 2, count as answers.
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
    // The text is stored before its breaks are counted, so the write that triggers the stop is
    // kept whole. With 2 breaks left, "a\nb\nc" stops the writer at the second break, yet "c" is
    // in the file too. The count then falls below zero, so Stop is not called again.
    StringChannel::write(text);
    for (char ch : text)
        if (ch == '\n' && --lineBreaksLeft_ == 0) writer_.Stop();
}

void RunReport(App& app, ReportRoutine report, const ReportAnswers& answers, bool printAll) {
    AnsweredQuestions questions(app, answers, printAll);
    ReportContext context = ShellReportContext(app, questions);
    report(context);
}

void RunReportTo(App& app, Channel& destination, ReportRoutine report, const ReportAnswers& answers, bool printAll,
                 PageForm form) {
    // The destination must be set first, because RunReport writes to whatever the writer was last
    // given.
    app.writer.StartOutput(destination, app.image.InputFileName(), form);
    RunReport(app, report, answers, printAll);
    app.writer.EndOutput();
}

void Harness::RunTo(Channel& destination, ReportRoutine report, PageForm form) {
    RunReportTo(app, destination, report, answers, printAll, form);
}

std::string Harness::RunToFile(ReportRoutine report) {
    StringChannel file(ChannelKind::File);
    RunTo(file, report);
    // Read after RunTo has ended the output, so whatever the writer adds at the end is included.
    return file.text();
}

std::vector<std::string> Harness::RunPlain(ReportRoutine report) {
    AnsweredQuestions questions(app, answers, printAll);
    ReportContext context = ShellReportContext(app, questions);
    return PlainReportLines(context, report);
}

void Harness::RunOnScreen(ReportRoutine report) { RunTo(app.screen, report); }

ConsoleFreeRun::ConsoleFreeRun(const std::string& sample, ReportAnswers answers) : questions(answers) {
    const std::string path = Sample(sample);
    // EXPECT and not ASSERT, since a fatal assertion returns from its function in a way a
    // constructor does not allow. After a failed load the object is still built, with the failure
    // on record.
    EXPECT_EQ(ReadHexDump(path, image).status, HexStatus::Loaded) << path;
    image.SetInputFileName("E2PROM.HEX");
    EXPECT_TRUE(speech.Open(BuildPath("speech.dat")));
}

std::string ConsoleFreeRun::RunToFile(ReportRoutine routine) {
    // A new channel for each call, so the text returned holds this run alone.
    StringChannel file(ChannelKind::File);
    writer.StartOutput(file, image.InputFileName());
    routine(report);
    writer.EndOutput();
    return file.text();
}

namespace {

// A line as C++ would write it, so that a form feed or a blank at its end shows.
std::string Quoted(const std::string& line) {
    std::ostringstream quoted;
    quoted << '"';
    for (const char ch : line) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\f') quoted << "\\f";
        else if (ch == '"' || ch == '\\') quoted << '\\' << ch;
        else if (byte >= 0x20 && byte < 0x7F) quoted << ch;
        else {
            // Room for the backslash, the x, two digits and the closing null.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted << escape;
        }
    }
    quoted << '"';
    return quoted.str();
}

// Where two texts part: the first differing line with its number (lines end at '\n'),
// or nothing when they are equal byte for byte.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    // The line starting at start, and whether a '\n' ends it.
    auto lineAt = [](const std::string& text, size_t start) {
        const size_t end = text.find('\n', start);
        return std::pair{text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                         end != std::string::npos};
    };
    size_t start = 0;
    for (int number = 1;; ++number) {
        const auto [got, gotEnded] = lineAt(actual, start);
        const auto [wanted, wantedEnded] = lineAt(expected, start);
        if (got != wanted || gotEnded != wantedEnded) {
            std::ostringstream where;
            where << "line " << number << ":\n  golden: " << Quoted(wanted) << (wantedEnded ? "" : " (the end)")
                  << "\n  now:    " << Quoted(got) << (gotEnded ? "" : " (the end)");
            return where.str();
        }
        if (!gotEnded) return {};
        // One start serves both texts, since everything before it has proved equal; the 1 steps
        // over the line break.
        start += got.size() + 1;
    }
}

std::string GoldenPath(const std::string& name) { return SourcePath("tests/golden/" + name); }

}  // namespace

std::string GoldenText(const std::string& name) { return ReadFile(GoldenPath(name)); }

void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = GoldenPath(name);
    const char* update = std::getenv("TELVARAN_UPDATE_GOLDEN");
    // An update run writes the file and returns before reading it, so it cannot report a
    // difference.
    if (update && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << text;
        out.close();
        ASSERT_TRUE(out) << "cannot write the golden file " << path;
        return;
    }
    const std::string expected = ReadFile(path);
    ASSERT_FALSE(expected.empty()) << "no golden file " << path << " (scripts/update-golden makes it)";
    if (expected != text) ADD_FAILURE() << name << " differs at " << FirstDifference(text, expected);
}

}  // namespace telvaran::testing
