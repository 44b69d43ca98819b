#pragma once
// The single path by which every report writes its text: margins and indents, line
// breaking, page headers, and page ends (a key wait on the screen, a footer and a form
// feed on the printer and in files).
#include <cstdint>
#include <string>
#include <string_view>

namespace telvaran {

struct App;
class Channel;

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
    // Plain output (the command line's --plain, and tests): each normal line is written
    // once as LeftIndent blanks + text + line break; no margin, breaking, spacing,
    // headers, footers, filling lines or form feeds, and no screen waits.
    bool Plain = false;
    // The printing notice as last drawn, and the console's cell revision right after:
    // while both stand, the next printed page finds it on the screen already.
    bool NoticeDrawn = false;
    std::string NoticeTitle;
    uint64_t NoticeRevision = 0;
};

void BeginReport(App& app, std::string_view title, int lineSpacing, int leftIndent, int wrapIndent);
void EmitLine(App& app, std::string_view text, LineMode mode = LineMode::LineNormal);
void EndReport(App& app);
// Writes text straight to the output channel, outside paging (no margin, not counted).
void WriteToChannel(App& app, std::string_view text);
bool OutputIsScreen(const App& app);
// Resets the writer at the top of a menu round.
void ResetReportWriter(ReportWriter& writer);

}  // namespace telvaran
