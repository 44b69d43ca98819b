#include "cli/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <streambuf>
#include <utility>

#include "cli/Compare.h"
#include "cli/DumpLoading.h"
#include "cli/GitDiff.h"
#include "cli/GitText.h"
#include "cli/ManyDumps.h"
#include "cli/Modes.h"
#include "cli/SettingsDiff.h"
#include "cli/SettingsRun.h"
#include "cli/SourceDate.h"
#include "image/StandardInput.h"
#include "platform/HostError.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// The modes that write reports of one or more dumps and take the reports' answers.
constexpr ModeSet ReportModes{CliMode::Report, CliMode::Find};
constexpr ModeSet AnsweringModes{CliMode::Report, CliMode::Find, CliMode::Diff};
constexpr ModeSet DataModes{CliMode::Report, CliMode::Find, CliMode::Diff, CliMode::Compare};

// The formats' words, in the order the help lists them.
constexpr std::pair<std::string_view, ReportFormat> FormatWords[] = {
    {"text", ReportFormat::Text}, {"plain", ReportFormat::Plain}, {"jsonl", ReportFormat::JsonLines},
    {"json", ReportFormat::Json}, {"csv", ReportFormat::Csv}, {"html", ReportFormat::Html},
    {"xlsx", ReportFormat::Xlsx}, {"summary", ReportFormat::Summary},
};

std::optional<ReportFormat> FormatNamed(std::string_view word) {
    for (const auto& [name, format] : FormatWords)
        if (word == name) return format;
    return std::nullopt;
}

std::string_view FormatWord(ReportFormat format) {
    for (const auto& [name, each] : FormatWords)
        if (each == format) return name;
    return {};
}

