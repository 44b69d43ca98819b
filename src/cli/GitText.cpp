#include "cli/GitText.h"

#include <ostream>
#include <sstream>

#include "cli/Modes.h"
#include "cli/Options.h"
#include "image/DumpFiles.h"
#include "image/StandardInput.h"

namespace telvaran {

namespace {

// The name git's attributes and config know the driver by.
constexpr const char* DriverName = "telvaran";

// git hands a textconv the old side of an added file, or a file it deleted, as an empty
// one: nothing to show.
bool NothingToShow(const std::string& name) {
    if (IsStandardInput(name)) return false;
    if (name == "/dev/null") return true;
    const std::string file = ResolveFileName(name);
    return !AccessFailure(file) && FileLength(file) == 0;
}

}  // namespace

std::string ShellQuoted(const std::string& word) {
    constexpr std::string_view Plain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+=:,@%";
    if (!word.empty() && word.find_first_not_of(Plain) == std::string::npos) return word;
    std::string quoted = "'";
    for (char character : word) {
        if (character == '\'') quoted += "'\\''";
        else quoted += character;
    }
    return quoted + "'";
}

int TextConversion(const CommandLine& command, std::ostream& out) {
    const std::string& dump = command.files[0];
    if (NothingToShow(dump)) return exitstatus::Success;
    // Standard input can be read only once: the check and the reports would each want it.
    std::ostringstream faults, errors;
    if (!IsStandardInput(dump)) {
        const int checked = CheckDump(dump, faults, errors);
        if (checked == exitstatus::Unreadable) {
            out << errors.str();
            return out ? exitstatus::Success : exitstatus::OutputFailed;
        }
        // A dump that passes says nothing about its check.
        if (checked != exitstatus::Success) out << faults.str();
    }
    CommandLine reports = command;
    reports.mode = CliMode::Report;
    reports.letters = "p";
    reports.plain = true;
    reports.output.clear();
    // What stops the reports (a checksum error) is among the faults above; the warning
    // of a cut-off dump is too.
    std::ostringstream warnings;
    const int status = RunReports(reports, out, warnings);
    if (status == exitstatus::OutputFailed || !out) return exitstatus::OutputFailed;
    if (status > 128) return status;  // a termination signal
    if (IsStandardInput(dump)) out << warnings.str();
    return exitstatus::Success;
}

int GitSetup(const CommandLine& command, std::ostream& out) {
    const std::string program = ShellQuoted(command.executablePath.empty() ? "telvaran" : command.executablePath);
    const std::string driver = std::string("diff.") + DriverName;
    out << "# In the repository's .gitattributes (or .git/info/attributes), dumps and caches in any case:\n"
        << "*.[Hh][Ee][Xx] diff=" << DriverName << "\n"
        << "*.[Dd][Aa][Tt] diff=" << DriverName << "\n"
        << "# In the repository (or with --global, for all of them): git diff then shows the\n"
        << "# changed settings; git log -p, git show and git diff --textconv the changed report lines.\n"
        << "git config " << driver << ".command " << ShellQuoted(program + " --git-diff") << "\n"
        << "git config " << driver << ".textconv " << ShellQuoted(program + " --textconv") << "\n"
        << "git config " << driver << ".cachetextconv true\n";
    return out ? exitstatus::Success : exitstatus::OutputFailed;
}

}  // namespace telvaran
