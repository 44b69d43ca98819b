// The whole interactive program, from its start-up, typed at by arbitrary keys in a fresh
// folder holding speech.dat and one of the sample dumps. Whatever is typed, and however
// the keys end, the program leaves through its own exit with the screen restored; the
// dump is untouched; a cache is the dump's conversion or the cache that stood there; no
// file appears but the report files the menu accepts and the printer file, nothing at all
// outside the folder; and every printed page is a whole page with its footer in order.
//
// The first input byte sets the scene:
//   bit 0     the expanded sample instead of the standard one
//   bits 1-2  the cache beside the dump: none, its own, the other sample's, a damaged one
//   bit 3     "/MONO" on the command line
//   bit 4     when the keys run out the terminal hangs up, instead of the user typing on
//   bits 5-7  trouble: 6 a printer that refuses every line (a full device), 7 an empty
//             speech.dat; any other value none
// Every further byte is a key, in the form the console hands keys over:
//   0x20-0x7E   that character             0x0D and 0x0A ENTER       0x1B ESC
//   0x08, 0x7F  Backspace                  0x01-0x07 Up, Down, Left, Right, Home, End, Delete
//   0x0E-0x10   Insert, Page Up, Page Down                  0x11-0x1A F1-F10
//   0x00 b      the extended key of scan code b             0xFF b    the character b
//   0x1C        the terminal is resized: the wait wakes without a key, as it does there
//   0x1D        ten seconds pass while the program waits (the clock starts just before
//               midnight, so the date moves on too)
//   0x1F        Ctrl-C: the wait that reads it ends the program with SIGINT
//   0x80-0xFE   the key of (byte - 0x80), typed while the program works: only a poll
//               takes it (a key nobody polls for waits for the next read, as typed-ahead
//               keys do); 0x9D lets the seconds pass at the next clock reading, and
//   0x9F n      SIGTERM arrives at the (n*n+1)-th time the program looks for a signal
//   any other control code: that character.
// When the keys run out (or the printed pages reach their budget) the user goes on with
// ESC, Backspace, 1, ENTER, x over and over, which leaves every prompt and ends at the
// menu's x; past a bound the input fails.
//
// TELVARAN_FUZZ_TRACE=1 prints each screen a key was read on, for writing seeds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"
#include "shell/App.h"
#include "shell/Program.h"
#include "support/MemoryConsole.h"

using namespace telvaran;
using telvaran::fuzz::Check;
using telvaran::fuzz::Fail;
using telvaran::fuzz::Lines;
namespace fs = std::filesystem;

