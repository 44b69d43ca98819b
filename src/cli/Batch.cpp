#include "cli/Batch.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <ostream>
#include <utility>

#include "cli/CommandLine.h"
#include "cli/HeadlessRun.h"
#include "cli/LineDiff.h"
#include "cli/ManyDumps.h"
#include "cli/SettingsRun.h"
#include "image/HexCheck.h"
#include "image/ImageCache.h"
#include "image/DumpFiles.h"
#include "image/StandardInput.h"
#include "output/ReportWriter.h"
#include "platform/HostError.h"
#include "platform/TerminationSignal.h"
#include "reports/Reports.h"
#include "reports/SettingsChanges.h"
#include "tables/Decoders.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

// Report pages on standard output; a failed stream counts as a failed output.
class StreamChannel : public Channel {
public:
    explicit StreamChannel(std::ostream& out) : out_(out) {}
    ChannelKind kind() const override { return ChannelKind::File; }
    void write(std::string_view text) override {
        if (errorCode_ != 0) return;
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out_) fail(errorcode::DeviceIoError);
    }
    void close() override {
        out_.flush();
        if (!out_) fail(errorcode::DeviceIoError);
    }

private:
    std::ostream& out_;
};

// The reports' channel while the run awaits a termination signal: once one is pending
// it takes no more text and stops the writer, so the report under way ends at once and
// the run ends before the next.
class SignalStoppedChannel : public Channel {
public:
    SignalStoppedChannel(Channel& channel, ReportWriter& writer, const SignalPoll& pendingSignal)
        : channel_(channel), writer_(writer), pendingSignal_(pendingSignal) {}
    ChannelKind kind() const override { return channel_.kind(); }
    void write(std::string_view text) override {
        if (pendingSignal_() != 0) {
            writer_.Stop();
            return;
        }
        channel_.write(text);
        fail(channel_.errorCode());
    }

private:
    Channel& channel_;
    ReportWriter& writer_;
    const SignalPoll& pendingSignal_;
};

// The plain text of the whole run, held to the end. Room for a print-all run of an
// expanded image is taken at once: a text grown by doubling is copied again and again
// into fresh pages.
class HeldTextChannel : public Channel {
public:
    static constexpr size_t Room = 256 * 1024;
    explicit HeldTextChannel(size_t room) { text_.reserve(room); }
    ChannelKind kind() const override { return ChannelKind::File; }
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Says on err that the named output could not be written, in the system's words, and
// returns exitstatus::OutputFailed. A failure without an errno is told by its code's.
int SayOutputFailure(const std::string& name, int systemError, int errorCode, std::ostream& err) {
    err << "telvaran: " << WithoutControlCharacters(name) << ": " << HostErrorText(systemError != 0 ? systemError : HostErrnoFor(errorCode)) << "\n";
    return exitstatus::OutputFailed;
}

// The selected reports as pages or plain lines to the channel.
void WritePages(const CommandLine& command, HeadlessRun& run, Channel& channel, const SignalPoll& pendingSignal) {
    // One destination for the whole run, as a print-all run: page numbers run on. Plain
    // lines are held to the end, which alone shows whether a second title follows.
    HeldTextChannel plainLines(command.plain ? HeldTextChannel::Room : 0);
    SignalStoppedChannel reportChannel(command.plain ? plainLines : channel, run.writer, pendingSignal);
    run.writer.StartOutput(reportChannel, run.image.InputFileName(), command.plain ? PageForm::Plain : PageForm::Pages);
    run.writer.SetRedaction(command.redact);
    ReportContext report = run.Context();
    for (const ReportEntry* entry : SelectedReports(command.letters)) {
        if (reportChannel.errorCode() != 0 || pendingSignal() != 0) break;
        entry->run(report);
    }
    if (command.plain && pendingSignal() == 0)
        WriteReadablePlainText(plainLines.text(), run.writer.TitleStarts(), channel);
    run.writer.EndOutput();
}

}  // namespace

