#include "cli/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <utility>

#include "cli/Modes.h"
#include "cli/Compare.h"
#include "cli/GitDiff.h"
#include "cli/GitText.h"
#include "cli/ManyDumps.h"
#include "cli/SettingsDiff.h"
#include "cli/SettingsRun.h"
#include "cli/SourceDate.h"
#include "image/StandardInput.h"
#include "platform/HostError.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// The codes getopt_long returns. Long-only options have codes beyond any character.
enum OptionCode : int {
    InOrderArgument = 1,  // an argument that is no option, returned in its place ("-" leads the short options)
    HelpOption = 'h',
    VersionOption = 256,
    ReportOption,
    ConvertOption,
    CheckOption,
    DiffOption,
    OutputOption,
    PlainOption,
    MacroSetOption,
    TollOption,
    RemoteBaseTypeOption,
    MonoOption,
    TextConvOption,
    GitSetupOption,
    FormatOption,
    CsvSeparatorOption,
    SchemaOption,
    FindOption,
    CompareOption,
    AllOption,
    GitDiffOption,
    RedactOption,
    TitleOption,
    AddressesOption,
};

constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {"report", required_argument, nullptr, ReportOption},
    {"convert", no_argument, nullptr, ConvertOption},
    {"check", no_argument, nullptr, CheckOption},
    {"diff", no_argument, nullptr, DiffOption},
    {"output", required_argument, nullptr, OutputOption},
    {"plain", no_argument, nullptr, PlainOption},
    {"macro-set", required_argument, nullptr, MacroSetOption},
    {"toll", required_argument, nullptr, TollOption},
    {"remote-base-type", required_argument, nullptr, RemoteBaseTypeOption},
    {"mono", no_argument, nullptr, MonoOption},
    {"textconv", no_argument, nullptr, TextConvOption},
    {"git-setup", no_argument, nullptr, GitSetupOption},
    {"format", required_argument, nullptr, FormatOption},
    {"csv-separator", required_argument, nullptr, CsvSeparatorOption},
    {"schema", no_argument, nullptr, SchemaOption},
    {"find", required_argument, nullptr, FindOption},
    {"compare", no_argument, nullptr, CompareOption},
    {"all", no_argument, nullptr, AllOption},
    {"git-diff", no_argument, nullptr, GitDiffOption},
    {"redact", no_argument, nullptr, RedactOption},
    {"title", required_argument, nullptr, TitleOption},
    {"addresses", no_argument, nullptr, AddressesOption},
    {nullptr, 0, nullptr, 0},
};

// '-' first: an argument that is no option comes back in its place, so it can be told
// from those after "--", which getopt_long leaves from optind on. ':' next: a missing
// value is answered ':' rather than '?'.
constexpr char ShortOptions[] = "-:h";

const option* LongOptionOf(int code) {
    for (const option& entry : LongOptions)
        if (entry.name != nullptr && entry.val == code) return &entry;
    return nullptr;
}

std::string OptionName(int code) { return std::string("--") + LongOptionOf(code)->name; }

// "/MONO" in any case, as a whole argument only: here "/" also separates folders, so
// "./monolith/E2PROM.HEX" is a dump.
bool IsMonoWord(const std::string& argument) { return UpperCase(argument) == "/MONO"; }

bool ValidLetters(const std::string& letters) {
    return !letters.empty() &&
           std::all_of(letters.begin(), letters.end(), [](char letter) { return IsReportChoice(LowerCase(letter)); });
}

// What an option that takes a value needs; the value given, if any, follows.
std::string ValueError(int code, const char* given) {
    std::string message = OptionName(code);
    switch (code) {
        case ReportOption: message += " needs report letters a to p"; break;
        case OutputOption: message += " needs a file name"; break;
        case MacroSetOption: message += " needs a number from 0 to 9"; break;
        case TollOption: message += " needs L or D"; break;
        case RemoteBaseTypeOption: message += " needs 1 or 2"; break;
        case FormatOption: message += " needs text, plain, jsonl, json, csv, html or summary"; break;
        case CsvSeparatorOption: message += " needs one character other than a quote or a line end"; break;
        case FindOption: message += " needs words to look for"; break;
        case TitleOption: message += " needs the site's name"; break;
        default: message += " needs a value"; break;
    }
    if (given != nullptr && *given != '\0') message += std::string(", not ") + given;
    return message;
}

