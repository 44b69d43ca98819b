#pragma once
// What the command line asked for, as every mode reads it, and the exit statuses the
// modes end with. The modes include this header only; the parser and the dispatcher
// that runs them are cli/CommandLine.h.
#include <string>
#include <vector>

namespace telvaran {

// Exit statuses of the command-line modes.
namespace exitstatus {
inline constexpr int Success = 0;
inline constexpr int Differs = 1;   // --diff found changes; --check found a fault
inline constexpr int Usage = 2;
inline constexpr int Unreadable = 3;  // a file that cannot be read or is no dump
inline constexpr int Checksum = 4;
inline constexpr int OutputFailed = 5;
}  // namespace exitstatus

enum class CliMode { Interactive, Help, Version, Schema, Report, Find, Convert, Check, Diff, Compare, GitDiff, TextConv, GitSetup };

// What --report writes: the pages, their lines alone (--plain), or the settings as data
// (one HTML page and one spreadsheet workbook among them); --diff's change summary, a
// line per setting.
enum class ReportFormat { Text, Plain, JsonLines, Json, Csv, Html, Xlsx, Summary };

struct CommandLine {
    CliMode mode = CliMode::Interactive;
    bool mono = false;
    std::string letters;       // --report
    std::string output;        // --output FILE; empty: standard output
    bool plain = false;        // --plain, or --format=plain
    ReportFormat format = ReportFormat::Text;
    bool formatGiven = false;
    char csvSeparator = ',';
    bool csvSeparatorGiven = false;
    std::string find;          // --find WORDS; empty: none
    bool all = false;          // --compare --all: every setting, not only those that differ
    int macroSet = -1;
    char toll = 0;
    int remoteBaseType = 0;
    bool redact = false;  // secret settings withheld
    std::vector<std::string> titles;  // --title, each naming the page of the dump in its place
    bool addresses = false;           // --addresses: the html page shows memory addresses
    std::vector<std::string> files;  // the dump(s); "-" is standard input
    bool errorOnTerminal = false;  // standard error is a terminal: a long run shows its progress there
    bool outputOnTerminal = false;  // standard output is a terminal: no place for a workbook's bytes
    std::string error;         // a usage error, when parsing failed
    std::string executablePath;  // argv[0], to find the installed speech.dat
};

}  // namespace telvaran
