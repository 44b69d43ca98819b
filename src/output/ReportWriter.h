#pragma once
// The single path by which every report writes its text: margins and indents, line
// breaking, page headers, and page ends (a key wait on the screen, a footer and a form
// feed on the printer and in files).
#include <string>
#include <string_view>

#include "platform/Channel.h"

namespace telvaran {

struct App;

enum class LineMode { LineNormal = 0, LineEndPage = 1 };

struct ReportWriter {
    Channel* OutputChannel = nullptr;   // set by the menu after the destination prompt
    int PageLength = 22;
    int LeftMargin = 0;
    std::string ReportTitle = "none";
    int LineSpacing = 1;
    int LeftIndent = 0;
    int WrapIndent = 0;
    int LineCount = 0;
    int PageNumber = 1;
    bool KeepPromptRow = false;
    // Set when the channel failed: the report is abandoned and the menu shows the
    // general error report with this code.
    int FailureCode = 0;
    // Set when ESC at the printing notice cancelled a job the printer was not taking.
    bool PrintCancelled = false;
    // Plain output (the command line's --plain, and tests): each normal line is written
    // once as LeftIndent blanks + text + line break; no margin, breaking, spacing,
    // headers, footers, filling lines or form feeds, and no screen waits.
    bool Plain = false;
};

void BeginReport(App& app, std::string_view title, int lineSpacing, int leftIndent, int wrapIndent);
void EmitLine(App& app, std::string_view text, LineMode mode = LineMode::LineNormal);
void EndReport(App& app);
// Writes text straight to the output channel, outside paging (no margin, not counted).
void WriteToChannel(App& app, std::string_view text);
bool OutputIsScreen(const App& app);
// The printer's "keep waiting?" while it does not take the text or does not end its job:
// no after a termination signal, and no on ESC, which cancels the job (PrintCancelled).
KeepWaiting PrinterKeepWaiting(App& app);
// Resets the writer at the top of a menu round.
void ResetReportWriter(ReportWriter& writer);

}  // namespace telvaran
