#include "cli/HeadlessRun.h"

#include <ctime>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/SourceDate.h"
#include "image/DumpFiles.h"
#include "image/ImageCache.h"
#include "output/ReportWriter.h"

namespace telvaran {

namespace {

// The clock of the page headers: SOURCE_DATE_EPOCH (the common convention for
// reproducible output) when it is set, else the local time.
void SetClock(MemoryConsole& console) {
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
    console.setDate(date);
    console.setTime(time);
}

}  // namespace

HeadlessRun::HeadlessRun() {
    SetClock(console);
    app.console.setAttr(app.scheme.NormalColors());
}

int LoadDump(const std::string& typed, ConfigImage& image, std::ostream& err, const StopFn& stopRequested) {
    const std::string name = ResolveFileName(typed);
    const LoadResult result = LoadDumpFile(name, image, {}, stopRequested);
    const std::string what = "telvaran: " + name;
    switch (result.status) {
        case LoadStatus::Loaded: return exitstatus::Success;
        case LoadStatus::ChecksumError:
            err << what << ", line " << result.failingLine << ": checksum error\n";
            return exitstatus::Checksum;
        case LoadStatus::Interrupted: return exitstatus::Unreadable;  // the caller that asked for the stop knows why
        case LoadStatus::NotAFile: err << what << (result.folder ? ": is a folder\n" : ": cannot be read\n"); break;
        case LoadStatus::Empty: err << what << ": is empty\n"; break;
        case LoadStatus::NotADump: err << what << ": not a dump (the name must end in .HEX or .DAT)\n"; break;
        case LoadStatus::NoDataRecords: err << what << ": no data records\n"; break;
        case LoadStatus::TooShort: err << what << ": too short for an image cache\n"; break;
        case LoadStatus::DamagedCache:
            err << what << " is damaged: " << CacheDamageText(result.damage, result.cacheSize, result.cacheRows) << ". "
                << CacheRebuildAdvice << "\n";
            break;
        case LoadStatus::ReadError: err << what << ": cannot be read (error " << result.errorCode << ")\n"; break;
    }
    return exitstatus::Unreadable;
}

int OpenVocabulary(App& app, const std::string& executablePath, std::ostream& err) {
    const std::string path = FindSpeechFile(executablePath);
    if (path.empty() || !app.speech.Open(path)) {
        err << "telvaran: speech.dat: not found\n";
        return exitstatus::Unreadable;
    }
    return exitstatus::Success;
}

void PresetAnswers(App& app, int macroSet, char toll, int remoteBaseType) {
    app.shell.PrintAllRun = true;
    app.answers.macroSet = macroSet;
    app.answers.tollList = toll != 0 ? toll : 'D';
    app.answers.remoteBaseType = remoteBaseType != 0 ? remoteBaseType : 2;
}

std::vector<std::string> PlainReportLines(App& app, void (*report)(App&)) {
    StringChannel channel(ChannelKind::File);
    ResetReportWriter(app.writer);
    app.shell.AbortRequested = false;
    app.writer.OutputChannel = &channel;
    app.writer.PageLength = 51;
    app.writer.LeftMargin = 5;
    app.writer.Plain = true;
    report(app);
    app.writer.Plain = false;
    app.writer.OutputChannel = nullptr;
    std::vector<std::string> lines;
    std::istringstream in(channel.text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace telvaran
