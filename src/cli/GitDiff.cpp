/*
 * Answers git's external diff call by loading both versions of a dump and writing their changed
 * settings to out. GitDiff writes the header lines, has ReadSide turn each file into a Side, and
 * passes the records to SettingChanges only when both sides could be compared. Load faults go to
 * out as part of the diff, whereas the vocabulary's own error goes to err.
 */
#include "cli/GitDiff.h"

#include <ostream>

#include "cli/Options.h"
#include "cli/DumpLoading.h"
#include "cli/HeadlessRun.h"
#include "cli/SettingsDiff.h"
#include "image/DumpFiles.h"
#include "image/HexCheck.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

constexpr const char* NoFile = "/dev/null";

// One side of the diff: its settings, or why it has none to compare.
struct Side {
    // Stays false on ReadSide's early returns for failures, which tells a side that could not be
    // read from one that has no settings.
    bool compared = false;
    std::vector<SettingRecord> records;
    bool expanded = false;
};

// A dump that does not load, said as --check says it (every fault of a HEX dump), under
// the name git shows for it rather than git's temporary file's.
void SayFaults(const std::string& file, const std::string& shown, const LoadResult& result, bool redact,
               std::ostream& out) {
    // Set once the check has written a fault; if it finds none, or the status is not one it is run
    // for, SayLoadFailure gives the reason instead.
    bool said = false;
    if (result.status == LoadStatus::ChecksumError || result.status == LoadStatus::NoDataRecords) {
        CheckHexDump(file, [&](const DumpFault& fault) {
            WriteFaultPlace(shown, fault, out, redact);
            out << "\n";
            said = true;
            return static_cast<bool>(out);
        });
    }
    if (!said) SayLoadFailure(shown, result, out);
    out << shown << ": the dump does not load; its settings are not compared\n";
}

Side ReadSide(const std::string& file, const std::string& shown, const CommandLine& command, std::ostream& out,
              std::ostream& err) {
    Side side;
    if (file == NoFile) {
        // Compared, though without records: an added or deleted dump still goes through
        // SettingChanges against an empty list.
        side.compared = true;
        return side;
    }
    HeadlessRun run;
    const LoadResult result = LoadDumpFile(file, run.dump);
    if (result.status != LoadStatus::Loaded) {
        SayFaults(file, shown, result, command.redact, out);
        return side;
    }
    const LoadFindings& found = run.dump.found;
    if (found.Incomplete()) out << shown << ": " << IncompleteText(found) << ": the download looks incomplete\n";
    if (found.OutOfOrder()) {
        WriteFaultPlace(shown, {found.orderBreak.line, 0, SequenceFaultText(found.orderBreak.address, found.orderBreak.expected)},
                        out);
        out << "; the settings after it are most likely shifted\n";
    }
    if (OpenVocabulary(run.speech, command.executablePath, err) != exitstatus::Success) {
        out << shown << ": the vocabulary speech.dat is missing; its settings are not compared\n";
        return side;
    }
    // Needs both the loaded dump and the opened vocabulary in run, hence its place after the two
    // checks.
    side.records = AllSettings(run, command.redact);
    side.expanded = run.dump.image.Expanded();
    side.compared = true;
    return side;
}

}  // namespace

int GitDiff(const CommandLine& command, std::ostream& out, std::ostream& err) {
    const std::vector<std::string>& arguments = command.files;
    // A lone path is an unmerged file, so the later indexes up to 6 would not exist.
    if (arguments.size() == 1) {
        out << "* Unmerged path " << WithoutControlCharacters(arguments[0]) << "\n";
        return exitstatus::Success;
    }
    const std::string oldPath = WithoutControlCharacters(arguments[0]);
    // A rename brings nine arguments with the new path at index 7; with seven, both header names
    // come from index 0.
    const std::string newPath = WithoutControlCharacters(arguments.size() >= 9 ? arguments[7] : arguments[0]);
    const std::string& oldMode = arguments[3];
    const std::string& newMode = arguments[6];
    out << "diff --telvaran a/" << oldPath << " b/" << newPath << "\n";
    if (arguments[1] == NoFile) out << "new file mode " << newMode << "\n";
    else if (arguments[4] == NoFile) out << "deleted file mode " << oldMode << "\n";
    else if (oldMode != newMode) out << "old mode " << oldMode << "\nnew mode " << newMode << "\n";

    // Both sides are read before either is judged, so faults in both dumps show in one diff.
    const Side oldSide = ReadSide(arguments[1], "a/" + oldPath, command, out, err);
    const Side newSide = ReadSide(arguments[4], "b/" + newPath, command, out, err);
    // Without this test a side that failed to load would look like a dump that had lost all its
    // settings.
    if (!oldSide.compared || !newSide.compared) return exitstatus::Success;
    int changed = 0;
    ChangeOptions options;
    options.redacted = command.redact;
    options.oldExpanded = oldSide.expanded;
    options.newExpanded = newSide.expanded;
    // SettingChanges also sets changed, which the next line relies on.
    out << SettingChanges(oldSide.records, newSide.records, options, changed);
    if (changed == 0) out << "no setting changed\n";
    return exitstatus::Success;
}

}  // namespace telvaran
