#include "cli/HeadlessRun.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <ostream>
#include <iterator>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/SourceDate.h"
#include "image/DumpFiles.h"
#include "image/HexCheck.h"
#include "image/HexLines.h"
#include "image/ImageCache.h"
#include "image/StandardInput.h"
#include "output/ReportWriter.h"
#include "platform/HostError.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// The lines of the text, each without its line break; a last line without one counts.
std::vector<std::string> SplitPlainText(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

}  // namespace

FixedClock RunClock() {
    std::time_t now = std::time(nullptr);
    bool utc = false;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        now = ParseSourceDateEpoch(epoch).value_or(now);
        utc = true;
    }
    std::tm parts{};
    if (utc) gmtime_r(&now, &parts); else localtime_r(&now, &parts);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m-%d-%Y", &parts);
    std::strftime(time, sizeof time, "%H:%M:%S", &parts);
    return FixedClock(date, time);
}

namespace {

// "-": standard input, read whole and loaded as its content says.
LoadResult LoadFromStandardInput(ConfigImage& image, const StopFn& stopRequested) {
    StandardInputDump input;
    if (const int error = input.Read(STDIN_FILENO, stopRequested); error != 0) {
        LoadResult failure;
        failure.status = error == EINTR ? LoadStatus::Interrupted : LoadStatus::ReadError;
        failure.systemError = error;
        return failure;
    }
    return LoadStandardInput(input, image, {}, stopRequested);
}

}  // namespace

int LoadDump(const std::string& typed, ConfigImage& image, std::ostream& err, const StopFn& stopRequested,
             bool* incomplete) {
    const bool standardInput = IsStandardInput(typed);
    const std::string name = standardInput ? std::string(StandardInputName) : ResolveFileName(typed);
    const LoadResult result =
        standardInput ? LoadFromStandardInput(image, stopRequested) : LoadDumpFile(name, image, {}, stopRequested);
    if (result.status != LoadStatus::Loaded) return SayLoadFailure(name, result, err);
    if (incomplete) *incomplete = result.Incomplete();
    // A cut-off or disordered download still loads; the reports show its missing memory
    // as zeros, and the settings after a break in the order in the wrong places.
    const std::string shown = WithoutControlCharacters(name);
    if (result.Incomplete()) err << "telvaran: " << shown << ": " << IncompleteText(result) << ": the download looks incomplete\n";
    if (result.OutOfOrder()) {
        const OrderBreak& order = result.orderBreak;
        err << "telvaran: ";
        WriteFaultPlace(shown, {order.line, 0, SequenceFaultText(order.address, order.expected)}, err);
        err << "; the settings after it are most likely shifted\n";
    }
    return exitstatus::Success;
}

void WriteFaultPlace(const std::string& shownName, const DumpFault& fault, std::ostream& out) {
    out << shownName;
    if (fault.lineNumber > 0) out << ", line " << fault.lineNumber;
    if (fault.column > 0) out << ", column " << fault.column;
    out << ": " << fault.text;
}

int SayOutputFailure(const std::string& name, int systemError, int errorCode, std::ostream& err) {
    err << "telvaran: " << WithoutControlCharacters(name) << ": " << HostErrorText(systemError != 0 ? systemError : HostErrnoFor(errorCode)) << "\n";
    return exitstatus::OutputFailed;
}