namespace {

// The output must not replace what the reports are made from, nor what a later run
// would take for it. Returns the refusal's words, or nothing.
std::string OutputRefusal(const std::string& output, const std::vector<std::string>& dumps,
                          const std::string& executablePath) {
    std::vector<std::pair<std::string, const char*>> kept = {
        {FindSpeechFile(executablePath), "is the vocabulary speech.dat"},
    };
    for (std::string& place : SpeechFilePlaces(executablePath))
        kept.emplace_back(std::move(place), "would be taken for the vocabulary speech.dat");
    for (const std::string& typed : dumps) {
        if (IsStandardInput(typed)) continue;
        const std::string dump = ResolveFileName(typed);
        kept.emplace_back(dump, "is the dump itself");
        kept.emplace_back(CacheNameFor(dump), "is the dump's cache");
    }
    for (const auto& [file, what] : kept)
        if (NamesSameFile(output, file)) return what;
    return "";
}

}  // namespace

int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err, const SignalPoll& pollSignal) {
    // A signal once seen stands: every write and check after it stops without asking again.
    int signalSeen = 0;
    const SignalPoll pendingSignal = [&] { return signalSeen != 0 ? signalSeen : (signalSeen = pollSignal()); };
    // "-" is standard output, as for most programs.
    const bool toFile = !command.output.empty() && command.output != "-";
    if (toFile) {
        if (const std::string refusal = OutputRefusal(command.output, command.files, command.executablePath);
            !refusal.empty()) {
            err << "telvaran: " << WithoutControlCharacters(command.output) << ": " << refusal
                << "; choose another output file\n";
            return exitstatus::Usage;
        }
    }
    SpeechVocabulary speech;
    if (int status = OpenVocabulary(speech, command.executablePath, err); status != exitstatus::Success) return status;

    // Opened at the first dump that loads: a run whose dumps all fail replaces no file.
    std::unique_ptr<Channel> channel;
    const StopFn stop = [&pendingSignal] { return pendingSignal() != 0; };
    SeveralDumps dumps;
    dumps.several = command.files.size() > 1;
    int worst = exitstatus::Success;
    bool found = false;  // --find: some dump had a match
    for (const std::string& typed : command.files) {
        HeadlessRun run;
        bool incomplete = false;
        const int loaded = LoadDump(typed, run.image, err, stop, &incomplete);
        if (const int signal = pendingSignal(); signal != 0) {
            if (channel) channel->abandon();
            return 128 + signal;
        }
        if (loaded != exitstatus::Success) {
            worst = std::max(worst, loaded);
            continue;
        }
        run.speech = speech;
        run.questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
        if (!channel) channel = toFile ? OpenReportFile(command.output) : std::make_unique<StreamChannel>(out);
        if (WritesSettings(command)) {
            const int status = WriteSettings(command, run, incomplete, *channel, pendingSignal, dumps);
            if (status == exitstatus::Success) found = true;
        } else {
            if (dumps.several) channel->write(DumpHeadingLines(run.image.InputFileName(), dumps.written));
            WritePages(command, run, *channel, pendingSignal);
            dumps.written = true;
        }
        if (channel->errorCode() != 0 || pendingSignal() != 0) break;
    }
    // --find answers as grep does: found in any dump, or nothing.
    if (!command.find.empty() && !found) worst = std::max(worst, static_cast<int>(exitstatus::Differs));
    if (!channel) return worst;
    // A run cut short by a signal keeps the old report file; standard output keeps what
    // it was given.
    if (const int signal = pendingSignal(); signal != 0) {
        channel->abandon();
        return 128 + signal;
    }
    channel->close();
    if (const int code = channel->errorCode(); code != 0) {
        if (!toFile) return exitstatus::OutputFailed;  // the stream's owner says why
        return SayOutputFailure(command.output, channel->systemError(), code, err);
    }
    return worst;
}

int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err) {
    const TerminationSignalScope signals;
    return RunReports(command, out, err, PendingTerminationSignal);
}

