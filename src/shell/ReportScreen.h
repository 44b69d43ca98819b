#pragma once
// The reports on the console: the writer's screen pages and printing notice, and the
// reports' questions with their screen-only extras.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "platform/Console.h"
#include "reports/ReportContext.h"
#include "shell/Terminal.h"

namespace telvaran {

// The writer's screen work: page headers, the page-end wait, the printing notice, and
// the console's clock for printed headers.
class ScreenPages : public PageScreen, public PageClock {
public:
    explicit ScreenPages(Terminal& terminal) : terminal_(terminal) {}
    void PageHeader(std::string_view title, bool keepPromptRow) override;
    bool PageEnd(bool stopped) override;
    void PrintingNotice(std::string_view title) override;
    std::string DateText() const override;
    std::string TimeText() const override;

private:
    Terminal& terminal_;
    // The printing notice as last drawn, and the console's cell revision right after.
    bool noticeDrawn_ = false;
    std::string noticeTitle_;
    uint64_t noticeRevision_ = 0;
};

// The questions asked on the screen. In a print-all run the macro set report lists all
// ten sets and the toll report the disallowed prefixes; the remote base type is still
// asked on expanded images.
class ScreenQuestions : public ReportQuestions {
public:
    ScreenQuestions(Terminal& terminal, bool printAll) : terminal_(terminal), printAll_(printAll) {}
    std::optional<int> MacroSet() override;
    char TollList() override;
    RemoteBaseAnswer RemoteBaseType() override;

    void ClearReportScreen() override;
    void ShowWorking() override;
    void StartScanBar(bool shown, bool listOnScreen) override;
    void StepScanBar(int total, int done) override;
    bool EscapePolled() override;
    void PlaceTollList(int row) override;

    // ESC left a question (the macro set's): the report wrote nothing.
    bool QuestionLeft() const { return questionLeft_; }

private:
    Terminal& terminal_;
    bool printAll_;
    bool questionLeft_ = false;
    // The scan's bar moves the cursor away for each step; with the list on the screen
    // the cursor goes back to it, since the list continues where the writer left it.
    bool listOnScreen_ = false;
    CursorPos barPosition_;
};

// The printer's "keep waiting?" while it does not take the text or does not end its job:
// no after a termination signal, and no on ESC, which cancels the job (cancelled is set;
// it must outlive the printer channel).
KeepWaiting PrinterKeepWaiting(Terminal& terminal, bool& cancelled);

}  // namespace telvaran