namespace {

// An input must stay well under a second. Here a key costs at most about 4 ms (a scan on
// the screen) and a printed page about 2 ms (a print-all run is some 70 pages): keys
// beyond the first 300 are not typed, and once 150 pages have been printed the rest of
// the script is dropped, so the round at work ends and the closing keys follow.
constexpr size_t MaxKeys = 300;
constexpr int MaxPrintedPages = 150;
// After the script ends the closing cycle needs two turns per prompt at most; a program
// that still waits after this many keys does not find its way out.
constexpr int MaxClosingKeys = 200;
constexpr int PrintedPageLines = 60;
constexpr std::string_view DumpName = "E2PROM.HEX";
constexpr std::string_view CacheName = "E2PROM.DAT";
constexpr std::string_view KeptCacheName = "E2PROM.PREV.DAT";
constexpr std::string_view SpeechName = "speech.dat";
constexpr std::string_view PrinterName = "printer.out";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(("cannot read " + path.string()).c_str());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail(("cannot write " + path.string()).c_str());
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// The folder whose only entry is each input's own folder: "../" from there lands here.
// In memory where the host offers it.
const fs::path& BaseFolder() {
    static const fuzz::RunFolder folder("program");
    return folder.path;
}

struct Sample {
    std::string dump;
    std::string cache;  // the dump's conversion, as the program's own writer makes it
};

Sample LoadSample(const char* which) {
    const fs::path dump = fs::path(TELVARAN_BINARY_DIR) / "samples" / which / DumpName;
    ConfigImage image;
    if (ReadHexDump(dump.string(), image).status != HexStatus::Loaded) Fail("the sample dump does not load");
    const fs::path reference = BaseFolder() / "reference.DAT";
    if (WriteImageCache(reference.string(), image) != 0) Fail("cannot write the reference cache");
    Sample sample{ReadBytes(dump), ReadBytes(reference)};
    fs::remove(reference);
    return sample;
}

const Sample& Samples(bool expanded) {
    static const Sample standard = LoadSample("standard");
    static const Sample expandedSample = LoadSample("expanded");
    return expanded ? expandedSample : standard;
}

const std::string& SpeechBytes() {
    static const std::string bytes = ReadBytes(fs::path(TELVARAN_BINARY_DIR) / SpeechName);
    return bytes;
}

enum class CacheBeside { None, Own, Other, Damaged };

struct Scene {
    bool expanded;
    CacheBeside cache;
    bool monochrome;
    bool hangUp;
    bool printerRefuses;
    bool speechEmpty;
};

Scene SceneFrom(uint8_t byte) {
    const int trouble = byte >> 5;
    return {(byte & 1) != 0, static_cast<CacheBeside>(byte >> 1 & 3), (byte & 8) != 0, (byte & 16) != 0,
            trouble == 6, trouble == 7};
}

std::string CacheBefore(const Scene& scene) {
    switch (scene.cache) {
        case CacheBeside::None: return {};
        case CacheBeside::Own: return Samples(scene.expanded).cache;
        case CacheBeside::Other: return Samples(!scene.expanded).cache;
        case CacheBeside::Damaged: return Samples(scene.expanded).cache.substr(0, 1000);
    }
    return {};
}

enum class EventKind { Key, Resize, Tick, Interrupt, Terminate };

struct Event {
    EventKind kind = EventKind::Key;
    std::string key;
    bool polled = false;  // typed (or arriving) while the program works
    long signalCheck = 0;  // Terminate: the signal check it arrives at
};

std::string Hex(unsigned char code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", code);
    return text;
}

std::string Extended(char scanCode) { return std::string{'\0', scanCode}; }

// One event from the code and, for the two-byte forms, the byte at `at`, which it
// advances; nothing when that byte is missing or names no key a console hands over.
std::optional<Event> EventAt(const uint8_t* data, size_t size, size_t& at, uint8_t code, bool polled) {
    static const std::string named[] = {keys::Up,   keys::Down,   keys::Left, keys::Right,
                                        keys::Home, keys::End,    keys::Delete};
    Event event;
    event.polled = polled;
    if (code == 0x00 || code == 0xFF || (polled && code == 0x1F)) {
        if (at >= size) return std::nullopt;
        const uint8_t next = data[at++];
        if (code == 0x1F) {
            event.kind = EventKind::Terminate;
            event.signalCheck = static_cast<long>(next) * next + 1;
            return event;
        }
        if (code == 0x00) {
            event.key = Extended(static_cast<char>(next));
            return event;
        }
        // The console turns line feed and DEL into ENTER and Backspace, reads Ctrl-C as a
        // signal, and has no key for NUL or code 255.
        if (next == 0x00 || next == 0x03 || next == 0x0A || next == 0x7F || next == 0xFF) return std::nullopt;
        event.key = std::string(1, static_cast<char>(next));
        return event;
    }
    if (code >= 0x01 && code <= 0x07) {
        event.key = named[code - 1];
    } else if (code == 0x0E) {
        event.key = Extended('R');  // Insert
    } else if (code == 0x0F) {
        event.key = Extended('I');  // Page Up
    } else if (code == 0x10) {
        event.key = Extended('Q');  // Page Down
    } else if (code >= 0x11 && code <= 0x1A) {
        event.key = Extended(static_cast<char>(';' + (code - 0x11)));  // F1-F10
    } else if (code == 0x0A) {
        event.key = std::string(1, keys::Enter);
    } else if (code == 0x7F) {
        event.key = std::string(1, keys::Backspace);
    } else if (code == 0x1C) {
        event.kind = EventKind::Resize;
    } else if (code == 0x1D) {
        event.kind = EventKind::Tick;
    } else if (code == 0x1F) {
        event.kind = EventKind::Interrupt;
    } else {
        event.key = std::string(1, static_cast<char>(code));
    }
    return event;
}

std::deque<Event> EventsFrom(const uint8_t* data, size_t size) {
    std::deque<Event> events;
    size_t at = 0;
    while (at < size && events.size() < MaxKeys) {
        uint8_t code = data[at++];
        const bool polled = code >= 0x80 && code != 0xFF;
        if (polled) code = static_cast<uint8_t>(code - 0x80);
        if (const std::optional<Event> event = EventAt(data, size, at, code, polled)) events.push_back(*event);
    }
    return events;
}

// "hh:mm:ss" and "mm-dd-yyyy" of a clock that starts a minute before midnight.
struct Clock {
    long seconds = 23 * 3600 + 59 * 60;
    std::string time() const {
        char text[16];
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
        return text;
    }
    std::string date() const {
        char text[16];
        std::snprintf(text, sizeof text, "12-%02ld-2026", 22 + seconds / 86400);
        return text;
    }
};

// The memory console typed at by the script. A poll takes a key only when the next one
// was typed while the program works; a wait takes whatever comes next.
class FuzzConsole : public MemoryConsole {
public:
    FuzzConsole(std::deque<Event> events, bool hangUp, bool trace)
        : events_(std::move(events)), hangUp_(hangUp), trace_(trace) {}