// An argument getopt_long refused: "--name" or "--name=value" that is no option or the
// start of several, or a short option that does not exist.
std::string RefusedOption(const char* argument, int optionCharacter) {
    if (optionCharacter != 0) {
        if (const option* entry = LongOptionOf(optionCharacter); entry && entry->has_arg == no_argument &&
                                                                 std::string(argument).rfind("--", 0) == 0)
            return OptionName(optionCharacter) + " takes no value";
        return std::string("unknown option -") + static_cast<char>(optionCharacter);
    }
    const std::string typed = std::string(argument).substr(0, std::string(argument).find('='));
    std::string candidates;
    int count = 0;
    for (const option& entry : LongOptions) {
        if (entry.name != nullptr && (std::string("--") + entry.name).rfind(typed, 0) == 0)
            candidates += (count++ == 0 ? "" : ", ") + std::string("--") + entry.name;
    }
    if (count > 1) return "option " + typed + " is ambiguous (" + candidates + ")";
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

// The dumps each mode takes, and the options it allows. The answers to the reports'
// questions go with --diff too, so that two dumps are compared as the owner reads their
// reports; where and how they are written do not.
std::string OperandError(const CommandLine& command) {
    const bool outputOptions = !command.output.empty() || command.plain || command.formatGiven ||
                               command.csvSeparatorGiven || !command.titles.empty() || command.addresses;
    const bool answerOptions = command.macroSet >= 0 || command.toll != 0 || command.remoteBaseType != 0;
    std::string misplaced;
    if (outputOptions) misplaced = "report options go with --report";
    else if (answerOptions) misplaced = "--macro-set, --toll and --remote-base-type go with --report or --diff";
    else if (command.redact) misplaced = "--redact goes with --report, --diff, --compare or --git-diff";
    switch (command.mode) {
        case CliMode::Interactive:
            if (!misplaced.empty()) return misplaced;
            // One dump: the program loads it at once instead of asking for a name.
            if (command.files.size() > 1) return "unexpected argument " + command.files[1];
            break;
        case CliMode::Report:
            if (command.format == ReportFormat::Summary) return "--format=summary goes with --diff";
            if (command.files.empty()) return "--report needs a dump";
            break;
        case CliMode::Check:
            if (!misplaced.empty()) return misplaced;
            if (command.files.empty()) return "--check needs a dump";
            break;
        case CliMode::Convert:
        case CliMode::TextConv:
            if (!misplaced.empty()) return misplaced;
            if (command.files.size() != 1) return "one dump expected";
            break;
        case CliMode::GitSetup:
            if (!misplaced.empty()) return misplaced;
            if (!command.files.empty()) return "--git-setup takes no dump";
            break;
        case CliMode::Schema:
            if (!command.files.empty()) return "--schema takes no dump";
            if (!misplaced.empty()) return misplaced;
            break;
        case CliMode::Diff:
            if (command.formatGiven && command.format != ReportFormat::Summary && command.format != ReportFormat::JsonLines &&
                command.format != ReportFormat::Csv)
                return "--diff takes --format=summary, jsonl or csv";
            if (!command.output.empty() || (command.plain && !command.formatGiven)) return "--output and --plain go with --report";
            if (command.files.size() != 2) return "--diff needs two dumps";
            break;
        case CliMode::Compare:
            if (command.formatGiven && command.format != ReportFormat::Text && command.format != ReportFormat::JsonLines &&
                command.format != ReportFormat::Csv)
                return "--compare takes --format=text, jsonl or csv";
            if (!command.output.empty() || (command.plain && !command.formatGiven)) return "--output and --plain go with --report";
            if (command.files.size() < 2) return "--compare needs two dumps or more";
            break;
        case CliMode::GitDiff:
            // git passes only its arguments; --redact may stand before them in the driver.
            if (outputOptions || answerOptions) return "--git-diff takes only what git passes";
            // git passes seven, nine for a rename, the path alone when it is unmerged.
            if (command.files.size() != 7 && command.files.size() != 9 && command.files.size() != 1)
                return "--git-diff needs the seven arguments git passes to an external diff";
            return "";  // git's names, never standard input
        default: break;
    }
    return StandardInputError(command);
}

// The formats' words, in the order --help lists them.
constexpr std::pair<const char*, ReportFormat> FormatWords[] = {
    {"text", ReportFormat::Text}, {"plain", ReportFormat::Plain}, {"jsonl", ReportFormat::JsonLines},
    {"json", ReportFormat::Json}, {"csv", ReportFormat::Csv}, {"html", ReportFormat::Html},
    {"summary", ReportFormat::Summary},
};

std::optional<ReportFormat> FormatNamed(const std::string& word) {
    for (const auto& [name, format] : FormatWords)
        if (word == name) return format;
    return std::nullopt;
}

// How --plain, --format, --csv-separator and --find go together.
std::string FormatError(const CommandLine& command) {
    if (command.plain && command.formatGiven && command.format != ReportFormat::Plain)
        return "--plain goes with no other --format";
    if (command.csvSeparatorGiven && command.format != ReportFormat::Csv) return "--csv-separator goes with --format=csv";
    if (command.all && command.mode != CliMode::Compare) return "--all goes with --compare";
    if ((!command.titles.empty() || command.addresses) && command.format != ReportFormat::Html)
        return "--title and --addresses go with --format=html";
    // A page is one document, of one dump; several make a folder of pages and their index.
    if (command.format == ReportFormat::Html && command.files.size() > 1 && !command.output.ends_with('/'))
        return "--format=html of several dumps needs --output=FOLDER/";
    if (command.titles.size() > std::max<size_t>(command.files.size(), 1))
        return "--title names one dump each: more titles than dumps";
    if (!command.find.empty()) {
        if (command.mode != CliMode::Report) return "--find goes with --report or alone";
        if (command.format == ReportFormat::Plain || command.format == ReportFormat::Json ||
            command.format == ReportFormat::Html)
            return "--find takes --format=text, jsonl or csv";
    }
    return "";
}

CommandLine Fail(CommandLine command, std::string message) {
    command.error = std::move(message);
    return command;
}

}  // namespace

