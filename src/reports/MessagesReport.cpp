// Menu a, "Messages": every stored message of the catalogue, decoded, one line each.
//
// Words come from the vocabulary file one record at a time. The decoder computes record
// numbers by the encoding's rules only and never compares them with the file: a record
// number beyond the end of the file gives an empty text (the item shows as a lone blank).
#include <algorithm>
#include <string>
#include <string_view>

#include "reports/MessageDecoder.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {
// A withheld message is as many "*" whatever it says: wider than the items of a line.
constexpr int WithheldMessageWidth = 64;
}  // namespace

void MessagesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    // Continued pieces of a long line start under the first decoded item (column 29).
    writer.BeginReport(CatalogTitle(MessagesReport), 1, 0, 28);
    LineText line;
    // A message whose last code takes the byte after its place reads the next entry's
    // first byte, and where that is a call sign's access code, the message speaks it: it
    // is as secret as the code.
    const std::vector<int> accessCodes =
        writer.TakesSettings() ? AccessCodeAddresses(report.image, report.speech) : std::vector<int>{};
    for (size_t number = 0; number < MessageCatalog.size(); ++number) {
        if (writer.Stopped()) break;
        const MessageEntry& entry = MessageCatalog[number];
        const MessageParts parts = DecodeMessage(report.image, report.speech, entry, line);
        const std::string_view lineView = line.View();
        // The label is the name with its blank fill and dots; the decoded items follow.
        const std::string_view items = lineView.substr(parts.itemsBegin, parts.itemsEnd - parts.itemsBegin);
        const int address = ConfigImage::AddressOf({entry.row, entry.byteOffset}).value;
        const bool speaksAccessCode = std::any_of(accessCodes.begin(), accessCodes.end(), [&](int code) {
            return code > address && code < address + parts.bytesTaken;
        });
        writer.SetSection({}, static_cast<int>(number));
        const Setting message{.label = lineView.substr(0, parts.itemsBegin),
                              .text = items,
                              .value = SettingValue::Text(TrimmedView(items)),
                              .address = address,
                              .bytes = parts.bytesTaken,
                              .secret = speaksAccessCode,
                              .width = speaksAccessCode ? WithheldMessageWidth : 0};
        // A call sign's first word, when a digit, is a user's access code: it stands in the
        // note at the line's end, not among the items.
        if (parts.accessLength == 0) {
            writer.EmitPieces({message.label, message, lineView.substr(parts.itemsEnd)});
            continue;
        }
        const std::string_view code = lineView.substr(parts.accessBegin, parts.accessLength);
        writer.EmitPieces({message.label, message,
                           lineView.substr(parts.itemsEnd, parts.accessBegin - parts.itemsEnd),
                           Setting{.label = "IUAC",
                                   .text = code,
                                   .value = SettingValue::Text(code),
                                   .address = address,
                                   .bytes = 1,
                                   .secret = true,
                                   // Its first digit is a vocabulary word, the entry's two digits follow.
                                   .width = SpeechVocabulary::RecordLength + 2},
                           lineView.substr(parts.accessBegin + parts.accessLength)});
    }
    writer.EndReport();
}

void MessagesFields(FieldDictionary& fields) {
    // Each entry's label is its name; a call sign's message can speak its access code.
    for (const MessageEntry& entry : MessageCatalog) {
        const std::string label(SettingLabel(entry.name.substr(0, MessageNameWidth)));
        fields.Add({.key = SettingKey(label), .label = label, .secret = IsCallSign(entry)});
    }
    fields.Add({.key = "iuac", .label = "IUAC", .secret = true});
}

}  // namespace telvaran
