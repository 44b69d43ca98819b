/*
 * Collects a report's plain output in an in-memory channel, or joins a listing's lines, for tests
 * to compare. The routine writes through report.writer, so output is started and ended on that
 * same writer.
 */
#include "support/PlainLines.h"

#include "platform/Channel.h"
#include "support/PageText.h"

namespace telvaran::testing {

std::vector<std::string> PlainReportLines(ReportContext& report, ReportRoutine routine) {
    StringChannel channel(ChannelKind::File);
    report.writer.StartOutput(channel, {}, PageForm::Plain);  // plain lines have no footer
    routine(report);
    report.writer.EndOutput();
    return SplitLines(channel.text());
}

std::string ReadableText(const ReadableListing& listing) {
    std::string text;
    for (const std::string& line : listing.lines) text.append(line).push_back('\n');
    return text;
}

}  // namespace telvaran::testing