std::string UsageText() {
    return "usage: telvaran [/MONO | --mono] [DUMP]\n"
           "       telvaran --report=LETTERS [--output=FILE] [--plain] [--macro-set=N]\n"
           "                [--toll=L|D] [--remote-base-type=1|2] [--redact] DUMP...\n"
           "       telvaran --report=LETTERS --format=jsonl|json|csv [--csv-separator=C]\n"
           "                [--redact] DUMP...\n"
           "       telvaran --report=LETTERS --format=html [--title=TEXT] [--addresses]\n"
           "                [--redact] DUMP | --output=FOLDER/ DUMP...\n"
           "       telvaran [--report=LETTERS] --find=WORDS [--format=jsonl|csv] [--redact] DUMP...\n"
           "       telvaran --schema\n"
           "       telvaran --convert DUMP\n"
           "       telvaran --check DUMP...\n"
           "       telvaran --textconv DUMP | --git-setup\n"
           "       telvaran --diff [--format=summary|jsonl|csv] [--macro-set=N] [--toll=L|D]\n"
           "                [--remote-base-type=1|2] [--redact] OLD NEW\n"
           "       telvaran --compare [--all] [--format=text|jsonl|csv] [--redact] DUMP DUMP...\n"
           "       telvaran --git-diff PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX\n"
           "                NEW-MODE\n"
           "       telvaran --help | --version\n"
           "\n"
           "Without options Telvaran runs interactively in the terminal; with a DUMP it\n"
           "loads DUMP at once instead of asking for a file name.\n"
           "\n"
           "  --report=LETTERS  write the reports a to o named by LETTERS (p: all fifteen)\n"
           "                    as report-file pages, to FILE or standard output\n"
           "  --output=FILE     write the reports to FILE instead of standard output (-)\n"
           "  --plain           only the report lines: no page headers, footers, form feeds\n"
           "                    or blanks at line ends; \"=== TITLE\" before each title's\n"
           "                    lines when the run has more than one title\n"
           "  --format=FORMAT   text (the pages), plain (as --plain), or the settings as\n"
           "                    data: jsonl (a header line, then one JSON record a\n"
           "                    setting), json (one document) or csv (a header row); or\n"
           "                    html: one self-contained page to publish or print; of\n"
           "                    several dumps, with --output=FOLDER/, a page each and\n"
           "                    FOLDER/index.html, a table of the sites\n"
           "  --title=TEXT      the html page's name (\"North Hill repeater\"); given again,\n"
           "                    the next dump's\n"
           "  --addresses       the html page shows each value's memory address\n"
           "  --csv-separator=C the CSV field separator instead of \",\" (\";\" for a\n"
           "                    spreadsheet set to a decimal comma)\n"
           "  --find=WORDS      the settings whose label or section holds every word, any\n"
           "                    case, of the reports of --report (all without it); exit\n"
           "                    status 1 when none does\n"
           "  --schema          show the JSON Schema of the records and the document\n"
           "  --macro-set=N     the macro set report shows set N (0-9) instead of all ten\n"
           "  --toll=L|D        the toll report lists permitted (L) or disallowed (D)\n"
           "                    prefixes\n"
           "  --remote-base-type=1|2\n"
           "                    the remote base type of an expanded image (default 2;\n"
           "                    --diff compares both)\n"
           "  --redact          withhold every secret setting (command prefixes, access,\n"
           "                    unlock and user access codes, autopatch codes, autodial\n"
           "                    and pager numbers): on pages \"*\" as wide as its field,\n"
           "                    as data a null value, text and raw and \"withheld\", in\n"
           "                    html \"withheld\"; --diff says a secret changed, not to what\n"
           "  --convert DUMP    convert a HEX dump and write its .DAT cache\n"
           "  --check DUMP...   list every fault of a HEX dump, or check a .DAT cache; of\n"
           "                    several, each closed by a line NAME: ok or NAME: N faults\n"
           "  --textconv DUMP   every report's lines for git, after the dump's faults when\n"
           "                    it has any; exit status 0 for any file\n"
           "  --git-setup       show the lines that make git compare dumps by their settings\n"
           "  --diff OLD NEW    show the report lines that differ between two dumps, each\n"
           "                    change headed by its title and the heading above it; takes\n"
           "                    --macro-set, --toll and --remote-base-type as --report does;\n"
           "                    --format=summary: a line per changed setting (\"Timers:\n"
           "                    Initial ID: 600 sec. -> 300 sec.\"); jsonl or csv: a\n"
           "                    record per changed setting\n"
           "  --compare DUMP... the settings that differ among the dumps, a row each and a\n"
           "                    column per dump (--all: every setting); exit status 1 when\n"
           "                    any differ\n"
           "  --git-diff ...    git's external diff of a dump: the changed settings, exit\n"
           "                    status 0 whether or not they differ\n"
           "  --mono, /MONO     monochrome colours (so does NO_COLOR set and not empty)\n"
           "  -h, --help        show this text\n"
           "  --version         show the version\n"
           "  --                end of the options: every later argument is a dump\n"
           "\n"
           "A value follows its option after \"=\" or as the next argument (--report=e or\n"
           "--report e). Options may stand before or after the dumps and be shortened while\n"
           "they stay unambiguous (--rep). \"/MONO\" counts in any case as a whole argument,\n"
           "except after \"--\". A DUMP without \".\" is looked for as DUMP.DAT,\n"
           "or as DUMP.HEX when only that exists or it is newer. Every folder and the name\n"
           "are found in any case; \"\\\" also separates folders and a drive (C:) is ignored.\n"
           "A DUMP \"-\" is standard input, a HEX dump or a cache. Of several dumps, each\n"
           "dump's text is headed \"==> NAME <==\", and each record and CSV row names it.\n"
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
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    auto setMode = [&command](CliMode mode) {
        if (command.mode != CliMode::Interactive && command.mode != mode) return false;
        command.mode = mode;
        return true;
    };

    // getopt_long wants a writable argv and keeps pointers into it between calls: it gets
    // a copy of its own, alive for the whole parse.
    std::vector<std::string> words{"telvaran"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    optind = 0;  // glibc: start afresh, forgetting what an earlier parse left behind
    opterr = 0;  // the messages are ours

    for (int code; (code = getopt_long(argc, argv.data(), ShortOptions, LongOptions, nullptr)) != -1;) {
        std::string value = optarg != nullptr ? optarg : "";
        switch (code) {
            case InOrderArgument:
                if (IsMonoWord(value)) command.mono = true;
                else command.files.push_back(value);
                break;
            case HelpOption: command.mode = CliMode::Help; return command;
            case VersionOption: command.mode = CliMode::Version; return command;
            case ReportOption:
                if (!setMode(CliMode::Report)) return Fail(command, "--report goes with no other mode");
                if (!ValidLetters(value)) return Fail(command, ValueError(code, optarg));
                for (char& letter : value) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
                command.letters = value;
                break;
            case ConvertOption:
            case CheckOption:
            case DiffOption:
                if (!setMode(code == ConvertOption ? CliMode::Convert : code == CheckOption ? CliMode::Check : CliMode::Diff))
                    return Fail(command, OptionName(code) + " goes with no other mode");
                break;
            case TextConvOption:
            case GitSetupOption:
                if (!setMode(code == TextConvOption ? CliMode::TextConv : CliMode::GitSetup))
                    return Fail(command, OptionName(code) + " goes with no other mode");
                break;
            case OutputOption:
                if (value.empty()) return Fail(command, ValueError(code, optarg));
                command.output = value;
                break;
            case PlainOption: command.plain = true; break;
            case FormatOption: {
                const std::optional<ReportFormat> format = FormatNamed(value);
                if (!format) return Fail(command, ValueError(code, optarg));
                command.format = *format;
                command.formatGiven = true;
                if (*format == ReportFormat::Plain) command.plain = true;
                break;
            }
            case CsvSeparatorOption:
                if (value.size() != 1 || value[0] == '"' || value[0] == '\r' || value[0] == '\n')
                    return Fail(command, ValueError(code, optarg));
                command.csvSeparator = value[0];
                command.csvSeparatorGiven = true;
                break;
            case SchemaOption:
                if (!setMode(CliMode::Schema)) return Fail(command, "--schema goes with no other mode");
                break;
            case CompareOption:
                if (!setMode(CliMode::Compare)) return Fail(command, "--compare goes with no other mode");
                break;
            case AllOption: command.all = true; break;
            case GitDiffOption:
                if (!setMode(CliMode::GitDiff)) return Fail(command, "--git-diff goes with no other mode");
                // What follows is git's, taken as it stands: a path may look like an option.
                for (; optind < argc; ++optind) command.files.push_back(argv[optind]);
                break;
            case FindOption:
                if (value.find_first_not_of(' ') == std::string::npos) return Fail(command, ValueError(code, optarg));
                command.find = value;
                break;
            case MonoOption: command.mono = true; break;
            case RedactOption: command.redact = true; break;
            case TitleOption:
                if (value.find_first_not_of(' ') == std::string::npos) return Fail(command, ValueError(code, optarg));
                command.titles.push_back(value);
                break;
            case AddressesOption: command.addresses = true; break;
            case MacroSetOption:
                if (value.size() != 1 || !std::isdigit(static_cast<unsigned char>(value[0])))
                    return Fail(command, ValueError(code, optarg));
                command.macroSet = value[0] - '0';
                break;
            case TollOption:
                if (UpperCase(value) != "L" && UpperCase(value) != "D") return Fail(command, ValueError(code, optarg));
                command.toll = UpperCase(value)[0];
                break;
            case RemoteBaseTypeOption:
                if (value != "1" && value != "2") return Fail(command, ValueError(code, optarg));
                command.remoteBaseType = value[0] - '0';
                break;
            case ':': return Fail(command, ValueError(optopt, nullptr));
            default: return Fail(command, RefusedOption(argv[optind - 1], optopt));
        }
    }
    // After "--" every argument is a dump, "/MONO" too: the way to name any file.
    for (int index = optind; index < argc; ++index) command.files.push_back(argv[index]);
    // --find alone looks through every report.
    if (!command.find.empty() && command.mode == CliMode::Interactive) {
        command.mode = CliMode::Report;
        command.letters = std::string(1, PrintAllLetter);
    }
    if (std::string error = FormatError(command); !error.empty()) return Fail(command, error);

    if (std::string error = OperandError(command); !error.empty()) return Fail(command, error);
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
    switch (command.mode) {
        case CliMode::Help: out << UsageText(); return exitstatus::Success;
        case CliMode::Version:
            out << "telvaran " << TELVARAN_VERSION << "\n"
                << "Copyright (C) 2026-2027 Telvaran maintainers\n"
                << "Licence MIT: you may use, copy, change and pass it on; there is NO WARRANTY.\n";
            return exitstatus::Success;
        case CliMode::Schema: return WriteSettingsSchema(out);
        case CliMode::Report: return RunReports(command, out, err);
        case CliMode::Convert: return ConvertDump(command.files[0], err, command.executablePath);
        case CliMode::Check: return CheckDumps(command, out, err);
        case CliMode::TextConv: return TextConversion(command, out);
        case CliMode::GitSetup: return GitSetup(command, out);
        case CliMode::Diff:
            return command.formatGiven ? DiffSettings(command, out, err) : DiffDumps(command, out, err);
        case CliMode::Compare: return CompareDumps(command, out, err);
        case CliMode::GitDiff: return GitDiff(command, out, err);
        case CliMode::Interactive: break;
    }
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
        command.mode == CliMode::Report && epoch != nullptr && *epoch != '\0' && !ParseSourceDateEpoch(epoch)) {
        err << "telvaran: SOURCE_DATE_EPOCH=" << WithoutControlCharacters(epoch) << ": not a whole number of seconds from 0 to "
            << LatestSourceDate << "\n";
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
        err << "telvaran: standard output: " << HostErrorText(reason) << "\n";
        return exitstatus::OutputFailed;
    }
    return status;
}

}  // namespace telvaran
