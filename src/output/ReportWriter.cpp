#include "output/ReportWriter.h"

#include "shell/App.h"

namespace telvaran {

// placeholders until the writer is built
void BeginReport(App& app, std::string_view title, int lineSpacing, int leftIndent, int wrapIndent) {
    app.writer.ReportTitle = std::string(title);
    app.writer.LineSpacing = lineSpacing;
    app.writer.LeftIndent = leftIndent;
    app.writer.WrapIndent = wrapIndent;
    app.writer.LineCount = 0;
}
void EmitLine(App& app, std::string_view text, LineMode mode) {
    if (mode == LineMode::LineNormal && app.writer.OutputChannel) {
        app.writer.OutputChannel->write(text);
        app.writer.OutputChannel->write("\n");
    }
}
void EndReport(App& app) { EmitLine(app, "", LineMode::LineEndPage); }
void WriteToChannel(App& app, std::string_view text) {
    if (app.writer.OutputChannel) app.writer.OutputChannel->write(text);
}
bool OutputIsScreen(const App& app) {
    return !app.writer.OutputChannel || app.writer.OutputChannel->kind() == ChannelKind::Screen;
}
void ResetReportWriter(ReportWriter& writer) {
    writer.ReportTitle = "none";
    writer.LineCount = 0;
    writer.PageNumber = 1;
    writer.LeftIndent = 0;
    writer.LineSpacing = 1;
    writer.FailureCode = 0;
}

}  // namespace telvaran