int SayLoadFailure(const std::string& name, const LoadResult& result, std::ostream& err) {
    const std::string shown = WithoutControlCharacters(name);
    const std::string what = "telvaran: " + shown;
    switch (result.status) {
        case LoadStatus::Loaded: return exitstatus::Success;
        case LoadStatus::ChecksumError: {
            // In the words --check has for the record.
            DumpFault fault{result.failingLine, 0, {}};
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
    if (opening.path.empty()) err << "telvaran: speech.dat: not found\n";
    else if (!opening.status.refusal.empty()) err << what << ": not a vocabulary: " << opening.status.refusal << "\n";
    else err << what << ": " << HostErrorText(opening.status.systemError) << "\n";
    return exitstatus::Unreadable;
}

std::vector<TitledLines> LinesByTitle(const std::string& plainText, const std::vector<TitleStart>& starts) {
    std::vector<std::string> lines = SplitPlainText(plainText);
    if (starts.empty()) return lines.empty() ? std::vector<TitledLines>{} : std::vector<TitledLines>{{"", lines}};
    std::vector<TitledLines> sections;
    for (size_t index = 0; index < starts.size(); ++index) {
        auto lineAt = [&](size_t start) { return std::min(lines.size(), static_cast<size_t>(starts[start].line)); };
        const size_t first = index == 0 ? 0 : lineAt(index);
        const size_t end = index + 1 < starts.size() ? std::max(first, lineAt(index + 1)) : lines.size();
        sections.push_back({starts[index].title, {std::make_move_iterator(lines.begin() + first),
                                                  std::make_move_iterator(lines.begin() + end)}});
    }
    return sections;
}

std::vector<TitledLines> PlainReportSections(ReportContext& report, ReportRoutine routine) {
    StringChannel channel(ChannelKind::File);
    report.writer.StartOutput(channel, report.image.InputFileName(), PageForm::Plain);
    routine(report);
    report.writer.EndOutput();
    return LinesByTitle(channel.text(), report.writer.TitleStarts());
}

ReadableListing Readable(const std::vector<TitledLines>& sections) { return Readable(std::vector<TitledLines>(sections)); }

// The lines are moved into the listing and their trailing blanks cut there.
ReadableListing Readable(std::vector<TitledLines>&& sections) {
    const bool marked = sections.size() > 1;
    ReadableListing listing;
    size_t lines = 0;
    for (const TitledLines& section : sections) lines += section.lines.size() + 1;
    listing.lines.reserve(lines);
    for (TitledLines& section : sections) {
        if (marked) listing.lines.push_back("=== " + section.title);
        const size_t first = listing.lines.size();
        for (std::string& line : section.lines) {
            line.erase(line.find_last_not_of(' ') + 1);
            listing.lines.push_back(std::move(line));
        }
        listing.titles.push_back({std::move(section.title), first});
    }
    return listing;
}

void WriteReadablePlainText(std::string_view plainText, const std::vector<TitleStart>& starts, Channel& channel) {
    // Written in pieces of about this size, so that the text is not held a second time.
    constexpr size_t PieceSize = 16 * 1024;
    std::string piece;
    piece.reserve(PieceSize + 256);
    auto flush = [&] {
        if (!piece.empty()) channel.write(piece);
        piece.clear();
    };
    size_t at = 0;  // where the next line begins
    size_t line = 0;  // its number
    // The lines from here up to line `end` (past the last one when it is larger), their
    // trailing blanks cut.
    auto copyLinesTo = [&](size_t end) {
        for (; line < end && at < plainText.size(); ++line) {
            const char* begin = plainText.data() + at;
            const auto* lineBreak = static_cast<const char*>(std::memchr(begin, '\n', plainText.size() - at));
            const size_t length = lineBreak ? static_cast<size_t>(lineBreak - begin) : plainText.size() - at;
            at += length + (lineBreak ? 1 : 0);
            size_t kept = length;
            while (kept > 0 && begin[kept - 1] == ' ') --kept;
            piece.append(begin, kept).push_back('\n');
            if (piece.size() >= PieceSize) flush();
        }
    };
    constexpr size_t AllLines = static_cast<size_t>(-1);
    const bool marked = starts.size() > 1;
    for (size_t index = 0; index < starts.size(); ++index) {
        if (marked) piece.append("=== ").append(starts[index].title).push_back('\n');
        // Lines before the first start join the first title; the last title takes the rest.
        copyLinesTo(index + 1 < starts.size() ? static_cast<size_t>(starts[index + 1].line) : AllLines);
    }
    if (starts.empty()) copyLinesTo(AllLines);
    flush();
}

}  // namespace telvaran
