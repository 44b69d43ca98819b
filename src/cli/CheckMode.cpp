// --check: every fault of a HEX dump, or the verdict on a cache.
#include "cli/Modes.h"

#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>

#include "cli/Options.h"
#include "cli/DumpLoading.h"
#include "image/ConfigImage.h"
#include "image/DumpFiles.h"
#include "image/HexCheck.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"
#include "image/StandardInput.h"
#include "platform/HostError.h"
#include "tables/Decoders.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

// Checks a dump or a cache and tells the result as an exit status plus one verdict line on out.
// CheckDump finds the input, on standard input or by file name, and hands its path to CheckCache
// or CheckHex according to the kind of file. Both build their verdict piece by piece on a single
// line, so every return after the first piece has to end that line itself. Read failures go to err
// through SayLoadFailure instead, and faults in the content give exitstatus::Differs.
const char* Plural(long count, const char* one, const char* many) { return count == 1 ? one : many; }

// Any count other than ExpandedRows is called standard, so callers ask only once the check has
// settled on an image size.
const char* ImageKind(int rows) { return rows == ConfigImage::ExpandedRows ? "an expanded" : "a standard"; }

// A file that opened but failed while it was read: only the program's code was kept.
LoadResult ReadFailure(int errorCode) {
    // systemError keeps its default here; CheckDump fills it in where it has the errno.
    LoadResult failure;
    failure.status = LoadStatus::ReadError;
    failure.errorCode = errorCode;
    return failure;
}

// A cache is checked as the loader reads it: its length, then every value of its rows.
int CheckCache(const std::string& path, const std::string& shown, std::ostream& out, std::ostream& err) {
    const CacheResult check = CheckImageCache(path);
    // Comes before the first write to out, so a failed read leaves no half-written verdict there.
    if (check.errorCode != 0) return SayLoadFailure(shown, ReadFailure(check.errorCode), err);
    out << shown << ": a cache";
    if (check.tooShort) {
        out << " too short for an image (" << check.size << Plural(check.size, " byte", " bytes") << ", a standard image needs "
            << CacheFileBytes(ConfigImage::StandardRows) << "). " << CacheRebuildAdvice << "\n";
        return exitstatus::Differs;
    }
    out << " of " << ImageKind(check.rows) << " image of " << check.rows << " rows";
    if (check.damage) {
        out << ", damaged: " << CacheDamageText(*check.damage, check.size, check.rows) << ". " << CacheRebuildAdvice
            << "\n";
        return exitstatus::Differs;
    }
    // Extra bytes are only mentioned: a file 3 bytes longer than its rows need gets "the 3 bytes
    // past its rows are not read" and still returns Success.
    if (const long past = check.size - CacheFileBytes(check.rows); past > 0)
        out << " (the " << past << Plural(past, " byte", " bytes") << " past its rows are not read)";
    out << "\n";
    return exitstatus::Success;
}

int CheckHex(const std::string& path, const std::string& shown, std::ostream& out, std::ostream& err, long& faults,
             bool withholdChecksums) {
    // Each fault is written as it is found; a failed output ends the check.
    const DumpCheck check = CheckHexDump(path, [&](const DumpFault& fault) {
        // Counted before it is written, straight into the caller's tally, so a fault whose output
        // fails is included and one tally can add up several dumps.
        ++faults;
        WriteFaultPlace(shown, fault, out, withholdChecksums);
        out << "\n";
        return static_cast<bool>(out);
    });
    if (check.stopped) return exitstatus::OutputFailed;  // the stream's owner says why
    if (!check.readable) return SayLoadFailure(shown, ReadFailure(check.errorCode), err);
    out << shown << ": " << check.totalLines << Plural(check.totalLines, " line, ", " lines, ") << check.records
        << Plural(check.records, " record", " records");
    // Leaves before the error counts; the faults themselves already stand above this line.
    if (check.records == 0) {
        out << ": no data records, the dump would not load\n";
        return exitstatus::Differs;
    }
    // Only counts above zero are named: 40 lines, 38 records, 1 checksum error and 2 sequence
    // errors give "40 lines, 38 records, 1 checksum error, 2 out of sequence".
    if (check.checksumErrors > 0)
        out << ", " << check.checksumErrors << Plural(check.checksumErrors, " checksum error", " checksum errors");
    if (check.digitErrors > 0) out << ", " << check.digitErrors << " with bad digits";
    if (check.sequenceErrors > 0) out << ", " << check.sequenceErrors << " out of sequence";
    if (check.earlyEndRecords > 0)
        out << ", " << check.earlyEndRecords << Plural(check.earlyEndRecords, " end record", " end records")
            << " in the middle";
    if (!check.Loads()) {
        out << ": the dump would not load\n";
        return exitstatus::Differs;
    }
    out << ": " << ImageKind(check.ImageRows()) << " image of " << check.ImageRows() << " rows";
    // With MaxRows + 5 records this names 5 as not stored; the note does not set the status, which
    // comes from Passes().
    if (check.records > ConfigImage::MaxRows)
        out << " (the " << check.records - ConfigImage::MaxRows << " records past row " << ConfigImage::MaxRows
            << " are not stored)";
    // It loads, but not as the memory the controller sent.
    if (!check.Passes()) out << ", with the faults above";
    out << "\n";
    // A dump can load and still return Differs.
    return check.Passes() ? exitstatus::Success : exitstatus::Differs;
}

}  // namespace

std::string ShownDumpName(const std::string& typed) {
    // Builds the name as CheckDump does for its lines on out; the two must stay in step for a
    // caller to match them.
    return IsStandardInput(typed) ? std::string(StandardInputName) : WithoutControlCharacters(ResolveFileName(typed));
}

int CheckDump(const std::string& typed, std::ostream& out, std::ostream& err, CheckTally* tally, bool withholdChecksums) {
    CheckTally ignored;
    // Without a tally the counts go to a local one and are dropped, so the code below needs no
    // null check.
    CheckTally& counted = tally ? *tally : ignored;
    if (IsStandardInput(typed)) {
        const std::string shown(StandardInputName);
        // Has to live until the check returns, since the check works on the path it gives out.
        StandardInputDump input;
        if (const int error = input.Read(STDIN_FILENO); error != 0) {
            LoadResult failure = ReadFailure(HostErrorCode(error));
            failure.systemError = error;
            return SayLoadFailure(shown, failure, err);
        }
        // Set before the check runs, so it stays true even if the check then fails to read the
        // content.
        counted.read = true;
        if (input.Kind() == FileKind::Cache) return CheckCache(input.Path(), shown, out, err);
        return CheckHex(input.Path(), shown, out, err, counted.faults, withholdChecksums);
    }
    // Found and refused as every mode finds and refuses a dump.
    const std::string name = ResolveFileName(typed);
    // Asked before KindOfFile, so a refused file is reported on err and leaves counted.read
    // untouched.
    if (const std::optional<LoadResult> failure = AccessFailure(name)) return SayLoadFailure(name, *failure, err);
    counted.read = true;
    const std::string shown = WithoutControlCharacters(name);
    if (KindOfFile(name) == FileKind::Cache) return CheckCache(name, shown, out, err);
    return CheckHex(name, shown, out, err, counted.faults, withholdChecksums);
}

}  // namespace telvaran
