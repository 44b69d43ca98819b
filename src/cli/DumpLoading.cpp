/*
 * Turns the outcome of loading a dump or opening the vocabulary into lines on err and an exit
 * status. LoadDump reads standard input or a resolved file name and hands a LoadResult other than
 * Loaded to SayLoadFailure, so the wording of a failure lives in one place. WriteFaultPlace
 * formats a name, place and text for both of them and ends no line, leaving its callers to
 * continue the sentence. Separately, OutputRefusal gathers the files an output must not overwrite
 * and asks its caller's test about them; StandardOutputRefusal supplies that test for descriptor
 * 1.
 */
#include "cli/DumpLoading.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "cli/Options.h"
#include "image/DumpFiles.h"
#include "image/HexCheck.h"
#include "image/HexLines.h"
#include "image/ImageCache.h"
#include "image/StandardInput.h"
#include "platform/Channel.h"
#include "platform/HostError.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// "-": standard input, read whole and loaded as its content says.
LoadResult LoadFromStandardInput(LoadedDump& dump, const StopFn& stopRequested) {
    StandardInputDump input;
    // EINTR marks a read that was stopped: as Interrupted it ends without a message, while another
    // errno becomes ReadError and is told in the system's words.
    if (const int error = input.Read(STDIN_FILENO, stopRequested); error != 0) {
        LoadResult failure;
        failure.status = error == EINTR ? LoadStatus::Interrupted : LoadStatus::ReadError;
        failure.systemError = error;
        return failure;
    }
    return LoadStandardInput(input, dump, {}, stopRequested);
}

}  // namespace

int LoadDump(const std::string& typed, LoadedDump& dump, std::ostream& err, const StopFn& stopRequested) {
    const bool standardInput = IsStandardInput(typed);
    // Standard input gets a fixed name to stand in messages; "-" must not go through
    // ResolveFileName, which is for names of files.
    const std::string name = standardInput ? std::string(StandardInputName) : ResolveFileName(typed);
    const LoadResult result =
        standardInput ? LoadFromStandardInput(dump, stopRequested) : LoadDumpFile(name, dump, {}, stopRequested);
    // The name goes in unfiltered, since SayLoadFailure removes control characters itself.
    if (result.status != LoadStatus::Loaded) return SayLoadFailure(name, result, err);
    // A cut-off or disordered download still loads; the reports show its missing memory
    // as zeros, and the settings after a break in the order in the wrong places.
    const std::string shown = WithoutControlCharacters(name);
    const LoadFindings& found = dump.found;
    // Both findings are warnings, tested independently: a dump can get two lines and still return
    // Success.
    if (found.Incomplete()) err << "telvaran: " << shown << ": " << IncompleteText(found) << ": the download looks incomplete\n";
    if (found.OutOfOrder()) {
        const OrderBreak& order = found.orderBreak;
        err << "telvaran: ";
        WriteFaultPlace(shown, {order.line, 0, SequenceFaultText(order.address, order.expected)}, err);
        err << "; the settings after it are most likely shifted\n";
    }
    return exitstatus::Success;
}

// A line or column of 0 means the fault has none and is left out. No newline is written, and
// shownName is printed as given, so callers filter it first. Withholding replaces only the text of
// faults marked namesChecksums; others keep theirs.
void WriteFaultPlace(const std::string& shownName, const DumpFault& fault, std::ostream& out, bool withholdChecksums) {
    out << shownName;
    if (fault.lineNumber > 0) out << ", line " << fault.lineNumber;
    if (fault.column > 0) out << ", column " << fault.column;
    // Written as it stands: a check of millions of faults makes no copy of each.
    if (withholdChecksums && fault.namesChecksums) out << ": checksum error (its checksums withheld)";
    else out << ": " << fault.text;
}

int SayOutputFailure(const std::string& name, int systemError, int errorCode, std::ostream& err) {
    // A system errno wins; errorCode is translated only when systemError is 0.
    err << "telvaran: " << WithoutControlCharacters(name) << ": " << HostErrorText(systemError != 0 ? systemError : HostErrnoFor(errorCode)) << "\n";
    return exitstatus::OutputFailed;
}

