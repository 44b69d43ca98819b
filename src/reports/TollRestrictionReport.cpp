// Menu l, toll restriction (its pages are titled by the table they list): the exchange
// prefixes 200 to 999 that the local and the adjacent exchange tables permit, or those
// they disallow, with the toll restrict mode.
#include <string_view>

#include "image/MemoryPlaces.h"
#include "reports/PrefixTableScan.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr int LocalTableStart = 0x09BC;
constexpr int AdjacentTableStart = 0x0A20;
// Screen rows where the first full line of each list goes.
constexpr int LocalListRow = 4;
constexpr int AdjacentListRow = 2;

// The listed prefixes stand under the table's title, one setting of them all.
void ListTable(ReportContext& report, std::string_view title, int tableStart, char listedBit, int firstLineRow) {
    ScanPrefixTable(report, {.tableStart = tableStart,
                             .listedBit = listedBit,
                             .firstLineRow = firstLineRow,
                             .section = title,
                             .listLabel = "Telephone Prefixes"});
    report.writer.EmitLine("", LineMode::LineEndPage);
}

}  // namespace

void TollRestrictionReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    // The screen page header keeps row 24, where the progress bar runs.
    writer.KeepPromptRow(true);
    writer.BeginReport("", 1, 0, 2);
    report.questions.ClearReportScreen();

    // 'L' lists the permitted prefixes, 'D' the disallowed ones.
    const char list = report.questions.TollList();
    if (list == 0) {
        writer.KeepPromptRow(false);
        return;
    }
    const bool permitted = list == 'L';
    const char listedBit = permitted ? '1' : '0';

    const std::string_view localTitle =
        permitted ? "Permitted Local Telephone Prefixes" : "Disallowed Local Telephone Prefixes";
    writer.NewTitledPage(localTitle);
    const bool modeB = BitChar(report.image.ImageByte(memoryplace::Selections), 2) == '1';
    const std::string_view mode = modeB ? "B" : "A";
    writer.EmitPieces({"Toll Restrict Mode ",
                       TextSetting("Toll Restrict Mode", mode, memoryplace::Selections.value),
                       " is currently selected."});
    writer.EmitLine("");
    writer.EmitLine("");
    ListTable(report, localTitle, LocalTableStart, listedBit, LocalListRow);

    const std::string_view adjacentTitle =
        permitted ? "Permitted Adjacent Telephone Prefixes" : "Disallowed Adjacent Telephone Prefixes";
    writer.NewTitledPage(adjacentTitle);
    writer.EmitLine("");
    ListTable(report, adjacentTitle, AdjacentTableStart, listedBit, AdjacentListRow);

    writer.KeepPromptRow(false);
}

void TollRestrictionFields(FieldDictionary& fields) {
    fields.Add({.key = "toll_restrict_mode", .label = "Toll Restrict Mode", .words = {"A", "B"}});
    fields.Add({.key = "telephone_prefixes", .label = "Telephone Prefixes", .type = SettingType::NumberList});
}

}  // namespace telvaran
