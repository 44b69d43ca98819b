#include "cli/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "cli/Batch.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

bool IsMonoWord(const std::string& argument) {
    return UpperCase(argument).find("/MONO") != std::string::npos || argument == "--mono";
}

CommandLine Fail(CommandLine command, std::string message) {
    command.error = std::move(message);
    return command;
}

bool ValidLetters(const std::string& letters) {
    return !letters.empty() && std::all_of(letters.begin(), letters.end(), [](char letter) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        return lower >= 'a' && lower <= 'p';
    });
}

}  // namespace

std::string UsageText() {
    return "usage: telvaran [/MONO | --mono]\n"
           "       telvaran --report LETTERS [--output FILE] [--plain] [--macro-set N]\n"
           "                [--toll L|D] [--remote-base-type 1|2] DUMP\n"
           "       telvaran --convert DUMP\n"
           "       telvaran --check DUMP\n"
           "       telvaran --diff OLD NEW\n"
           "       telvaran --help | --version\n"
           "\n"
           "Without options Telvaran runs interactively in the terminal.\n"
           "\n"
           "  --report LETTERS  write the reports a to o named by LETTERS (p: all fifteen)\n"
           "                    as report-file pages, to FILE or standard output\n"
           "  --output FILE     write the reports to FILE instead of standard output\n"
           "  --plain           only the report lines: no page headers, footers or form feeds\n"
           "  --macro-set N     the macro set report shows set N (0-9) instead of all ten\n"
           "  --toll L|D        the toll report lists permitted (L) or disallowed (D) prefixes\n"
           "  --remote-base-type 1|2\n"
           "                    the remote base type of an expanded image (default 2)\n"
           "  --convert DUMP    convert a HEX dump and write its .DAT cache\n"
           "  --check DUMP      list every fault of a HEX dump, or check a .DAT cache\n"
           "  --diff OLD NEW    show the report lines that differ between two dumps\n"
           "  --mono, /MONO     monochrome colours\n"
           "\n"
           "A DUMP without \".\" is looked for as DUMP.DAT, then DUMP.HEX.\n"
           "\n"
           "Exit status: 0 success; 1 --diff found differences or --check found a dump\n"
           "that would not load; 2 usage error; 3 a file that cannot be read or is no dump,\n"
           "or a damaged cache; 4 checksum error; 5 an output that cannot be written.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    auto setMode = [&command](CliMode mode) {
        if (command.mode != CliMode::Interactive && command.mode != mode) return false;
        command.mode = mode;
        return true;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size()) return false;
            into = arguments[++i];
            return true;
        };
        std::string text;
        if (IsMonoWord(argument)) {
            command.mono = true;
        } else if (argument == "--help" || argument == "-h") {
            command.mode = CliMode::Help;
            return command;
        } else if (argument == "--version") {
            command.mode = CliMode::Version;
            return command;
        } else if (argument == "--report") {
            if (!setMode(CliMode::Report)) return Fail(command, "--report goes with no other mode");
            if (!value(command.letters) || !ValidLetters(command.letters))
                return Fail(command, "--report needs report letters a to p");
            for (char& letter : command.letters) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        } else if (argument == "--convert" || argument == "--check" || argument == "--diff") {
            const CliMode mode = argument == "--convert" ? CliMode::Convert
                                 : argument == "--check" ? CliMode::Check
                                                         : CliMode::Diff;
            if (!setMode(mode)) return Fail(command, argument + " goes with no other mode");
        } else if (argument == "--output") {
            if (!value(command.output) || command.output.empty()) return Fail(command, "--output needs a file name");
        } else if (argument == "--plain") {
            command.plain = true;
        } else if (argument == "--macro-set") {
            if (!value(text) || text.size() != 1 || !std::isdigit(static_cast<unsigned char>(text[0])))
                return Fail(command, "--macro-set needs a number from 0 to 9");
            command.macroSet = text[0] - '0';
        } else if (argument == "--toll") {
            if (!value(text) || (UpperCase(text) != "L" && UpperCase(text) != "D"))
                return Fail(command, "--toll needs L or D");
            command.toll = UpperCase(text)[0];
        } else if (argument == "--remote-base-type") {
            if (!value(text) || (text != "1" && text != "2"))
                return Fail(command, "--remote-base-type needs 1 or 2");
            command.remoteBaseType = text[0] - '0';
        } else if (argument.size() > 1 && argument[0] == '-') {
            return Fail(command, "unknown option " + argument);
        } else {
            command.files.push_back(argument);
        }
    }
    const bool reportOptions = !command.output.empty() || command.plain || command.macroSet >= 0 ||
                               command.toll != 0 || command.remoteBaseType != 0;
    switch (command.mode) {
        case CliMode::Interactive:
            if (reportOptions) return Fail(command, "report options go with --report");
            if (!command.files.empty()) return Fail(command, "unexpected argument " + command.files.front());
            break;
        case CliMode::Report:
            if (command.files.size() != 1) return Fail(command, "--report needs one dump");
            break;
        case CliMode::Convert:
        case CliMode::Check:
            if (reportOptions) return Fail(command, "report options go with --report");
            if (command.files.size() != 1) return Fail(command, "one dump expected");
            break;
        case CliMode::Diff:
            if (reportOptions) return Fail(command, "report options go with --report");
            if (command.files.size() != 2) return Fail(command, "--diff needs two dumps");
            break;
        default: break;
    }
    return command;
}

namespace {

int RunMode(const CommandLine& command, std::ostream& out, std::ostream& err) {
    switch (command.mode) {
        case CliMode::Help: out << UsageText(); return exitstatus::Success;
        case CliMode::Version: out << "telvaran " << TELVARAN_VERSION << "\n"; return exitstatus::Success;
        case CliMode::Report: return RunReports(command, out, err);
        case CliMode::Convert: return ConvertDump(command.files[0], err);
        case CliMode::Check: return CheckDump(command.files[0], out, err);
        case CliMode::Diff: return DiffDumps(command.files[0], command.files[1], command.executablePath, out, err);
        case CliMode::Interactive: break;
    }
    return exitstatus::Usage;
}

}  // namespace

int StandardOutputFailed(std::ostream& err) {
    err << "telvaran: standard output: cannot be written\n";
    return exitstatus::OutputFailed;
}

int RunCommandLine(const CommandLine& command, std::ostream& out, std::ostream& err) {
    if (!command.error.empty()) {
        err << "telvaran: " << command.error << "\n" << UsageText();
        return exitstatus::Usage;
    }
    const int status = RunMode(command, out, err);
    // A full disk or a closed pipe under standard output loses what the mode said; the
    // stream keeps the failure until the end, so one test after a flush finds it. A
    // mode that already said so is not repeated.
    out.flush();
    if (!out && status != exitstatus::OutputFailed) return StandardOutputFailed(err);
    return status;
}

}  // namespace telvaran