namespace {

// The conversion; stop is pendingSignal() != 0, asked before every line of the dump.
int Convert(const std::string& name, std::ostream& err, const SignalPoll& pendingSignal, const StopFn& stop,
            const std::string& executablePath) {
    // A signal stops the reading or the cache write at once; the old cache stays as it was.
    // Without ".", the dump is meant, not the cache a first conversion left beside it.
    ConfigImage image;
    const int status = LoadDump(ResolveHexDumpName(name), image, err, stop);
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    if (status != exitstatus::Success) return status;
    const std::string& loaded = image.InputFileName();
    const std::string cache = CacheFileFor(loaded);
    if (cache == loaded) {
        err << "telvaran: " << WithoutControlCharacters(loaded) << ": is already a cache\n";
        return exitstatus::Usage;
    }
    int systemError = 0;
    // The download the cache holds now stays beside it; without that copy it is not replaced.
    std::optional<ConfigImage> previous;
    if (const int code = KeepPreviousCache(cache, image, previous, &systemError); code != 0)
        return SayOutputFailure(PreviousCacheName(cache), systemError, code, err);
    const int code = WriteImageCache(cache, image, {}, stop, &systemError);
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    if (code != 0) return SayOutputFailure(cache, systemError, code, err);
    if (previous) {
        // Message texts come from the vocabulary; without one the stored bytes still tell.
        SpeechVocabulary speech;
        OpenSpeechFile(speech, executablePath);
        err << "telvaran: "
            << WithoutControlCharacters(ChangedSinceText(ChangedSettingCount(*previous, image, speech),
                                                         PreviousCacheName(cache), loaded))
            << "\n";
    }
    return exitstatus::Success;
}

}  // namespace

int ConvertDump(const std::string& name, std::ostream& err, const SignalPoll& pendingSignal,
                const std::string& executablePath) {
    return Convert(name, err, pendingSignal, [&pendingSignal] { return pendingSignal() != 0; }, executablePath);
}

int ConvertDump(const std::string& name, std::ostream& err, const std::string& executablePath) {
    const TerminationSignalScope signals;
    // The flag itself, without a poll between: the stop is asked for every line.
    return Convert(name, err, PendingTerminationSignal, [] { return PendingTerminationSignal() != 0; }, executablePath);
}

namespace {

const char* Plural(long count, const char* one, const char* many) { return count == 1 ? one : many; }

const char* ImageKind(int rows) { return rows == ConfigImage::ExpandedRows ? "an expanded" : "a standard"; }

// A file that opened but failed while it was read: only the program's code was kept.
LoadResult ReadFailure(int errorCode) {
    LoadResult failure;
    failure.status = LoadStatus::ReadError;
    failure.errorCode = errorCode;
    return failure;
}

// A cache is checked as the loader reads it: its length, then every value of its rows.
int CheckCache(const std::string& path, const std::string& shown, std::ostream& out, std::ostream& err) {
    const CacheResult check = CheckImageCache(path);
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
    if (const long past = check.size - CacheFileBytes(check.rows); past > 0)
        out << " (the " << past << Plural(past, " byte", " bytes") << " past its rows are not read)";
    out << "\n";
    return exitstatus::Success;
}

int CheckHex(const std::string& path, const std::string& shown, std::ostream& out, std::ostream& err, long& faults) {
    // Each fault is written as it is found; a failed output ends the check.
    const DumpCheck check = CheckHexDump(path, [&](const DumpFault& fault) {
        ++faults;
        WriteFaultPlace(shown, fault, out);
        out << "\n";
        return static_cast<bool>(out);
    });
    if (check.stopped) return exitstatus::OutputFailed;  // the stream's owner says why
    if (!check.readable) return SayLoadFailure(shown, ReadFailure(check.errorCode), err);
    out << shown << ": " << check.totalLines << Plural(check.totalLines, " line, ", " lines, ") << check.records
        << Plural(check.records, " record", " records");
    if (check.records == 0) {
        out << ": no data records, the dump would not load\n";
        return exitstatus::Differs;
    }
    if (check.checksumErrors > 0)
        out << ", " << check.checksumErrors << Plural(check.checksumErrors, " checksum error", " checksum errors");
    if (check.digitErrors > 0) out << ", " << check.digitErrors << " with bad digits";
    if (check.sequenceErrors > 0) out << ", " << check.sequenceErrors << " out of sequence";
    if (!check.Loads()) {
        out << ": the dump would not load\n";
        return exitstatus::Differs;
    }
    out << ": " << ImageKind(check.ImageRows()) << " image of " << check.ImageRows() << " rows";
    if (check.records > ConfigImage::MaxRows)
        out << " (the " << check.records - ConfigImage::MaxRows << " records past row " << ConfigImage::MaxRows
            << " are not stored)";
    // It loads, but not as the memory the controller sent.
    if (!check.Passes()) out << ", with the faults above";
    out << "\n";
    return check.Passes() ? exitstatus::Success : exitstatus::Differs;
}

}  // namespace

