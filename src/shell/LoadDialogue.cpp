#include "shell/LoadDialogue.h"

#include <optional>
#include <string>
#include <utility>

#include "image/DumpFiles.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"
#include "platform/ChannelIo.h"
#include "reports/CacheReplacement.h"
#include "reports/SettingsChanges.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// The field is set anew in every round: the default name blank-filled to 34 characters.
constexpr std::string_view DefaultField = "E2PROM.HEX                        ";
constexpr int BarWidth = 70;
constexpr long StandardCacheBytes = CacheFileBytes(ConfigImage::StandardRows);

// Progress cells are filled in colour slot 14 on the normal background.
void UseProgressColors(Terminal& terminal) {
    terminal.console.setAttr({terminal.scheme.ProgressForeground(), terminal.scheme.NormalColors().background, false});
}

ProgressFn BarSteps(Terminal& terminal) {
    return [&terminal](long total, long current) { terminal.Progress().Step(total, current); };
}

void DrawDialogue(Terminal& terminal) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    console.writeAt(1, 25, "QUORVANE INC");
    console.writeAt(4, 1, "         This program will read information from a file sent by the");
    console.writeAt(5, 1, "         KV-613 (the E2PROM.HEX file) and process it to display ");
    console.writeAt(6, 1, "         the programming configuration of the '613.");
    console.writeAt(8, 1, "         If the above file is renamed, ensure that you use a proper");
    console.writeAt(9, 1, "         DOS filename format [drive: \\filename.ext]");
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 24, 30, "[Touch ESC to abort]");
    console.writeAt(15, 10, "Please enter filename: ");
    console.writeAt(15, 33, std::string(DefaultField));
    console.setCursor(15, 33);
}

void ShowInvalidName(Terminal& terminal) {
    terminal.console.writeAt(15, 1, std::string(80, ' '));
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 15, 32, "Invalid File Name");
    terminal.console.writeAt(17, 34, "Touch Any Key");
    terminal.WaitForKey();
}

// A refusal that sends the user back to the dialogue: the text on row 15, then a key.
void ShowRefusal(Terminal& terminal, const std::string& text) {
    terminal.console.writeAt(15, 1, std::string(80, ' '));
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 15, 15, text);
    terminal.console.writeAt(17, 15, "Touch Any Key");
    terminal.WaitForKey();
}

// A cache whose rows do not all hold bytes, in the refusal's style: what is wrong, where,
// and how to get a good cache again.
void ShowDamagedCache(Terminal& terminal, const std::string& name, const LoadResult& result) {
    terminal.console.writeAt(15, 1, std::string(80, ' '));
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 15, 15, "File " + name + " is damaged:");
    terminal.console.writeAt(16, 15, CacheDamageText(result.damage, result.cacheSize, result.cacheRows) + ".");
    terminal.console.writeAt(17, 15, std::string(CacheRebuildAdvice));
    terminal.console.writeAt(19, 15, "Touch Any Key");
    terminal.WaitForKey();
}

// The dialogue until a usable file is named, that file open; nothing when the user aborted
// with ESC. A given name stands for the first round's field, and is used up by it.
std::optional<DumpFile> AskFileName(Terminal& terminal, std::string& givenName) {
    while (!terminal.Terminating()) {
        DrawDialogue(terminal);  // also behind a refusal of a given name
        std::string typed;
        bool done = false;  // ESC: the name is still tested, then the end
        if (!givenName.empty()) {
            typed = std::exchange(givenName, {});
        } else {
            terminal.SetCursorVisible(true);
            const Field field = terminal.EditField(DefaultField, true, false);
            terminal.SetCursorVisible(false);
            typed = TrimRight(field.text);
            done = field.Left();
        }
        // Looked at once: the checks here and the load take this one look and open file.
        DumpFile dump(ResolveFileName(typed));
        const std::string& name = dump.Name();

        // Only names that end in DAT or HEX have a defined way to be read; a folder
        // is no file either.
        if (!dump.Open() || dump.Kind() == FileKind::Unknown) {
            ShowInvalidName(terminal);
        } else if (!done && dump.Length() == 0) {
            ShowRefusal(terminal, "File " + name + " not found.");
        } else if (!done) {
            if (dump.Kind() == FileKind::Cache && dump.Length() < StandardCacheBytes) {
                ShowRefusal(terminal, "File " + name + " is damaged (too short).");
            } else {
                return dump;
            }
        }
        if (done) return std::nullopt;
    }
    return std::nullopt;
}