    std::optional<std::string> readKey(int timeoutMs) override {
        if (signal_ != 0) return std::nullopt;
        if (timeoutMs == 0) {
            if (events_.empty() || !events_.front().polled || events_.front().kind == EventKind::Terminate)
                return std::nullopt;
            const Event event = Take();
            if (event.kind == EventKind::Tick) clock_.seconds += 10;
            if (event.kind != EventKind::Key) return std::nullopt;
            return event.key;
        }
        noteScreen();
        if (!events_.empty()) {
            const Event event = Take();
            switch (event.kind) {
                case EventKind::Key: return event.key;
                case EventKind::Tick: clock_.seconds += 10; return std::nullopt;
                case EventKind::Resize: return std::nullopt;
                case EventKind::Interrupt: signal_ = 2; return std::nullopt;
                case EventKind::Terminate: signal_ = 15; return std::nullopt;
            }
        }
        if (hangUp_) {
            signal_ = 1;
            return std::nullopt;
        }
        static const std::string closing[] = {std::string(1, keys::Escape), std::string(1, keys::Backspace), "1",
                                              std::string(1, keys::Enter), "x"};
        if (++closingKeys_ > MaxClosingKeys) {
            std::fputs(screenText().c_str(), stderr);
            Fail("the program does not reach its exit after the keys ran out (screen above)");
        }
        const std::string& key = closing[(closingKeys_ - 1) % std::size(closing)];
        traceEvent(Event{EventKind::Key, key, false, 0});
        return key;
    }

    // SIGTERM typed "while the program works" arrives at its numbered look.
    int pendingSignal() const override {
        if (signal_ == 0 && !events_.empty() && events_.front().kind == EventKind::Terminate &&
            ++signalChecks_ >= events_.front().signalCheck) {
            Take();
            signal_ = 15;
        }
        return signal_;
    }
    // Seconds typed to pass while the program works pass at its next look at the clock.
    std::string timeText() const override {
        if (!events_.empty() && events_.front().polled && events_.front().kind == EventKind::Tick) {
            Take();
            clock_.seconds += 10;
        }
        return clock_.time();
    }
    std::string dateText() const override { return clock_.date(); }
    // The printing notice is presented once for every printed page.
    void present() override {
        if (rowText(12).substr(33, 12) == "NOW PRINTING" && ++printedPages_ >= MaxPrintedPages) events_.clear();
    }