int SayLoadFailure(const std::string& name, const LoadResult& result, std::ostream& err) {
    const std::string shown = WithoutControlCharacters(name);
    const std::string what = "telvaran: " + shown;
    // Cases that break share the Unreadable status at the end; Loaded, ChecksumError and
    // Interrupted return their own.
    switch (result.status) {
        case LoadStatus::Loaded: return exitstatus::Success;
        case LoadStatus::ChecksumError: {
            // In the words --check has for the record.
            DumpFault fault{result.failingLine, 0, {}};
            // The fault starts with only its line number, so it has to be described before
            // WriteFaultPlace prints it.
            DescribeRefusedRecord({result.failingRecord, result.failingRecord.size()}, fault);
            err << "telvaran: ";
            WriteFaultPlace(shown, fault, err);
            err << "\n";
            return exitstatus::Checksum;
        }
        case LoadStatus::Interrupted: return exitstatus::Unreadable;  // the caller that asked for the stop knows why
        case LoadStatus::NotAFile:
            // Missing or a folder has the system's words; a device or named pipe has none.
            if (!result.sameButCase.empty()) {
                err << what << ": the name is ambiguous (";
                for (size_t index = 0; index < result.sameButCase.size(); ++index)
                    err << (index == 0 ? "" : ", ") << WithoutControlCharacters(result.sameButCase[index]);
                err << ")\n";
            } else if (result.systemError != 0) {
                err << what << ": " << HostErrorText(result.systemError) << "\n";
            } else {
                err << what << ": not a plain file\n";
            }
            break;
        case LoadStatus::ReadError: {
            // The same order of preference as in SayOutputFailure: the errno first, the translated
            // code only when there is none.
            const int reason = result.systemError != 0 ? result.systemError : HostErrnoFor(result.errorCode);
            err << what << ": " << HostErrorText(reason) << "\n";
            break;
        }
        case LoadStatus::Empty: err << what << ": is empty\n"; break;
        case LoadStatus::NotADump: err << what << ": not a dump (the name must end in .HEX or .DAT)\n"; break;
        case LoadStatus::NoDataRecords: err << what << ": no data records\n"; break;
        case LoadStatus::TooShort: err << what << ": too short for an image cache\n"; break;
        case LoadStatus::DamagedCache:
            err << what << ": damaged: " << CacheDamageText(result.damage, result.cacheSize, result.cacheRows) << ". "
                << CacheRebuildAdvice << "\n";
            break;
    }
    return exitstatus::Unreadable;
}

int OpenVocabulary(SpeechVocabulary& speech, const std::string& executablePath, std::ostream& err) {
    const SpeechFileOpening opening = OpenSpeechFile(speech, executablePath);
    if (opening) return exitstatus::Success;
    const std::string what = "telvaran: " + WithoutControlCharacters(opening.path);
    // An empty path has no name to print, so it is tested first and the message names speech.dat
    // instead. After that a refusal means the file's content was turned down, and what remains is
    // a system error.
    if (opening.path.empty()) err << "telvaran: speech.dat: not found\n";
    else if (!opening.status.refusal.empty()) err << what << ": not a vocabulary: " << opening.status.refusal << "\n";
    else err << what << ": " << HostErrorText(opening.status.systemError) << "\n";
    return exitstatus::Unreadable;
}

std::string OutputRefusal(const std::function<bool(const std::string&)>& lands, const std::vector<std::string>& dumps,
                          const std::string& executablePath) {
    // The order decides the wording, because the first match is returned: a file that is the
    // vocabulary found now is called so, even if it is also one of the places searched.
    std::vector<std::pair<std::string, const char*>> kept = {
        {FindSpeechFile(executablePath), "is the vocabulary speech.dat"},
    };
    for (std::string& place : SpeechFilePlaces(executablePath))
        kept.emplace_back(std::move(place), "would be taken for the vocabulary speech.dat");
    for (const std::string& typed : dumps) {
        // Standard input has no name from which a dump, cache or HEX name could be derived.
        if (IsStandardInput(typed)) continue;
        // Resolved as LoadDump resolves it, so the names compared are those of the file really
        // read.
        const std::string dump = ResolveFileName(typed);
        kept.emplace_back(dump, "is the dump itself");
        kept.emplace_back(CacheNameFor(dump), "is the dump's cache");
        // A cache's download: the next conversion would read the report as the dump.
        kept.emplace_back(HexDumpNameFor(dump), "is the HEX dump the cache is made from");
    }
    for (const auto& [file, what] : kept)
        if (lands(file)) return what;
    // An empty text means that nothing kept is hit and the output may go ahead.
    return "";
}

std::string StandardOutputRefusal(const std::vector<std::string>& dumps, const std::string& executablePath) {
    return OutputRefusal([](const std::string& file) { return DescriptorIsFile(STDOUT_FILENO, file); }, dumps,
                         executablePath);
}

}  // namespace telvaran