void ShowChecksumError(Terminal& terminal, const std::string& name, int lineNumber) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    console.writeAt(14, 20, "Checksum error in LINE " + (" " + std::to_string(lineNumber)));
    console.writeAt(16, 20, "Your downloaded file has been corrupted!");
    console.writeAt(18, 20, "Please erase ");
    terminal.WriteInColors(terminal.scheme.BarColors(), 18, 33, name);
    console.writeAt(18, 33 + static_cast<int>(name.size()), " now, and try");
    console.writeAt(19, 20, "your download again.");
    terminal.PressAnyKey();
    terminal.WaitForKey();
}

// What a cache that cannot be written means for the user.
constexpr std::string_view NoCacheAdvice = "The dump is loaded all the same; the next start converts it again.";

void ShowFileError(Terminal& terminal, int code, const std::string& reason = {}) {
    terminal.console.setAttr(terminal.scheme.NormalColors());
    terminal.console.clear();
    terminal.GeneralErrorReport(code, reason);
}

enum class Step { Loaded, AskAgain, ChecksumFailed, Interrupted };

// A termination signal ends a long conversion or cache write at once, and so does a
// Ctrl-C typed meanwhile: no key is read until the load ends.
StopFn SignalStop(Terminal& terminal) {
    return [&terminal] {
        terminal.console.checkInterruptKey();
        terminal.NoteSignal(terminal.console.pendingSignal());
        return terminal.Terminating();
    };
}

// A new download that replaced a cache of another image, in the notice's style: how many
// settings changed, and how to see them; the menu follows the key. The words run on to
// the next row where the first has no room.
void ShowChangedSettings(Terminal& terminal, const std::string& text) {
    Console& console = terminal.console;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    constexpr size_t Room = 80 - 15 + 1;
    // Broken before the parenthesis where it can be, else at the last blank that fits.
    size_t split = text.size();
    if (split > Room) {
        split = text.rfind(" (", Room);
        if (split == std::string::npos || split == 0) split = text.rfind(' ', Room);
        if (split == std::string::npos || split == 0) split = Room;
    }
    console.writeAt(15, 15, text.substr(0, split));
    if (split < text.size()) console.writeAt(16, 15, text.substr(split + (text[split] == ' ' ? 1 : 0), Room));
    console.writeAt(18, 15, "Touch Any Key");
    terminal.WaitForKey();
}

// False when a termination signal stopped the write; the old cache is kept then.
bool WriteCache(Terminal& terminal, LoadedDump& dump, const SpeechVocabulary& speech) {
    Console& console = terminal.console;
    const std::string cacheName = CacheFileFor(dump.name);
    console.setAttr(terminal.scheme.NormalColors());
    console.writeAt(15, 10, "Writing Data File: " + cacheName);
    console.writeAt(13, 34, std::string(14, ' '));
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 17, 34, "Please Standby");
    terminal.Progress().Draw(18, 5, BarWidth, true);
    UseProgressColors(terminal);
    console.setCursor(19, 6);
    const CacheReplacement replaced = ReplaceCache(dump, cacheName, speech, BarSteps(terminal), SignalStop(terminal));
    console.setAttr(terminal.scheme.NormalColors());
    switch (replaced.step) {
        case CacheStep::Stopped: return false;
        case CacheStep::PreviousNotKept:
        case CacheStep::NotWritten:
            // The image is in memory: after the report the program goes on without a cache.
            ShowFileError(terminal, replaced.errorCode,
                          CannotWriteWords(replaced.failedFile, replaced.systemError, NoCacheAdvice));
            return true;
        case CacheStep::Replaced: break;
    }
    if (dump.keptCache)
        ShowChangedSettings(terminal, ChangedSinceText(dump.keptCache->changedSettings, dump.keptCache->name, dump.name));
    return true;
}

// The conversion's notice and its bar, the cursor on the bar's first cell.
void ShowConversionScreen(Terminal& terminal) {
    Console& console = terminal.console;
    console.writeAt(3, 15, "             Processing file...");
    console.writeAt(9, 5, "    If your system has a Veskor Computer Performance Index ");
    console.writeAt(10, 1, "    of 1.0, this will take about 6 minutes and 5 seconds ");
    console.writeAt(11, 1, "    to process and error check the file and 1 minute to write");
    console.writeAt(12, 1, "    the new .DAT file");
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 13, 34, "Please Standby");
    terminal.Progress().Draw(6, 5, BarWidth, true);
    UseProgressColors(terminal);
    console.setCursor(7, 6);
}

void ShowCacheReadScreen(Terminal& terminal, const std::string& name) {
    Console& console = terminal.console;
    terminal.Progress().Draw(20, 5, BarWidth, true);
    console.writeAt(15, 10, "Reading Data File: " + name);
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 17, 34, "Please Standby");
    console.setCursor(21, 6);
    UseProgressColors(terminal);
}