// "a, b or c".
std::string Listed(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

std::string FormatList(FormatSet formats) {
    std::vector<std::string> words;
    for (const auto& [name, format] : FormatWords)
        if (formats.Has(format)) words.emplace_back(name);
    return Listed(words);
}

bool ValidLetters(const std::string& letters) {
    return !letters.empty() &&
           std::all_of(letters.begin(), letters.end(), [](char letter) { return IsReportChoice(LowerCase(letter)); });
}

// The readers of the options' values.
bool ReadLetters(CommandLine& command, const std::string& value) {
    if (!ValidLetters(value)) return false;
    command.letters.clear();
    for (const char letter : value) command.letters += LowerCase(letter);
    return true;
}
bool ReadOutput(CommandLine& command, const std::string& value) {
    command.output = value;
    return !value.empty();
}
bool ReadPlain(CommandLine& command, const std::string&) { return command.plain = true; }
bool ReadFormat(CommandLine& command, const std::string& value) {
    const std::optional<ReportFormat> format = FormatNamed(value);
    if (!format) return false;
    command.format = *format;
    command.formatGiven = true;
    if (*format == ReportFormat::Plain) command.plain = true;
    return true;
}
bool ReadCsvSeparator(CommandLine& command, const std::string& value) {
    // A letter, digit or byte beyond ASCII would stand in the fields themselves.
    if (value.size() != 1 || value[0] == '"' ||
        !((static_cast<unsigned char>(value[0]) < 0x80 && std::ispunct(static_cast<unsigned char>(value[0]))) ||
          value[0] == '\t' || value[0] == ' '))
        return false;
    command.csvSeparator = value[0];
    command.csvSeparatorGiven = true;
    return true;
}
bool ReadFind(CommandLine& command, const std::string& value) {
    command.find = value;
    return value.find_first_not_of(' ') != std::string::npos;
}
bool ReadMacroSet(CommandLine& command, const std::string& value) {
    if (value.size() != 1 || !std::isdigit(static_cast<unsigned char>(value[0]))) return false;
    command.macroSet = value[0] - '0';
    return true;
}
bool ReadToll(CommandLine& command, const std::string& value) {
    if (UpperCase(value) != "L" && UpperCase(value) != "D") return false;
    command.toll = UpperCase(value)[0];
    return true;
}
bool ReadRemoteBaseType(CommandLine& command, const std::string& value) {
    if (value != "1" && value != "2") return false;
    command.remoteBaseType = value[0] - '0';
    return true;
}
bool ReadRedact(CommandLine& command, const std::string&) { return command.redact = true; }
bool ReadAll(CommandLine& command, const std::string&) { return command.all = true; }
bool ReadMono(CommandLine& command, const std::string&) { return command.mono = true; }
bool ReadTitle(CommandLine& command, const std::string& value) {
    command.titles.push_back(value);
    return value.find_first_not_of(' ') != std::string::npos;
}
bool ReadAddresses(CommandLine& command, const std::string&) { return command.addresses = true; }

// A mode's row: the option that selects it, the modes it goes with (its own), its help.
OptionRow ModeOption(std::string_view name, CliMode mode, std::string_view operands, std::string help) {
    return {.name = name, .operands = operands, .help = std::move(help), .modes = {mode}, .selects = Selects::Mode, .mode = mode};
}

std::vector<OptionRow> MakeOptionTable() {
    const std::string letters = ReportLettersText();
    const std::string printAll(1, PrintAllLetter);
    return {
        {.name = "report", .value = "LETTERS", .needs = "report letters " + std::string(1, ReportCatalog.front().letter) +
                                                        " to " + printAll,
         .help = "write the reports " + letters + " named by LETTERS (" + printAll + ": all " + CountWord(ReportCatalog.size()) +
                 ") as report-file pages, to FILE or standard output; with --find, --diff or --compare, only "
                 "those reports",
         .read = ReadLetters, .modes = {CliMode::Report, CliMode::Find, CliMode::Diff, CliMode::Compare}, .selects = Selects::ModeWhenAlone, .mode = CliMode::Report},
        {.name = "output", .value = "FILE", .needs = "a file name",
         .help = "write the reports to FILE instead of standard output (-)", .read = ReadOutput, .modes = ReportModes},
        {.name = "plain", .help = "only the report lines: no page headers, footers, form feeds or blanks at line ends; "
                                  "\"=== TITLE\" before each title's lines when the run has more than one title",
         .read = ReadPlain, .modes = ReportModes},
        {.name = "format", .value = "FORMAT", .needs = FormatList(FormatSet{ReportFormat::Text, ReportFormat::Plain,
                                                                             ReportFormat::JsonLines, ReportFormat::Json,
                                                                             ReportFormat::Csv, ReportFormat::Html,
                                                                             ReportFormat::Xlsx, ReportFormat::Summary}),
         .help = "text (the pages), plain (as --plain), or the settings as data: jsonl (a header line, then one JSON "
                 "record a setting), json (one document) or csv (a header row); or html: one self-contained page to "
                 "publish or print (of several dumps, with --output=FOLDER/, a page each and FOLDER/index.html, a "
                 "table of the sites); xlsx: a spreadsheet workbook, to FILE or to a standard output that is a file or "
                 "pipe, never a terminal; summary: --diff's line per changed setting",
         .read = ReadFormat, .modes = DataModes},
        {.name = "title", .value = "TEXT", .needs = "the site's name",
         .help = "the html page's name (\"North Hill repeater\"); given again, the next dump's", .read = ReadTitle,
         .modes = {CliMode::Report}},
        {.name = "addresses", .help = "the html page shows each value's memory address", .read = ReadAddresses,
         .modes = {CliMode::Report}},
        {.name = "csv-separator", .value = "C", .needs = "a tab, a blank or one punctuation character other than a quote",
         .help = "the CSV field separator instead of \",\" (\";\" for a spreadsheet set to a decimal comma)",
         .read = ReadCsvSeparator, .modes = DataModes},
        {.name = "find", .value = "WORDS", .needs = "words to look for",
         .help = "the settings whose label or section holds every word, any case, of the reports of --report (all "
                 "without it); exit status 1 when none does",
         .read = ReadFind, .modes = {CliMode::Find}, .selects = Selects::ModeWhenAlone, .mode = CliMode::Find},
        ModeOption("schema", CliMode::Schema, "", "show the JSON Schema of the records and the document"),
        {.name = "macro-set", .value = "N", .needs = "a number from 0 to 9",
         .help = "the macro set report shows set N (0-9) instead of all ten", .read = ReadMacroSet,
         .modes = AnsweringModes},
        {.name = "toll", .value = "L|D", .needs = "L or D",
         .help = "the toll report lists permitted (L) or disallowed (D) prefixes", .read = ReadToll,
         .modes = AnsweringModes},
        {.name = "remote-base-type", .value = "1|2", .needs = "1 or 2",
         .help = "the remote base type of an expanded image (default 2; --diff compares both)",
         .read = ReadRemoteBaseType, .modes = AnsweringModes},
        {.name = "redact",
         .help = "withhold every secret setting (command prefixes, access, unlock and user access codes, autopatch "
                 "codes, autodial and pager numbers): on pages \"*\" as wide as its field, as data a null value, text "
                 "and raw and \"withheld\", in html \"withheld\"",
         .read = ReadRedact,
         .modes = {CliMode::Report, CliMode::Find, CliMode::Diff, CliMode::Compare, CliMode::GitDiff, CliMode::TextConv,
                   CliMode::GitSetup}},
        ModeOption("convert", CliMode::Convert, "DUMP", "convert a HEX dump and write its .DAT cache"),
        ModeOption("check", CliMode::Check, "DUMP...",
                   "list every fault of a HEX dump, or check a .DAT cache; of several, each closed by a line NAME: ok "
                   "or NAME: N faults"),
        ModeOption("textconv", CliMode::TextConv, "DUMP",
                   "every report's lines for git, after the dump's faults when it has any (a checksum error: the "
                   "reports of its records as they stand), naming no file; exit status 0 for any file"),
        ModeOption("git-setup", CliMode::GitSetup, "",
                   "show the lines that make git compare dumps by their settings (--redact: for a repository that is "
                   "shared or mailed)"),
        ModeOption("diff", CliMode::Diff, "OLD NEW",
                   "show the report lines that differ between two dumps, each change headed by its title and the "
                   "heading above it; takes --macro-set, --toll and --remote-base-type as --report does; "
                   "--format=summary: a line per changed setting (\"Timers: Initial ID: 600 sec. -> 300 sec.\"); jsonl "
                   "or csv: a record per changed setting"),
        ModeOption("compare", CliMode::Compare, "DUMP...",
                   "the settings that differ among the dumps, a row each and a column per dump; exit status 1 when any "
                   "differ; csv and jsonl give each dump's typed value beside its text, xlsx a sheet of the typed "
                   "values"),
        {.name = "all",
         .help = "with --compare: every setting, not only those that differ, and those only some dumps have; with "
                 "--diff's summary, also the settings only an expanded dump has",
         .read = ReadAll, .modes = {CliMode::Compare, CliMode::Diff}},
        ModeOption("git-diff", CliMode::GitDiff, "...",
                   "git's external diff of a dump: the changed settings, exit status 0 whether or not they differ"),
        {.name = "mono", .alias = "/MONO", .help = "monochrome colours (so does NO_COLOR set and not empty)",
         .read = ReadMono, .modes = ModeSet::Every()},
        {.name = "help", .shortName = 'h', .help = "show this text", .modes = ModeSet::Every(), .selects = Selects::Mode,
         .mode = CliMode::Help},
        {.name = "version", .help = "show the version", .modes = ModeSet::Every(), .selects = Selects::Mode,
         .mode = CliMode::Version},
    };
}

int RunVersion(const CommandLine&, std::ostream& out, std::ostream&) {
    out << "telvaran " << TELVARAN_VERSION << "\n"
        << "Copyright (C) 2026-2027 Telvaran maintainers\n"
        << "Licence MIT: you may use, copy, change and pass it on; there is NO WARRANTY.\n";
    return exitstatus::Success;
}

// One row per mode, in the order of the usage lines. A synopsis names every option the
// mode goes with, as the option table says (a test holds the two together).
constexpr ModeRow ModeRows[] = {
    {CliMode::Interactive, "", "[/MONO | --mono] [DUMP]", 0, 1, 0, "", {}, nullptr},
    {CliMode::Report, "report",
     "--report=LETTERS [--output=FILE|FOLDER/] [--plain] [--format=text|plain|jsonl|json|csv|html|xlsx] "
     "[--title=TEXT] [--addresses] [--csv-separator=C] "
     "[--macro-set=N] [--toll=L|D] [--remote-base-type=1|2] [--redact] DUMP...",
     1, ManyDumps, 0, "needs a dump",
     {ReportFormat::Text, ReportFormat::Plain, ReportFormat::JsonLines, ReportFormat::Json, ReportFormat::Csv,
      ReportFormat::Html, ReportFormat::Xlsx},
     RunReports, true},
    {CliMode::Find, "find",
     "[--report=LETTERS] --find=WORDS [--format=text|jsonl|csv] [--csv-separator=C] [--output=FILE] [--plain] "
     "[--macro-set=N] [--toll=L|D] [--remote-base-type=1|2] [--redact] DUMP...",
     1, ManyDumps, 0, "needs a dump", {ReportFormat::Text, ReportFormat::JsonLines, ReportFormat::Csv}, RunReports,
     true},
    {CliMode::Schema, "schema", "--schema", 0, 0, 0, "takes no dump", {},
     [](const CommandLine&, std::ostream& out, std::ostream&) { return WriteSettingsSchema(out); }},
    {CliMode::Convert, "convert", "--convert DUMP", 1, 1, 0, "takes one dump", {},
     [](const CommandLine& command, std::ostream&, std::ostream& err) {
         return ConvertDump(command.files[0], err, command.executablePath);
     }},
    {CliMode::Check, "check", "--check DUMP...", 1, ManyDumps, 0, "needs a dump", {}, CheckDumps, true},
    {CliMode::TextConv, "textconv", "--textconv [--redact] DUMP", 1, 1, 0, "takes one dump", {},
     [](const CommandLine& command, std::ostream& out, std::ostream& err) { return TextConversion(command, out, err); },
     true},
    {CliMode::GitSetup, "git-setup", "--git-setup [--redact]", 0, 0, 0, "takes no dump", {},
     [](const CommandLine& command, std::ostream& out, std::ostream&) { return GitSetup(command, out); }},
    {CliMode::Diff, "diff",
     "--diff [--report=LETTERS] [--format=summary|jsonl|csv] [--all] [--csv-separator=C] [--macro-set=N] [--toll=L|D] "
     "[--remote-base-type=1|2] [--redact] OLD NEW",
     2, 2, 0, "needs two dumps", {ReportFormat::Summary, ReportFormat::JsonLines, ReportFormat::Csv},
     [](const CommandLine& command, std::ostream& out, std::ostream& err) {
         return command.formatGiven ? DiffSettings(command, out, err) : DiffDumps(command, out, err);
     },
     true},
    {CliMode::Compare, "compare", "--compare [--report=LETTERS] [--all] [--format=text|jsonl|csv|xlsx] [--csv-separator=C] [--redact] DUMP DUMP...", 2,
     ManyDumps, 0, "needs two dumps or more", {ReportFormat::Text, ReportFormat::JsonLines, ReportFormat::Csv, ReportFormat::Xlsx},
     CompareDumps, true},
    // git passes seven arguments, nine for a rename, the path alone when it is unmerged.
    {CliMode::GitDiff, "git-diff", "--git-diff [--redact] PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE", 1, 9,
     (1u << 1) | (1u << 7) | (1u << 9), "needs the seven arguments git passes to an external diff", {}, GitDiff},
    {CliMode::Help, "help", "--help", 0, ManyDumps, 0, "", {},
     [](const CommandLine&, std::ostream& out, std::ostream&) {
         out << UsageText();
         return exitstatus::Success;
     }},
    {CliMode::Version, "version", "--version", 0, ManyDumps, 0, "", {}, RunVersion},
};

const ModeRow& RowOf(CliMode mode) {
    for (const ModeRow& row : ModeRows)
        if (row.mode == mode) return row;
    return ModeRows[0];
}

const OptionRow* OptionNamed(std::string_view name) {
    for (const OptionRow& row : OptionTable())
        if (row.name == name) return &row;
    return nullptr;
}

std::string Dashed(std::string_view name) { return "--" + std::string(name); }

// The modes an option goes with, by the options that select them: "--report, --find or --diff".
std::string ModesOf(const OptionRow& option) {
    std::vector<std::string> words;
    for (const ModeRow& mode : ModeRows)
        if (!mode.option.empty() && mode.option != option.name && option.modes.Has(mode.mode))
            words.push_back(Dashed(mode.option));
    return Listed(words);
}

// An option given where its mode does not take it.
std::string MisplacedError(const OptionRow& option) {
    const std::string others = ModesOf(option);
    if (option.selects == Selects::ModeWhenAlone)
        return Dashed(option.name) + (others.empty() ? " goes with no other mode" : " goes with " + others + ", or alone");
    return Dashed(option.name) + " goes with " + others;
}

// What an option that takes a value needs; the value given, if any, follows.
std::string ValueError(const OptionRow& option, const char* given) {
    std::string message = Dashed(option.name) + " needs " + (option.needs.empty() ? "a value" : option.needs);
    if (given != nullptr && *given != '\0') message += std::string(", not ") + given;
    return message;
}

// "/MONO" in any case, as a whole argument only: here "/" also separates folders, so
// "./monolith/E2PROM.HEX" is a dump.
bool IsMonoWord(const std::string& argument) { return UpperCase(argument) == "/MONO"; }

// getopt_long's codes: a row's index past every character, so that a code names its row.
constexpr int InOrderArgument = 1;  // an argument that is no option, returned in its place ("-" leads the short options)
constexpr int FirstRowCode = 256;

std::vector<option> LongOptions() {
    std::vector<option> options;
    const std::vector<OptionRow>& rows = OptionTable();
    for (size_t index = 0; index < rows.size(); ++index)
        options.push_back({rows[index].name.data(), rows[index].value.empty() ? no_argument : required_argument, nullptr,
                           FirstRowCode + static_cast<int>(index)});
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// '-' first: an argument that is no option comes back in its place, so it can be told
// from those after "--", which getopt_long leaves from optind on. ':' next: a missing
// value is answered ':' rather than '?'.
std::string ShortOptions() {
    std::string text = "-:";
    for (const OptionRow& row : OptionTable())
        if (row.shortName != 0) text += row.shortName;
    return text;
}

const OptionRow* RowOfCode(int code) {
    const std::vector<OptionRow>& rows = OptionTable();
    if (code >= FirstRowCode && code - FirstRowCode < static_cast<int>(rows.size())) return &rows[code - FirstRowCode];
    for (const OptionRow& row : rows)
        if (row.shortName != 0 && row.shortName == code) return &row;
    return nullptr;
}

// An argument getopt_long refused: "--name" or "--name=value" that is no option or the
// start of several, or a short option that does not exist.
std::string RefusedOption(const char* argument, int optionCharacter) {
    if (optionCharacter != 0) {
        if (const OptionRow* row = RowOfCode(optionCharacter);
            row && row->value.empty() && std::string(argument).rfind("--", 0) == 0)
            return Dashed(row->name) + " takes no value";
        return std::string("unknown option -") + static_cast<char>(optionCharacter);
    }
    const std::string typed = std::string(argument).substr(0, std::string(argument).find('='));
    std::vector<std::string> candidates;
    for (const OptionRow& row : OptionTable())
        if (Dashed(row.name).rfind(typed, 0) == 0) candidates.push_back(Dashed(row.name));
    if (candidates.size() > 1) {
        std::string listed;
        for (const std::string& candidate : candidates) listed += (listed.empty() ? "" : ", ") + candidate;
        return "option " + typed + " is ambiguous (" + listed + ")";
    }
    return "unknown option " + typed;
}

// Standard input holds one dump, and the interactive program reads its keys there.
std::string StandardInputError(const CommandLine& command) {
    const auto count = std::count_if(command.files.begin(), command.files.end(), IsStandardInput);
    if (count == 0) return "";
    if (command.mode == CliMode::Interactive) return "- (standard input) is a dump only for the modes of the command line";
    if (command.mode == CliMode::Convert) return "--convert writes the cache beside its dump; standard input has no place";
    if (count > 1) return "- (standard input) stands for one dump only";
    return "";
}

// The checks of a whole command once every argument is read, in the order a reader
// would want them told: an option its mode does not take, then the formats, then the dumps.
std::string CommandError(const CommandLine& command, const std::vector<const OptionRow*>& given) {
    const ModeRow& mode = RowOf(command.mode);
    for (const OptionRow* option : given)
        if (!option->modes.Has(command.mode)) return MisplacedError(*option);
    if (command.plain && command.formatGiven && command.format != ReportFormat::Plain)
        return "--plain goes with no other --format";
    if (command.formatGiven && !mode.formats.Has(command.format)) {
        std::vector<std::string> takers;
        for (const ModeRow& other : ModeRows)
            if (other.formats.Has(command.format)) takers.push_back(Dashed(other.option));
        return "--format=" + std::string(FormatWord(command.format)) + " goes with " + Listed(takers) + "; " +
               Dashed(mode.option) + " takes --format=" + FormatList(mode.formats);
    }
    if (command.csvSeparatorGiven && command.format != ReportFormat::Csv) return "--csv-separator goes with --format=csv";
    // A page is one document: of one dump. So is a JSON document, which a reader takes
    // whole; JSON Lines take several.
    if ((!command.titles.empty() || command.addresses) && command.format != ReportFormat::Html)
        return "--title and --addresses go with --format=html";
    if (command.titles.size() > std::max<size_t>(command.files.size(), 1))
        return "--title names one dump each: more titles than dumps";
    if (command.mode == CliMode::Report && command.files.size() > 1) {
        // A page is one document, of one dump; several make a folder of pages and their index.
        if (command.format == ReportFormat::Html && !command.output.ends_with('/'))
            return "--format=html of several dumps needs --output=FOLDER/";
        if (command.format == ReportFormat::Json) return "--format=json takes one dump; --format=jsonl takes several";
    }
    // Several sites in one workbook are --compare's sheet.
    if (command.format == ReportFormat::Xlsx && command.mode == CliMode::Report && command.files.size() > 1)
        return "--format=xlsx takes one dump (--compare --format=xlsx lines up several)";
    const size_t dumps = command.files.size();
    const bool countTaken = dumps >= mode.leastDumps && dumps <= mode.mostDumps &&
                            (mode.dumpCounts == 0 || (dumps < 32 && (mode.dumpCounts & (1u << dumps)) != 0));
    if (!countTaken) {
        // One dump: the program loads it at once instead of asking for a name.
        if (mode.option.empty()) return "unexpected argument " + command.files[mode.mostDumps];
        return Dashed(mode.option) + " " + std::string(mode.dumpWords);
    }
    if (command.mode == CliMode::GitDiff) return "";  // git's names, never standard input
    return StandardInputError(command);
}

CommandLine Fail(CommandLine command, std::string message) {
    command.error = std::move(message);
    return command;
}

// Words wrapped to the help's width, every line after the first indented.
std::string Wrapped(std::string_view first, std::string_view words, size_t indent, size_t width = 80) {
    std::string text(first);
    size_t column = text.size();
    bool lineEmpty = text.empty() || text.back() == ' ';
    for (size_t at = 0; at < words.size();) {
        const size_t end = std::min(words.find(' ', at), words.size());
        const std::string_view word = words.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!lineEmpty && column + 1 + word.size() > width) {
            text += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        lineEmpty = false;
    }
    return text + "\n";
}

// An option's first column in the help: "  --report=LETTERS", "  -h, --help".
std::string HelpHead(const OptionRow& row) {
    std::string head = "  ";
    if (row.shortName != 0) head += std::string("-") + row.shortName + ", ";
    head += Dashed(row.name);
    if (!row.value.empty()) head += "=" + std::string(row.value);
    if (!row.operands.empty()) head += " " + std::string(row.operands);
    if (!row.alias.empty()) head += ", " + std::string(row.alias);
    return head;
}

constexpr size_t HelpColumn = 20;

}  // namespace

const std::vector<OptionRow>& OptionTable() {
    static const std::vector<OptionRow> rows = MakeOptionTable();
    return rows;
}

std::span<const ModeRow> ModeTable() { return ModeRows; }

std::string UsageText() {
    std::string text;
    for (const ModeRow& mode : ModeRows)
        text += Wrapped(text.empty() ? "usage: telvaran" : "       telvaran", mode.synopsis, 16);
    text += "\n"
            "Without options Telvaran runs interactively in the terminal; with a DUMP it\n"
            "loads DUMP at once instead of asking for a file name.\n"
            "\n";
    for (const OptionRow& row : OptionTable()) {
        std::string head = HelpHead(row);
        if (head.size() + 1 > HelpColumn) {
            text += head + "\n";
            head.clear();
        }
        head.resize(HelpColumn, ' ');
        text += Wrapped(head, row.help, HelpColumn);
    }
    text += "  --                end of the options: every later argument is a dump\n"
            "\n"
            "A value follows its option after \"=\" or as the next argument (--report=e or\n"
            "--report e). Options may stand before or after the dumps, in any order, and\n"
            "be shortened while they stay unambiguous (--rep); after --git-diff, its options\n"
            "are spelled whole before git's arguments. \"/MONO\" counts in any case as a\n"
            "whole argument, except after \"--\". A DUMP without \".\" is looked for as\n"
            "DUMP.DAT, or as DUMP.HEX when only that exists or it is newer. Every folder and\n"
            "the name are found in any case; \"\\\" also separates folders and a drive (C:) is\n"
            "ignored. A DUMP \"-\" is standard input, a HEX dump or a cache. Of several\n"
            "dumps, each dump's text is headed \"==> NAME <==\", and each record and CSV row\n"
            "names it.\n"
            "\n"
            "An error is one line on standard error naming the file and the reason, the\n"
            "system's own when a file cannot be had or written (telvaran: E2PROM.HEX:\n"
            "Permission denied).\n"
            "\n"
            "Exit status: 0 success; 1 --diff or --compare found differences, or --check\n"
            "found a fault in a dump or cache; 2 usage error; 3 a file that cannot be read\n"
            "or is no dump, or a damaged cache; 4 checksum error; 5 an output that cannot\n"
            "be written; 128 + N ended by signal N (130 SIGINT, 143 SIGTERM, 129 SIGHUP,\n"
            "131 SIGQUIT).\n"
            "The interactive program: 0 when left from the menu or the dialogue; 1 an\n"
            "unexpected internal error; 2 no terminal, or one it cannot use; 4 after the\n"
            "checksum error screen; 128 + N ended by signal N (130 after Ctrl-C too).\n";
    return text;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    // getopt_long wants a writable argv and keeps pointers into it between calls: it gets
    // a copy of its own, alive for the whole parse.
    std::vector<std::string> words{"telvaran"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    const std::vector<option> longOptions = LongOptions();
    const std::string shortOptions = ShortOptions();
    optind = 0;  // glibc: start afresh, forgetting what an earlier parse left behind
    opterr = 0;  // the messages are ours

    const OptionRow* modeOption = nullptr;   // the option that chose the mode outright
    const OptionRow* aloneOption = nullptr;  // the strongest of those that choose it when alone
    std::vector<const OptionRow*> given;
    bool gitArgumentsTaken = false;
    for (int code; !gitArgumentsTaken && (code = getopt_long(argc, argv.data(), shortOptions.c_str(),
                                                             longOptions.data(), nullptr)) != -1;) {
        const std::string value = optarg != nullptr ? optarg : "";
        if (code == InOrderArgument) {
            if (IsMonoWord(value)) command.mono = true;
            else command.files.push_back(value);
            continue;
        }
        if (code == ':') {
            if (const OptionRow* row = RowOfCode(optopt)) return Fail(command, ValueError(*row, nullptr));
            return Fail(command, RefusedOption(argv[optind - 1], optopt));
        }
        const OptionRow* row = RowOfCode(code);
        if (row == nullptr) return Fail(command, RefusedOption(argv[optind - 1], optopt));
        if (row->mode == CliMode::Help || row->mode == CliMode::Version) {
            command.mode = row->mode;
            return command;
        }
        if (row->selects == Selects::Mode) {
            if (modeOption != nullptr && modeOption->mode != row->mode)
                return Fail(command, Dashed(row->name) + " goes with no other mode");
            if (aloneOption != nullptr && !aloneOption->modes.Has(row->mode))
                return Fail(command, MisplacedError(*aloneOption));
            modeOption = row;
        } else if (row->selects == Selects::ModeWhenAlone) {
            if (modeOption != nullptr && !row->modes.Has(modeOption->mode)) return Fail(command, MisplacedError(*row));
            // --find with --report is the search, limited to the reports of --report.
            if (aloneOption == nullptr || row->mode == CliMode::Find) aloneOption = row;
        }
        if (row->read != nullptr && !row->read(command, value)) return Fail(command, ValueError(*row, optarg));
        given.push_back(row);
        if (row->mode == CliMode::GitDiff && row->selects == Selects::Mode) {
            // What follows is git's, taken as it stands (a path may look like an option),
            // after the options git-diff takes, spelled whole: git passes one, seven or nine
            // words, so a word before them is the driver's own (--git-diff --redact, as the
            // redacted setup writes it) and a path named like an option stays a path.
            for (; optind < argc; ++optind) {
                const OptionRow* option = std::string_view(argv[optind]).rfind("--", 0) == 0
                                              ? OptionNamed(std::string_view(argv[optind]).substr(2))
                                              : nullptr;
                if (option == nullptr || !option->modes.Has(CliMode::GitDiff) || option->selects != Selects::Nothing) break;
                if (const int gitWords = argc - optind - 1; gitWords != 1 && gitWords != 7 && gitWords != 9) break;
                option->read(command, "");
                given.push_back(option);
            }
            for (; optind < argc; ++optind) command.files.push_back(argv[optind]);
            gitArgumentsTaken = true;
        }
    }
    // After "--" every argument is a dump, "/MONO" too: the way to name any file.
    if (!gitArgumentsTaken)
        for (int index = optind; index < argc; ++index) command.files.push_back(argv[index]);
    command.mode = modeOption != nullptr ? modeOption->mode : aloneOption != nullptr ? aloneOption->mode : CliMode::Interactive;
    // --find alone looks through every report.
    if (command.mode == CliMode::Find && command.letters.empty()) command.letters = std::string(1, PrintAllLetter);
    if (std::string error = CommandError(command, given); !error.empty()) return Fail(command, error);
    return command;
}

namespace {

// A stream's state says only that a write failed; the system's reason is in errno just
// after the failed write or flush, and only there. Standard output is written through
// this buffer, which hands every write on at once to the stream's own buffer and keeps
// the errno of the first that fails; after it, nothing more is taken.
class ReasonKeepingBuffer final : public std::streambuf {
public:
    explicit ReasonKeepingBuffer(std::streambuf* target) : target_(target) {}
    int error() const { return error_; }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char character = traits_type::to_char_type(ch);
        return xsputn(&character, 1) == 1 ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (error_ != 0) return 0;
        errno = 0;
        const std::streamsize written = target_->sputn(text, count);
        if (written < count) keepReason();
        return written;
    }
    int sync() override {
        if (error_ != 0) return -1;
        errno = 0;
        if (target_->pubsync() == 0) return 0;
        keepReason();
        return -1;
    }

private:
    void keepReason() { error_ = errno != 0 ? errno : EIO; }

    std::streambuf* target_;
    int error_ = 0;
};

// While it lives, a stream tied to one stream is tied to another in its place.
class TieScope {
public:
    TieScope(std::ostream& stream, std::ostream& from, std::ostream& to) : stream_(stream), previous_(stream.tie()) {
        if (previous_ == &from) stream_.tie(&to);
    }
    ~TieScope() { stream_.tie(previous_); }
    TieScope(const TieScope&) = delete;
    TieScope& operator=(const TieScope&) = delete;

private:
    std::ostream& stream_;
    std::ostream* previous_;
};

int RunMode(const CommandLine& command, std::ostream& out, std::ostream& err) {
    for (const ModeRow& mode : ModeRows)
        if (mode.mode == command.mode && mode.run != nullptr) return mode.run(command, out, err);
    return exitstatus::Usage;
}

}  // namespace

int RunCommandLine(const CommandLine& command, std::ostream& out, std::ostream& err) {
    if (!command.error.empty()) {
        err << "telvaran: " << WithoutControlCharacters(command.error) << "\nTry 'telvaran --help'.\n";
        return exitstatus::Usage;
    }
    // Checked before anything runs, so that no page gets a date nobody asked for.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
        (command.mode == CliMode::Report || command.mode == CliMode::Find ||
         (command.mode == CliMode::Compare && command.format == ReportFormat::Xlsx)) &&
        epoch != nullptr && *epoch != '\0' && !ParseSourceDateEpoch(epoch)) {
        err << "telvaran: SOURCE_DATE_EPOCH=" << WithoutControlCharacters(epoch) << ": not a whole number of seconds from 0 to "
            << LatestSourceDate << "\n";
        return exitstatus::Usage;
    }
    // Standard output the shell opened on a dump, its cache or the vocabulary ("> E2PROM.DAT",
    // ">> speech.dat") is refused as --output=/dev/stdout is: by the file behind descriptor 1.
    const bool toStandardOutput = command.output.empty() || command.output == "-";
    if (RowOf(command.mode).guardsStandardOutput && toStandardOutput)
        if (const std::string refusal = StandardOutputRefusal(command.files, command.executablePath); !refusal.empty()) {
            err << "telvaran: standard output: " << refusal << "; send it to another file\n";
            return exitstatus::Usage;
        }
    // A workbook is bytes for a program to open, not text to show: on a terminal they
    // would only garble it. Refused before any dump is read.
    if (command.format == ReportFormat::Xlsx && toStandardOutput && command.outputOnTerminal &&
        (command.mode == CliMode::Report || command.mode == CliMode::Compare)) {
        err << "telvaran: --format=xlsx writes a workbook, not text for a terminal: give --output=FILE or send "
               "standard output to a file or pipe\n";
        return exitstatus::Usage;
    }
    // A full disk or a closed pipe under standard output loses what the mode said; the
    // buffer keeps the first failure's reason until the end, where one test after a
    // flush finds it. The modes leave it to be said here.
    ReasonKeepingBuffer kept(out.rdbuf());
    std::ostream watched(&kept);
    // Standard error flushes standard output before it says anything (std::cerr is tied
    // to std::cout): it flushes the watched stream instead, so that a failure found then
    // keeps its reason too.
    const TieScope tie(err, out, watched);
    const int status = RunMode(command, watched, err);
    // A termination signal ended the mode (128 + its number): what it cut short is no
    // failure to tell, and a flush could wait on a reader that stopped reading.
    if (status > 128) return status;
    watched.flush();
    if (const int reason = kept.error(); reason != 0) {
        out.setstate(std::ios::badbit);
        // git's external diff whose reader went away (git log -p --ext-diff | head): any
        // status but 0 makes git say the driver died, while git meets the closed pipe
        // itself at its next write and ends quietly.
        if (reason == EPIPE && command.mode == CliMode::GitDiff) return exitstatus::Success;
        err << "telvaran: standard output: " << HostErrorText(reason) << "\n";
        return exitstatus::OutputFailed;
    }
    return status;
}

}  // namespace telvaran
