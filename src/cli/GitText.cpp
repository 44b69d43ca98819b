#include "cli/GitText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string_view>

#include "cli/DumpLoading.h"
#include "cli/HeadlessRun.h"
#include "cli/Modes.h"
#include "cli/Options.h"
#include "image/DumpFiles.h"
#include "image/HexDump.h"
#include "image/HexLines.h"
#include "image/StandardInput.h"
#include "platform/ChannelIo.h"
#include "platform/TerminationSignal.h"
#include "reports/Reports.h"

namespace telvaran {

namespace {

// The name git's attributes and config know the driver by.
constexpr const char* DriverName = "telvaran";

// The title the faults of a damaged dump stand under, before the reports' titles.
constexpr std::string_view FaultsTitle = "=== Faults";
// Said between the faults and the reports of a dump whose checksums stopped its load.
constexpr std::string_view AsTheyStandLine = "the reports below read every record as it stands, its checksum aside";

// git hands a textconv the old side of an added file, or a file it deleted, as an empty
// one: nothing to show.
bool NothingToShow(const std::string& name) {
    if (IsStandardInput(name)) return false;
    if (name == "/dev/null") return true;
    const std::string file = ResolveFileName(name);
    return !AccessFailure(file) && FileLength(file) == 0;
}

// git keeps a textconv's text by the file's content (cachetextconv) and hands the textconv
// a temporary file of a new name each time: the lines the check and the loader wrote
// lose the name they begin with ("telvaran: NAME: ", "NAME: ", "NAME, "), so that the
// text depends on the content alone.
std::string WithoutName(const std::string& text, const std::string& shown) {
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string_view rest = line;
        if (rest.starts_with("telvaran: ")) rest.remove_prefix(10);
        if (rest.starts_with(shown + ": ") || rest.starts_with(shown + ", ")) rest.remove_prefix(shown.size() + 2);
        kept.append(rest).append("\n");
    }
    return kept;
}

// A HEX dump's content with every record's checksum made what its digits call for: the
// records as they stand, for a dump that a checksum error keeps from loading. Lines end
// in CR LF, LF or CR, as the reader takes them.
std::string WithChecksumsMended(std::string content) {
    constexpr size_t Record = HexLineReader::RecordLength;
    for (size_t start = 0; start < content.size();) {
        const size_t end = std::min(content.find_first_of("\r\n", start), content.size());
        const HexLine line{content.substr(start, std::min(end - start, HexLineReader::KeptCharacters)), end - start};
        if (IsRecordLine(line) && !ChecksumMatches(line)) {
            const std::string expected = ExpectedChecksum(line);
            if (expected.size() == 2) content.replace(start + Record - 2, 2, expected);
        }
        start = end + 1;
        if (end + 1 < content.size() && content[end] == '\r' && content[end + 1] == '\n') ++start;
    }
    return content;
}

// Loads the HEX dump at path as its records stand, whatever their checksums say, from a
// memory file of its mended content. False when even so it does not load.
bool LoadRecordsAsTheyStand(const std::string& path, LoadedDump& dump) {
    std::ifstream file(path, std::ios::binary);
    const std::string mended = WithChecksumsMended({std::istreambuf_iterator<char>(file), {}});
    if (!file.eof() && file.fail()) return false;
    const int memory = ::memfd_create("telvaran-mended-dump", MFD_CLOEXEC);
    if (memory < 0) return false;
    const std::string memoryPath = "/proc/self/fd/" + std::to_string(memory);
    const bool loaded = WriteAll(memory, mended) == 0 &&
                        LoadDumpFile(DumpFile(memoryPath, FileKind::HexDump), dump).status == LoadStatus::Loaded;
    ::close(memory);
    // The dump is the file git named, not the copy it was read from.
    if (loaded) dump.name = path;
    return loaded;
}

// How the conversion ends once its text is out: a signal first, as every mode has it.
int EndStatus(const std::ostream& out, const SignalPoll& pendingSignal) {
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    return out ? exitstatus::Success : exitstatus::OutputFailed;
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

int TextConversion(const CommandLine& command, std::ostream& out, std::ostream& err) {
    // One catch for the whole conversion, the faults' lines too: a signal ends it with
    // 128 + its number, as it ends every other mode.
    const TerminationSignalScope signals;
    return TextConversion(command, out, err, PendingTerminationSignal);
}

int TextConversion(const CommandLine& command, std::ostream& out, std::ostream& err, const SignalPoll& pendingSignal) {
    const std::string& dump = command.files[0];
    if (NothingToShow(dump)) return exitstatus::Success;
    CommandLine reports = command;
    reports.mode = CliMode::Report;
    reports.letters = std::string(1, PrintAllLetter);
    reports.plain = true;
    reports.output.clear();
    // Standard input can be read only once: the check and the reports would each want it.
    // What stops the reports is said after them, as the warning of a cut-off dump is.
    if (IsStandardInput(dump)) {
        std::ostringstream warnings;
        const int status = RunReports(reports, out, warnings, pendingSignal);
        if (status > 128 || status == exitstatus::OutputFailed) return status;
        out << warnings.str();
        return EndStatus(out, pendingSignal);
    }

    std::ostringstream faults, errors;
    const int checked = CheckDump(dump, faults, errors, nullptr, command.redact);
    // A dump that passes says nothing about its check.
    if (checked != exitstatus::Success) {
        const std::string& said = checked == exitstatus::Unreadable ? errors.str() : faults.str();
        out << FaultsTitle << "\n" << WithoutName(said, ShownDumpName(dump));
        if (const int status = EndStatus(out, pendingSignal); status != exitstatus::Success) return status;
    }
    if (checked == exitstatus::Unreadable) return exitstatus::Success;
    // A dump that loads shows its reports; one that a checksum error stops, those of its
    // records as they stand, so that a change to any of its bytes still shows.
    HeadlessRun run;
    const std::string name = ResolveFileName(dump);
    const LoadResult loaded = LoadDumpFile(name, run.dump);
    if (loaded.status == LoadStatus::ChecksumError) {
        if (!LoadRecordsAsTheyStand(name, run.dump)) return EndStatus(out, pendingSignal);
        out << AsTheyStandLine << "\n";
    } else if (loaded.status != LoadStatus::Loaded) {
        return EndStatus(out, pendingSignal);  // its faults are all there is to show
    }
    // Not the file's fault: git would keep a text without reports for good.
    if (const int status = OpenVocabulary(run.speech, command.executablePath, err); status != exitstatus::Success)
        return status;
    const int status = WriteLoadedReports(reports, run, out, pendingSignal);
    if (status != exitstatus::Success) return status;
    return EndStatus(out, pendingSignal);
}

int GitSetup(const CommandLine& command, std::ostream& out) {
    const std::string program = ShellQuoted(command.executablePath.empty() ? "telvaran" : command.executablePath);
    const std::string driver = std::string("diff.") + DriverName;
    const std::string redact = command.redact ? " --redact" : "";
    out << "# In the repository's .gitattributes (or .git/info/attributes): dumps and caches in\n"
        << "# any case, not the vocabulary speech.dat.\n"
        << "*.[Hh][Ee][Xx] diff=" << DriverName << "\n"
        << "*.[Dd][Aa][Tt] diff=" << DriverName << "\n"
        << "[Ss][Pp][Ee][Ee][Cc][Hh].[Dd][Aa][Tt] !diff\n"
        << "# In the repository (or with --global, for all of them). What git then shows of a dump:\n"
        << "#   the changed settings: git diff (--textconv too), git log -p --ext-diff,\n"
        << "#     git show --ext-diff;\n"
        << "#   the changed report lines: git log -p, git show, git blame, git diff --no-ext-diff;\n"
        << "#   its own HEX lines: git format-patch, and git log -p or git show --no-textconv.\n";
    if (command.redact)
        out << "# Secrets are withheld from the settings and report lines; the dumps in the\n"
            << "# repository and their own HEX lines still hold them.\n";
    else
        out << "# For a repository that is shared or mailed: " << program << " --git-setup --redact\n";
    out << "git config " << driver << ".command " << ShellQuoted(program + " --git-diff" + redact) << "\n"
        << "git config " << driver << ".textconv " << ShellQuoted(program + " --textconv" + redact) << "\n"
        << "git config " << driver << ".cachetextconv true\n";
    return out ? exitstatus::Success : exitstatus::OutputFailed;
}

}  // namespace telvaran