    int signal() const { return signal_; }
    bool errorReported() const { return errorReported_; }

private:
    Event Take() const {
        Event event = std::move(events_.front());
        events_.pop_front();
        signalChecks_ = 0;
        traceEvent(event);
        return event;
    }
    // The general error report stands on row 12 at column 20 while its key is awaited.
    void noteScreen() {
        if (rowText(12).substr(19, 16) == "ERROR OCCURRED: ") errorReported_ = true;
        if (trace_) std::fprintf(stderr, "%s", screenText().c_str());
    }
    void traceEvent(const Event& event) const {
        if (!trace_) return;
        static const char* const kinds[] = {"key", "resize", "10 seconds", "Ctrl-C", "SIGTERM"};
        std::string shown;
        for (unsigned char ch : event.key) shown += (ch >= 32 && ch < 127) ? std::string(1, static_cast<char>(ch)) : Hex(ch);
        std::fprintf(stderr, "-- %s %s [%s]\n", event.polled ? "while working:" : "at a wait:",
                     kinds[static_cast<int>(event.kind)], shown.c_str());
    }

    // The console's reads are const; the script and the clock move on as they are read.
    mutable std::deque<Event> events_;
    mutable Clock clock_;
    mutable int signal_ = 0;
    mutable long signalChecks_ = 0;
    bool hangUp_;
    bool trace_;
    bool errorReported_ = false;
    int closingKeys_ = 0;
    int printedPages_ = 0;
};

// A report file's name as the menu makes it: a prefix of at most 8 blanks, "_", digits and
// upper-case letters, without trailing blanks, and ".PRT".
bool IsReportFileName(std::string_view name) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".PRT") return false;
    const std::string_view prefix = name.substr(0, name.size() - 4);
    if (prefix.size() > 8 || (!prefix.empty() && prefix.back() == ' ')) return false;
    for (char ch : prefix)
        if (!(ch == ' ' || ch == '_' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'))) return false;
    return true;
}

std::string Footer(const std::string& inputFileName, int page) {
    const size_t first = inputFileName.find_first_not_of(' ');
    const std::string trimmed =
        first == std::string::npos ? "" : inputFileName.substr(first, inputFileName.find_last_not_of(' ') - first + 1);
    std::string footer = "      [Input File: " + trimmed + "]";
    if (footer.size() < 72) footer.resize(72, ' ');
    return footer + "Page " + std::to_string(page);
}

// Whole pages: every page has its header and holds 60 lines before its form feed (61 on
// the meter face page, whose report writes one line past the writer), however its report
// ended. The footers number the pages 1, 2, 3, ...; the printer file gathers one job per
// round, so there a page may also start again at 1.
void CheckPages(const std::string& name, std::string_view text, const std::string& inputFileName, bool jobs,
                bool partialEndAllowed) {
    const std::string what = name + ": ";
    size_t start = 0;
    int lastPage = 0;
    while (start < text.size()) {
        const size_t end = text.find('\f', start);
        if (end == std::string_view::npos) {
            Check(partialEndAllowed, what + "the text ends inside a page");
            return;
        }
        const std::vector<std::string_view> lines = Lines(text.substr(start, end - start));
        start = end + 1;
        const std::string_view footer = lines.back();
        const bool restart = jobs && footer == Footer(inputFileName, 1);
        Check(restart || footer == Footer(inputFileName, lastPage + 1),
              what + "footer of page " + std::to_string(lastPage + 1) + " reads \"" + std::string(footer) + "\"");
        lastPage = restart ? 1 : lastPage + 1;
        const std::string page = what + "page " + std::to_string(lastPage) + ": ";
        const bool headed = lines.size() > 3 && lines[0].empty() && lines[1].size() == 80 &&
                            lines[2] == std::string(80, '_') && lines[3].substr(0, 14) == "      Report: ";
        Check(lines.size() >= 2 && lines[lines.size() - 2].empty(), page + "an empty line stands above the footer");
        Check(headed, page + "a page without a header, of " + std::to_string(lines.size()) + " lines");
        const size_t expected = PrintedPageLines + (lines[3] == "      Report: Meter Face Assignments" ? 1 : 0);
        Check(lines.size() == expected,
              page + std::to_string(lines.size()) + " lines before the form feed, not " + std::to_string(expected));
    }
}

void Trace(bool trace, const std::string& text) {
    if (trace) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool trace = std::getenv("TELVARAN_FUZZ_TRACE") != nullptr;
    const Scene scene = SceneFrom(data[0]);
    const Sample& sample = Samples(scene.expanded);
    const std::string cacheBefore = CacheBefore(scene);

    // The fuzzer reads its corpus by relative paths: its folder is given back after each input.
    static const fs::path fuzzerFolder = fs::current_path();
    const fs::path base = BaseFolder();
    const fs::path folder = base / "run";
    fs::create_directory(folder);
    const std::string speech = scene.speechEmpty ? std::string() : SpeechBytes();
    WriteBytes(folder / SpeechName, speech);
    WriteBytes(folder / DumpName, sample.dump);
    if (scene.cache != CacheBeside::None) WriteBytes(folder / CacheName, cacheBefore);
    fs::current_path(folder);

    FuzzConsole console(EventsFrom(data + 1, size - 1), scene.hangUp, trace);
    int status = 0;
    std::string inputFileName;
    {
        App app(console);
        app.settings.splashPauseMs = 0;
        // Beside the program there is no other vocabulary than the folder's own.
        app.settings.executablePath = (folder / "telvaran").string();
        app.settings.printer = scene.printerRefuses ? "/dev/full" : (folder / PrinterName).string();
        app.settings.monochrome = scene.monochrome;
        status = RunProgram(app);
        inputFileName = app.dump.name;
    }
    fs::current_path(fuzzerFolder);
    Trace(trace, "exit status " + std::to_string(status));

    // Its own exit: the status of the way the keys ended, white on black, a cleared screen.
    Check(status == (console.signal() != 0 ? 128 + console.signal() : 0), "exit status " + std::to_string(status));
    const TextAttr exitColors{7, 0, false};
    Check(console.attr() == exitColors, "the exit colours are white on black");
    for (int row = 1; row <= Console::Rows; ++row)
        for (int column = 1; column <= Console::Columns; ++column)
            Check(console.cellAt(row, column) == Cell{' ', exitColors}, "the screen is cleared in the exit colours");
    Check(console.cursor() == CursorPos{1, 1}, "the cursor stands at the top left");

    // The folder's files.
    Check(ReadBytes(folder / DumpName) == sample.dump, "the dump is unchanged");
    Check(ReadBytes(folder / SpeechName) == speech, "speech.dat is unchanged");
    for (const std::string& name : Entries(folder)) {
        const fs::path path = folder / name;
        Check(fs::is_regular_file(fs::symlink_status(path)), name + " is a plain file");
        if (name == DumpName || name == SpeechName) continue;
        const std::string text = ReadBytes(path);
        if (trace) {
            std::string shape = name + ": " + std::to_string(text.size()) + " bytes; lines per page:";
            if (name != CacheName)
                for (size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
                    shape += " " + std::to_string(Lines(std::string_view(text).substr(start, end - start)).size());
            Trace(trace, shape);
        }
        if (name == CacheName) {
            Check(text == sample.cache || (scene.cache != CacheBeside::None && text == cacheBefore),
                  "the cache is the dump's conversion or the cache that stood there");
        } else if (name == KeptCacheName) {
            // A load that replaced a cache of another image keeps that one beside it.
            Check(scene.cache != CacheBeside::None && text == cacheBefore && cacheBefore != sample.cache,
                  "the previous cache is the one that stood there, of another image");
        } else if (name == PrinterName) {
            CheckPages(name, text, inputFileName, true, console.errorReported());
        } else {
            Check(IsReportFileName(name), "a file the program may not write: \"" + name + "\"");
            CheckPages(name, text, inputFileName, false, console.errorReported());
        }
    }
    if (scene.cache != CacheBeside::None) Check(fs::exists(folder / CacheName), "the cache that stood there is kept");

    // Nothing beside the input's folder.
    for (const std::string& name : Entries(base))
        Check(name == folder.filename(), "a file was written outside the folder: \"" + name + "\"");
    fs::remove_all(folder);
    return 0;
}
