#pragma once
// The command line: two tables, one row per option and one per mode, from which the
// parser, the usage text and every usage error are made, and the dispatcher that runs
// the mode. Only main and the tests include this header; the modes include cli/Options.h.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Options.h"

namespace telvaran {

// A set of a few enumerators (the modes, the formats), one bit each.
template <typename Enum>
class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<Enum> members) {
        for (const Enum member : members) bits_ |= Bit(member);
    }
    static constexpr EnumSet Every() {
        EnumSet all;
        all.bits_ = ~uint32_t{0};
        return all;
    }
    constexpr bool Has(Enum member) const { return (bits_ & Bit(member)) != 0; }
    constexpr bool IsEvery() const { return bits_ == ~uint32_t{0}; }

private:
    static constexpr uint32_t Bit(Enum member) { return uint32_t{1} << static_cast<unsigned>(member); }
    uint32_t bits_ = 0;
};
using ModeSet = EnumSet<CliMode>;
using FormatSet = EnumSet<ReportFormat>;

// Takes an option's value into the command; false: the value is not one it takes. A
// flag's reader is given an empty value.
using ValueReader = bool (*)(CommandLine& command, const std::string& value);

// How an option selects its mode: not at all, as the mode whatever else is given, or
// only when no other mode is (--report alone is the report mode, with --diff it limits
// the reports compared).
enum class Selects { Nothing, Mode, ModeWhenAlone };

struct OptionRow {
    std::string_view name;      // the long name, without "--"
    char shortName = 0;         // its short form ('h'); 0: none
    std::string_view alias;     // another spelling the help shows beside it ("/MONO")
    std::string_view value;     // what its value stands for in the help ("LETTERS"); empty: a flag
    std::string_view operands;  // for a mode: its dumps in the help's first column ("DUMP...")
    std::string needs;          // what a missing or wrong value is told it needs
    std::string help;           // the help's words
    ValueReader read = nullptr;
    ModeSet modes;              // the modes it goes with
    Selects selects = Selects::Nothing;
    CliMode mode = CliMode::Interactive;  // the mode it selects
};

using ModeRunner = int (*)(const CommandLine& command, std::ostream& out, std::ostream& err);

struct ModeRow {
    CliMode mode;
    std::string_view option;     // the option that selects it; empty: none (the interactive program)
    std::string_view synopsis;   // its usage line, without "telvaran "
    size_t leastDumps = 0;
    size_t mostDumps = 0;
    uint32_t dumpCounts = 0;     // when not 0: bit N set for each count N it takes, within least and most
    std::string_view dumpWords;  // what a wrong count of dumps is told, after the option
    FormatSet formats;           // the --format values it writes
    ModeRunner run = nullptr;
    // It reads the dumps while it may write standard output, which must then not be one
    // of them, their caches or the vocabulary (an --output file is checked by its mode).
    bool guardsStandardOutput = false;
};

inline constexpr size_t ManyDumps = static_cast<size_t>(-1);

// The rows in the order the help shows them.
const std::vector<OptionRow>& OptionTable();
std::span<const ModeRow> ModeTable();

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string UsageText();

// Runs a non-interactive mode; returns the exit status. Errors go to err as one line
// "telvaran: NAME: REASON", the system's reason where the system gave one. Whatever the
// mode, output that did not reach out is a failure (exitstatus::OutputFailed), said as
// "telvaran: standard output: REASON"; out is then left failed too.
int RunCommandLine(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace telvaran