std::string ShownDumpName(const std::string& typed) {
    return IsStandardInput(typed) ? std::string(StandardInputName) : WithoutControlCharacters(ResolveFileName(typed));
}

int CheckDump(const std::string& typed, std::ostream& out, std::ostream& err, CheckTally* tally) {
    CheckTally ignored;
    CheckTally& counted = tally ? *tally : ignored;
    if (IsStandardInput(typed)) {
        const std::string shown(StandardInputName);
        StandardInputDump input;
        if (const int error = input.Read(STDIN_FILENO); error != 0) {
            LoadResult failure = ReadFailure(HostErrorCode(error));
            failure.systemError = error;
            return SayLoadFailure(shown, failure, err);
        }
        counted.read = true;
        if (input.Kind() == FileKind::Cache) return CheckCache(input.Path(), shown, out, err);
        return CheckHex(input.Path(), shown, out, err, counted.faults);
    }
    // Found and refused as every mode finds and refuses a dump.
    const std::string name = ResolveFileName(typed);
    if (const std::optional<LoadResult> failure = AccessFailure(name)) return SayLoadFailure(name, *failure, err);
    counted.read = true;
    const std::string shown = WithoutControlCharacters(name);
    if (KindOfFile(name) == FileKind::Cache) return CheckCache(name, shown, out, err);
    return CheckHex(name, shown, out, err, counted.faults);
}

namespace {

struct Listing {
    std::string title;
    ReadableListing readable;  // as --report LETTER --plain writes it
};

// Every report of the dump in plain form, its questions answered by the options; on
// expanded images the remote base report appears once per remote base type, or once
// for the type asked for.
std::vector<Listing> Listings(HeadlessRun& run, bool redact) {
    run.writer.SetRedaction(redact);
    std::vector<Listing> listings;
    ReportContext report = run.Context();
    const int askedType = run.questions.answers.remoteBaseType;
    for (const ReportEntry& entry : ReportCatalog) {
        if (entry.run == RemoteBaseReport && run.image.Expanded()) {
            for (int type : {1, 2}) {
                if (askedType != 0 && type != askedType) continue;
                run.questions.answers.remoteBaseType = type;
                listings.push_back({std::string(entry.name) + " (type " + std::to_string(type) + ")",
                                    Readable(PlainReportSections(report, entry.run))});
            }
            run.questions.answers.remoteBaseType = askedType;
            continue;
        }
        listings.push_back({entry.name, Readable(PlainReportSections(report, entry.run))});
    }
    run.writer.SetRedaction(false);
    return listings;
}

// The lines a redacted comparison compares: each line as shown, and where it withholds
// something, what it withholds after a separator no report line holds, so that a changed
// secret still makes a change. Only the shown part is ever written.
constexpr char WithheldSeparator = '\x1F';

ReadableListing ComparedLines(const ReadableListing& shown, const ReadableListing& whole) {
    ReadableListing compared = shown;
    // Redaction keeps every line; should the counts ever differ, the shown lines alone.
    if (whole.lines.size() != shown.lines.size()) return compared;
    for (size_t line = 0; line < shown.lines.size(); ++line)
        if (shown.lines[line] != whole.lines[line])
            compared.lines[line] += WithheldSeparator + whole.lines[line];
    return compared;
}

// A hunk of compared lines as the reader gets it: the withheld part cut off, and an added
// line that shows the same as a removed one of its hunk said to differ in what it withholds.
void WriteRedactedHunks(const std::vector<std::string>& hunks, std::ostream& out) {
    auto shownPart = [](const std::string& line) { return line.substr(0, line.find(WithheldSeparator)); };
    size_t hunkStart = 0;
    for (size_t at = 0; at < hunks.size(); ++at) {
        const std::string& line = hunks[at];
        if (line.starts_with("@@")) hunkStart = at;
        const std::string shown = shownPart(line);
        bool secretChanged = false;
        if (line.starts_with('+') && line.find(WithheldSeparator) != std::string::npos) {
            for (size_t other = hunkStart; other < hunks.size() && (other == hunkStart || !hunks[other].starts_with("@@")); ++other)
                if (hunks[other].starts_with('-') && shownPart(hunks[other]).substr(1) == shown.substr(1)) secretChanged = true;
        }
        out << shown << (secretChanged ? "   [a withheld value changed]" : "") << "\n";
    }
}

// A hunk's heading: the title its first change stands under, and the heading line above
// the change within that title's lines when there is one that says more.
std::string HeadingOf(const ReadableListing& listing, size_t index) {
    if (listing.titles.empty()) return "";
    const ReadableListing::Span* span = &listing.titles.front();
    for (const ReadableListing::Span& candidate : listing.titles)
        if (candidate.first <= index) span = &candidate;
    std::string text = span->title;
    if (index < listing.lines.size() && index >= span->first) {
        const std::string heading = HeadingAbove(listing.lines, span->first, index, listing.lines[index]);
        if (!heading.empty() && heading != text) text += ": " + heading;
    }
    return text;
}

}  // namespace

