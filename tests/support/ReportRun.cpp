/*
 * Puts image, vocabulary, writer and questions together into a ReportContext and runs a report
 * routine on it. Whether the run was built on a console decides both the writer's pages and the
 * kind of questions asked. Each run makes its questions anew from the current answers, so a test
 * can change them between runs.
 */
#include "support/ReportRun.h"

#include <gtest/gtest.h>

#include "image/HexDump.h"
#include "support/Golden.h"
#include "support/PlainLines.h"

namespace telvaran::testing {

std::optional<int> AnsweredQuestions::MacroSet() {
    // A value outside 0 to 9 counts as no preset, and the question goes to the screen.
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
    // The text is stored whole before its breaks are counted, so what follows the last counted
    // break is kept. The count runs on below zero, so Stop is called once; a count that starts at
    // 0 never stops the writer.
    for (char ch : text)
        if (ch == '\n' && --lineBreaksLeft_ == 0) writer_.Stop();
}

// The terminal is given scheme and terminationSignal, and pages the terminal, so the members must
// stay declared in that order.
ReportScreenParts::ReportScreenParts(Console& console)
    : terminal(console, scheme, terminationSignal), pages(terminal), channel(console) {}

ReportRun::ReportRun() : writer(clock_) {}

ReportRun::ReportRun(const std::string& sample, ReportAnswers presetAnswers) : ReportRun() {
    answers = presetAnswers;
    LoadSample(sample);
    OpenSpeech();
}

ReportRun::ReportRun(Console& console)
    : screen_(std::make_unique<ReportScreenParts>(console)), writer(screen_->pages, &screen_->pages) {}

void ReportRun::LoadSample(const std::string& name) {
    const std::string path = Sample(name);
    // A failed ASSERT leaves just this function: the constructor still goes on to OpenSpeech, with
    // dumpName left as it was.
    ASSERT_EQ(ReadHexDump(path, image).status, HexStatus::Loaded) << path;
    dumpName = "E2PROM.HEX";
}

void ReportRun::OpenSpeech() { ASSERT_TRUE(speech.Open(BuildPath("speech.dat"))); }

std::unique_ptr<ReportQuestions> ReportRun::Questions() {
    if (screen_) return std::make_unique<AnsweredQuestions>(screen_->terminal, answers, printAll);
    return std::make_unique<PresetQuestions>(answers);
}

void ReportRun::Run(ReportRoutine report) {
    const std::unique_ptr<ReportQuestions> questions = Questions();
    ReportContext context{image, speech, writer, *questions};
    report(context);
}

void ReportRun::RunTo(Channel& destination, ReportRoutine report, PageForm form) {
    writer.StartOutput(destination, dumpName, form);
    Run(report);
    writer.EndOutput();
}

std::string ReportRun::RunToFile(ReportRoutine report) {
    StringChannel file(ChannelKind::File);
    RunTo(file, report);
    return file.text();
}

std::vector<std::string> ReportRun::RunPlain(ReportRoutine report) {
    const std::unique_ptr<ReportQuestions> questions = Questions();
    ReportContext context{image, speech, writer, *questions};
    return PlainReportLines(context, report);
}

ReportSettings ReportRun::Settings(ReportRoutine report) {
    const std::unique_ptr<ReportQuestions> questions = Questions();
    ReportContext context{image, speech, writer, *questions};
    return CollectSettings(context, report);
}

}  // namespace telvaran::testing
