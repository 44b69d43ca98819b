// The "Messages" report: every stored message of the catalogue, decoded, one line each.
//
// Words come from the vocabulary file one record at a time. The decoder computes record
// numbers by the encoding's rules only and never compares them with the file: a record
// number beyond the end of the file gives an empty text (the item shows as a lone blank).
#include <string>

#include "reports/MessageDecoder.h"
#include "reports/Reports.h"

namespace telvaran {

void MessagesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    // Continued pieces of a long line start under the first decoded item (column 29).
    writer.BeginReport("Messages", 1, 0, 28);
    std::string line;
    for (const MessageEntry& entry : MessageCatalog) {
        if (writer.Stopped()) break;
        DecodeMessage(report.image, report.speech, entry, line);
        writer.EmitLine(line);
    }
    writer.EndReport();
}

}  // namespace telvaran