int DiffDumps(const CommandLine& command, std::ostream& out, std::ostream& err) {
    HeadlessRun oldRun, newRun;
    for (auto [run, name] : {std::pair{&oldRun, &command.files[0]}, std::pair{&newRun, &command.files[1]}}) {
        if (int status = LoadDump(*name, run->image, err); status != exitstatus::Success) return status;
        if (int status = OpenVocabulary(run->speech, command.executablePath, err); status != exitstatus::Success)
            return status;
        run->questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
    }
    std::vector<Listing> oldListings = Listings(oldRun, command.redact), newListings = Listings(newRun, command.redact);
    // Redacted, the listings are compared with what they withhold, and shown without it.
    std::vector<Listing> oldShown, newShown;
    if (command.redact) {
        for (auto [listings, shown, run] : {std::tuple{&oldListings, &oldShown, &oldRun}, std::tuple{&newListings, &newShown, &newRun}}) {
            const std::vector<Listing> whole = Listings(*run, false);
            *shown = *listings;
            for (size_t at = 0; at < listings->size() && at < whole.size(); ++at)
                (*listings)[at].readable = ComparedLines((*shown)[at].readable, whole[at].readable);
        }
    }
    // Pair the listings by title: an expanded and a standard dump list the remote base
    // differently, and a listing only one side has is compared with nothing.
    static const ReadableListing none;
    auto listingTitled = [](const std::vector<Listing>& listings, const std::string& title) -> const ReadableListing& {
        for (const Listing& listing : listings)
            if (listing.title == title) return listing.readable;
        return none;
    };
    std::vector<std::string> titles;
    for (const auto* listings : {&oldListings, &newListings})
        for (const Listing& listing : *listings)
            if (std::find(titles.begin(), titles.end(), listing.title) == titles.end()) titles.push_back(listing.title);
    DiffCount count;
    int reportsDiffering = 0;
    for (const std::string& title : titles) {
        const ReadableListing& oldListing = listingTitled(oldListings, title);
        const ReadableListing& newListing = listingTitled(newListings, title);
        // Headings come from the lines as shown.
        const ReadableListing& oldHeadings = command.redact ? listingTitled(oldShown, title) : oldListing;
        const ReadableListing& newHeadings = command.redact ? listingTitled(newShown, title) : newListing;
        const std::vector<std::string> hunks =
            UnifiedDiff(oldListing.lines, newListing.lines, 1, count, [&](const HunkStart& change) {
                return HeadingOf(change.inOld ? oldHeadings : newHeadings, change.index);
            });
        if (hunks.empty()) continue;
        ++reportsDiffering;
        out << "=== " << title << "\n";
        if (command.redact) WriteRedactedHunks(hunks, out);
        else for (const std::string& line : hunks) out << line << "\n";
    }
    if (reportsDiffering == 0) return exitstatus::Success;
    out << count.removed + count.added << " changed lines (" << count.removed << " removed, " << count.added
        << " added) in " << reportsDiffering << (reportsDiffering == 1 ? " report" : " reports") << "\n";
    return exitstatus::Differs;
}

}  // namespace telvaran
