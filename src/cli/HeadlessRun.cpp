#include "cli/HeadlessRun.h"

#include <sys/stat.h>

#include <ctime>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/SourceDate.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"
#include "image/DumpFiles.h"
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
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) {
        err << "telvaran: " << name << ": cannot be read\n";
        return exitstatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode) || info.st_size == 0) {
        err << "telvaran: " << name << ": " << (S_ISDIR(info.st_mode) ? "is a folder" : "is empty") << "\n";
        return exitstatus::Unreadable;
    }
    const FileKind kind = KindOfFile(name);
    if (kind == FileKind::HexDump) {
        const HexResult result = ReadHexDump(name, image, {}, stopRequested);
        switch (result.status) {
            case HexStatus::Loaded: break;
            case HexStatus::ChecksumError:
                err << "telvaran: " << name << ", line " << result.failingLine << ": checksum error\n";
                return exitstatus::Checksum;
            case HexStatus::NoDataRecords:
                err << "telvaran: " << name << ": no data records\n";
                return exitstatus::Unreadable;
            case HexStatus::Interrupted:  // the caller that asked for the stop knows why
                return exitstatus::Unreadable;
            case HexStatus::ReadError:
                err << "telvaran: " << name << ": cannot be read (error " << result.errorCode << ")\n";
                return exitstatus::Unreadable;
        }
    } else if (kind == FileKind::Cache) {
        const CacheResult result = ReadImageCache(name, image);
        if (result.damage) {
            err << "telvaran: " << name << " is damaged: " << CacheDamageText(*result.damage, result.size, result.rows)
                << ". " << CacheRebuildAdvice << "\n";
            return exitstatus::Unreadable;
        }
        if (!result.ok) {
            err << "telvaran: " << name << ": "
                << (result.tooShort ? "too short for an image cache" : "cannot be read") << "\n";
            return exitstatus::Unreadable;
        }
    } else {
        err << "telvaran: " << name << ": not a dump (the name must end in .HEX or .DAT)\n";
        return exitstatus::Unreadable;
    }
    image.SetInputFileName(name);
    return exitstatus::Success;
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
