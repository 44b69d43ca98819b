// What the menu and the help take from the report catalogue rather than spell again: a
// choice's place on the menu, the letters and the count the help names, each report's
// page title. A catalogue of sixteen stands for the next report to be added.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "reports/Reports.h"

namespace telvaran {
namespace {

// The catalogue with a sixteenth report after print-all's letter, at the menu's free place.
constexpr std::array<ReportEntry, ReportCatalog.size() + 1> SixteenReports = [] {
    std::array<ReportEntry, ReportCatalog.size() + 1> table{};
    for (size_t index = 0; index < ReportCatalog.size(); ++index) table[index] = ReportCatalog[index];
    table.back() = {'q', "Sixteenth", nullptr, "sixteenth", "Sixteenth", {20, 41}, MessagesReport};
    return table;
}();

bool SamePlace(std::optional<MenuPlace> place, MenuPlace expected) {
    return place && place->row == expected.row && place->column == expected.column;
}

// The menu highlights the place of every report and of print-all, in either case of the
// key, and of nothing else.
TEST(ReportCatalogChoices, EveryReportOfTheCatalogueAndPrintAllHaveTheirMenuPlace) {
    for (const auto& catalog : {std::span<const ReportEntry>(ReportCatalog), std::span<const ReportEntry>(SixteenReports)}) {
        SCOPED_TRACE(catalog.size());
        for (const ReportEntry& entry : catalog) {
            EXPECT_TRUE(SamePlace(MenuPlaceOf(entry.letter, catalog), entry.place)) << entry.letter;
            EXPECT_TRUE(SamePlace(MenuPlaceOf(static_cast<char>(entry.letter - 'a' + 'A'), catalog), entry.place))
                << entry.letter;
        }
        EXPECT_TRUE(SamePlace(MenuPlaceOf(PrintAllChoice, catalog), PrintAllPlace));
        EXPECT_TRUE(SamePlace(MenuPlaceOf(PrintAllLetter, catalog), PrintAllPlace));
        for (const char other : {'X', 'Y', 'Z', 'x', '1', ' '}) EXPECT_FALSE(MenuPlaceOf(other, catalog)) << other;
    }
    EXPECT_TRUE(SamePlace(MenuPlaceOf('Q', SixteenReports), {20, 41}));
    EXPECT_FALSE(MenuPlaceOf('Q'));
}

TEST(ReportCatalogChoices, TheHelpNamesTheCataloguesLettersAndCount) {
    EXPECT_EQ(ReportLettersText(), "a to o");
    EXPECT_EQ(ReportLettersText(SixteenReports), "a to o and q");
    EXPECT_EQ(ReportLettersText(std::span(SixteenReports).first(1)), "a");
    EXPECT_EQ(ReportLettersText(std::span(SixteenReports).first(2)), "a and b");
    const std::array<ReportEntry, 3> apart{SixteenReports[0], SixteenReports[2], SixteenReports[4]};
    EXPECT_EQ(ReportLettersText(apart), "a, c and e");
    EXPECT_EQ(CountWord(ReportCatalog.size()), "fifteen");
    EXPECT_EQ(CountWord(SixteenReports.size()), "sixteen");
    EXPECT_EQ(CountWord(21), "21");
    EXPECT_NE(UsageText().find("  --report=LETTERS  write the reports a to o named by LETTERS (p: all fifteen)\n"),
              std::string::npos);
}

TEST(ReportCatalogChoices, ReportTitlesAreTheCataloguesRows) {
    for (const ReportEntry& entry : ReportCatalog) {
        EXPECT_EQ(CatalogTitle(entry.run), entry.title) << entry.letter;
        EXPECT_EQ(CatalogTitle(entry.run, true), entry.TitleFor(true)) << entry.letter;
    }
    EXPECT_EQ(CatalogTitle(RemoteBaseReport, true), "Remote Base/Link & TM-274 Data");
    EXPECT_TRUE(CatalogTitle(nullptr).empty());
}

}  // namespace
}  // namespace telvaran