// A dump that loaded but most likely did not arrive whole, or not in order, in the
// refusal's style; the user may still look at it, so the menu follows the key.
void ShowDoubtfulDownload(Terminal& terminal, const LoadedDump& dump) {
    Console& console = terminal.console;
    const std::string& name = dump.name;
    const LoadFindings& found = dump.found;
    console.setAttr(terminal.scheme.NormalColors());
    console.clear();
    const bool incomplete = found.Incomplete();
    terminal.WriteInColors(terminal.scheme.BlinkColors(), 15, 15,
                  "File " + name + (incomplete ? " looks incomplete:" : " is out of order:"));
    int row = 16;
    if (found.records < ConfigImage::StandardRows)
        console.writeAt(row++, 15, std::to_string(found.records) + " records of " +
                                       std::to_string(ConfigImage::StandardRows) + " were found.");
    if (!found.endRecord) console.writeAt(row++, 15, "The end record " + std::string(EndRecordText) + " is missing.");
    if (found.OutOfOrder()) {
        const OrderBreak& order = found.orderBreak;
        console.writeAt(row++, 15, "Line " + std::to_string(order.line) + " breaks the address order (" +
                                       HexWord(order.address).Text() + ", expected " + HexWord(order.expected).Text() + ").");
        console.writeAt(row++, 15, "The settings after it are most likely shifted.");
    }
    console.writeAt(row + 1, 15, incomplete ? "The download was most likely cut off; load it again."
                                            : "A record was most likely lost or moved; load it again.");
    console.writeAt(row + 3, 15, "Touch Any Key");
    terminal.WaitForKey();
}

// Loads the opened file under its screen; a converted dump then gets its cache.
Step LoadNamedFile(Terminal& terminal, LoadedDump& loaded, const SpeechVocabulary& speech, const DumpFile& file) {
    Console& console = terminal.console;
    const std::string& name = file.Name();
    const FileKind kind = file.Kind();
    if (kind == FileKind::HexDump) ShowConversionScreen(terminal);
    else ShowCacheReadScreen(terminal, name);
    // No cache is written after a conversion a signal ended.
    const LoadResult result = LoadDumpFile(file, loaded, BarSteps(terminal), SignalStop(terminal));
    console.setAttr(terminal.scheme.NormalColors());

    switch (result.status) {
        case LoadStatus::Loaded:
            if (kind != FileKind::HexDump) return Step::Loaded;
            if (!WriteCache(terminal, loaded, speech)) return Step::Interrupted;
            if (loaded.found.Incomplete() || loaded.found.OutOfOrder()) ShowDoubtfulDownload(terminal, loaded);
            return Step::Loaded;
        case LoadStatus::ChecksumError:
            ShowChecksumError(terminal, name, result.failingLine);
            return Step::ChecksumFailed;
        case LoadStatus::NoDataRecords:
            // Writing a cache of nothing would replace a good one with zeros.
            console.clear();
            ShowRefusal(terminal, "No data records in " + name);
            return Step::AskAgain;
        case LoadStatus::TooShort:
            console.clear();
            ShowRefusal(terminal, "File " + name + " is damaged (too short).");
            return Step::AskAgain;
        case LoadStatus::DamagedCache:
            console.clear();
            ShowDamagedCache(terminal, name, result);
            return Step::AskAgain;
        case LoadStatus::ReadError:
            ShowFileError(terminal, result.errorCode);
            return Step::AskAgain;
        case LoadStatus::Interrupted:
            return Step::Interrupted;
        // Not told by the load of a file the dialogue opened and checked; shown as the
        // dialogue shows them.
        case LoadStatus::NotAFile:
        case LoadStatus::NotADump:
            console.clear();
            ShowInvalidName(terminal);
            return Step::AskAgain;
        case LoadStatus::Empty:
            console.clear();
            ShowRefusal(terminal, "File " + name + " not found.");
            return Step::AskAgain;
    }
    return Step::AskAgain;
}

}  // namespace

LoadOutcome LoadImage(Terminal& terminal, LoadedDump& loaded, const SpeechVocabulary& speech,
                      const std::string& givenName) {
    std::string pending = givenName;
    while (true) {
        const std::optional<DumpFile> dump = AskFileName(terminal, pending);
        if (!dump || terminal.Terminating()) {
            terminal.console.clear();  // in the colours of the moment; the shell then ends the program
            return LoadOutcome::Aborted;
        }
        terminal.console.setAttr(terminal.scheme.NormalColors());
        terminal.console.clear();
        const Step step = LoadNamedFile(terminal, loaded, speech, *dump);
        if (step == Step::ChecksumFailed) return LoadOutcome::ChecksumFailed;
        if (step == Step::Loaded) {
            terminal.console.setAttr(terminal.scheme.NormalColors());
            return LoadOutcome::Loaded;
        }
        if (terminal.Terminating()) return LoadOutcome::Aborted;
    }
}

}  // namespace telvaran
