// The option and mode tables against what the user is told: every mode's usage line
// names exactly the options the table lets it take, and the parser takes exactly those,
// wherever they stand on the line.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "cli/CommandLine.h"

namespace telvaran {
namespace {

// The usage lines, each with its continuation lines joined on.
std::vector<std::string> UsageLines() {
    std::istringstream text(UsageText());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line) && !line.empty();) {
        if (line.rfind("                ", 0) == 0 && !lines.empty()) lines.back() += line.substr(15);
        else lines.push_back(line.substr(line.find("telvaran")));
    }
    return lines;
}

// The options a usage line names; those every mode takes (--mono, --help) say nothing of a mode.
std::set<std::string> OptionsNamed(const std::string& line) {
    std::set<std::string> names;
    const std::regex option("--([a-z-]+)");
    for (std::sregex_iterator at(line.begin(), line.end(), option), end; at != end; ++at) names.insert((*at)[1]);
    for (const OptionRow& row : OptionTable())
        if (row.modes.IsEvery()) names.erase(std::string(row.name));
    return names;
}

std::set<std::string> OptionsTaken(CliMode mode) {
    std::set<std::string> names;
    for (const OptionRow& row : OptionTable())
        if (row.modes.Has(mode) && !row.modes.IsEvery()) names.insert(std::string(row.name));
    return names;
}

TEST(CommandTables, EachModesUsageLineNamesTheOptionsItTakes) {
    const std::vector<std::string> lines = UsageLines();
    ASSERT_EQ(lines.size(), ModeTable().size());
    for (size_t index = 0; index < lines.size(); ++index) {
        const ModeRow& mode = ModeTable()[index];
        EXPECT_EQ(lines[index], "telvaran " + std::string(mode.synopsis)) << mode.option;
        EXPECT_EQ(OptionsNamed(lines[index]), OptionsTaken(mode.mode)) << lines[index];
    }
}

TEST(CommandTables, TheHelpExplainsEveryOption) {
    const std::string usage = UsageText();
    for (const OptionRow& row : OptionTable()) {
        const std::string head = "\n  " + std::string(row.shortName ? std::string("-") + row.shortName + ", " : "") + "--" +
                                 std::string(row.name);
        EXPECT_NE(usage.find(head), std::string::npos) << row.name;
    }
}

// The smallest command line of a mode: its option (for git-diff the options first) and its dumps.
struct ModeCommand {
    std::vector<std::string> before;  // the mode's option
    std::vector<std::string> dumps;
};

ModeCommand SmallestCommand(const ModeRow& mode) {
    ModeCommand command;
    if (!mode.option.empty()) command.before.push_back("--" + std::string(mode.option) + (mode.mode == CliMode::Report ? "=e" : mode.mode == CliMode::Find ? "=id" : ""));
    const size_t dumps = mode.mode == CliMode::GitDiff ? 7 : mode.mode == CliMode::Interactive ? 1 : mode.leastDumps;
    for (size_t index = 0; index < dumps; ++index) command.dumps.push_back("D" + std::to_string(index) + ".HEX");
    return command;
}

// An option as a command gives it, with what it needs beside it.
std::vector<std::string> Given(const OptionRow& option, const ModeRow&) {
    const std::string name = "--" + std::string(option.name);
    // The page's own options go with the page.
    if (option.name == "addresses") return {name, "--format=html"};
    if (option.name == "title") return {name + "=North Hill", "--format=html"};
    if (option.value.empty()) return {name};
    if (option.name == "format") return {name + "=jsonl"};
    if (option.name == "csv-separator") return {name + "=;", "--format=csv"};
    const std::string value = option.name == "report" ? "e" : option.name == "output" ? "OUT.PRT" : option.name == "find" ? "id"
                              : option.name == "macro-set" ? "3" : option.name == "toll" ? "L" : "1";
    return {name + "=" + value};
}

TEST(CommandTables, EveryModeTakesItsOptionsInAnyOrderAndRefusesTheOthers) {
    for (const ModeRow& mode : ModeTable()) {
        if (mode.mode == CliMode::Help || mode.mode == CliMode::Version) continue;
        for (const OptionRow& option : OptionTable()) {
            if (option.selects == Selects::Mode || option.modes.IsEvery()) continue;
            // A mode's own option is part of its smallest command already.
            if (option.name == mode.option) continue;
            const ModeCommand command = SmallestCommand(mode);
            const std::vector<std::string> extra = Given(option, mode);
            std::vector<std::vector<std::string>> orders;
            // Before the mode's option, and after it (for git-diff before git's arguments,
            // which it takes as they stand).
            std::vector<std::string> first = extra;
            first.insert(first.end(), command.before.begin(), command.before.end());
            first.insert(first.end(), command.dumps.begin(), command.dumps.end());
            std::vector<std::string> last = command.before;
            if (mode.mode == CliMode::GitDiff) {
                last.insert(last.end(), extra.begin(), extra.end());
                last.insert(last.end(), command.dumps.begin(), command.dumps.end());
            } else {
                last.insert(last.end(), command.dumps.begin(), command.dumps.end());
                last.insert(last.end(), extra.begin(), extra.end());
            }
            // After --git-diff an option it does not take is one of git's arguments.
            const bool gitTakesIt = mode.mode == CliMode::GitDiff && !option.modes.Has(mode.mode);
            for (const std::vector<std::string>& arguments : gitTakesIt ? std::vector<std::vector<std::string>>{first} : std::vector<std::vector<std::string>>{first, last}) {
                std::string shown;
                for (const std::string& argument : arguments) shown += argument + " ";
                const CommandLine parsed = ParseCommandLine(arguments);
                if (option.modes.Has(mode.mode)) {
                    EXPECT_EQ(parsed.error, "") << shown;
                    EXPECT_EQ(parsed.mode, mode.mode) << shown;
                } else if (option.selects != Selects::ModeWhenAlone) {
                    // (--report and --find given to another mode choose their own instead.)
                    EXPECT_NE(parsed.error.find("--" + std::string(option.name) + " goes with"), std::string::npos)
                        << shown << ": " << parsed.error;
                }
            }
        }
    }
}

}  // namespace
}  // namespace telvaran
