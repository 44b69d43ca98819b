#pragma once
// Where report text goes: the screen, the printer or a report file. Printer and file
// channels take plain bytes ('\n' ends a line, '\f' a page); the first failure is kept
// as the program's error code, with its reason in words and the errno behind it, and
// every later write is dropped.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

class Console;

enum class ChannelKind { Screen, Printer, File };

// Asked between short waits on a device that is not taking the text or not ending its
// job: false gives the wait up (the channel then fails with "device timeout"). No hook
// waits for as long as it takes.
using KeepWaiting = std::function<bool()>;

// What a write to a pipe whose reader went away does. The program's own printer and
// report files fail with EPIPE, which the error screen tells; the command line's outputs
// end the process by SIGPIPE, as the usual tools do, so that `telvaran ... | head` ends
// quietly and the shell sees status 141.
enum class ClosedPipe { Fails, EndsProgram };

class Channel {
public:
    virtual ~Channel() = default;
    virtual ChannelKind kind() const = 0;
    virtual void write(std::string_view text) = 0;
    // Ends the channel's job (closes the file, ends the print job); may report a failure.
    virtual void close() {}
    // Ends a job that did not run to its end (a signal, ESC, a failure): nothing of it
    // should count as done. Channels that cannot take back what they wrote just close.
    virtual void abandon() { close(); }
    // After abandon(): whether part of the job stays where it went (a device or named
    // pipe took it), so that nothing may be said to have been printed or written.
    virtual bool keepsPartOfAbandonedJob() const { return false; }
    int errorCode() const { return errorCode_; }
    // The failure in words for the error screen: what failed and, on a second line after
    // a '\n', what to do. Empty when the code is all there is.
    const std::string& errorReason() const { return errorReason_; }
    // The errno behind the failure when the system gave one, else 0: the command line
    // says the system's reason alone, beside the name it already says.
    int systemError() const { return systemError_; }
    void setKeepWaiting(KeepWaiting keepWaiting) { keepWaiting_ = std::move(keepWaiting); }

protected:
    void fail(int code, std::string reason = {}, int systemError = 0) {
        if (errorCode_ != 0) return;
        errorCode_ = code;
        errorReason_ = std::move(reason);
        systemError_ = systemError;
    }
    // Better words for the failure already kept, found only later (what a spooler said
    // before it ended).
    void explain(std::string reason) {
        if (errorCode_ != 0) errorReason_ = std::move(reason);
    }
    const KeepWaiting& keepWaiting() const { return keepWaiting_; }
    int errorCode_ = 0;

private:
    std::string errorReason_;
    int systemError_ = 0;
    KeepWaiting keepWaiting_;
};

// Report text on the screen: written at the console's cursor, teletype style.
class ScreenChannel : public Channel {
public:
    explicit ScreenChannel(Console& console) : console_(console) {}
    ChannelKind kind() const override { return ChannelKind::Screen; }
    void write(std::string_view text) override;

private:
    Console& console_;
};

// A destination that takes every line and keeps none: a run that wants only the settings
// the reports hand over beside their lines.
class DiscardingChannel : public Channel {
public:
    ChannelKind kind() const override { return ChannelKind::File; }
    void write(std::string_view) override {}
};

// A report file or printer job kept in memory (tests, and the command line's standard output).
class StringChannel : public Channel {
public:
    explicit StringChannel(ChannelKind kind = ChannelKind::File) : kind_(kind) {}
    ChannelKind kind() const override { return kind_; }
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }
    void failWith(int code, std::string reason = {}) { fail(code, std::move(reason)); }

private:
    ChannelKind kind_;
    std::string text_;
};

// A report file, replacing one of that name only at close() and only when every write
// went through; abandon() keeps the old file. The new file keeps the old one's mode,
// owner and links (ReplacedFile). A device or named pipe is written directly, and a name
// of one of the run's own open descriptors (/dev/stdout, /dev/fd/N) through that
// descriptor. Naming one of the files in keep (NamesSameFile) is refused with "file
// already exists". On failure the channel is returned failed (errorCode() set) so the menu
// can report the code. keepWaiting is asked while a named pipe has no reader yet or does
// not take the text, as the printer's is; closedPipe says what a pipe whose reader went
// away does.
std::unique_ptr<Channel> OpenReportFile(const std::string& path, const std::vector<std::string>& keep = {},
                                        KeepWaiting keepWaiting = {}, ClosedPipe closedPipe = ClosedPipe::Fails);
// Whether a report written to output would land on the file at path, or on a name that
// stands for it, as names are found in any case: the same file (device and inode), or,
// once links are followed, the same folder and the same name in any case, there or not.
bool NamesSameFile(const std::string& output, const std::string& path);
// Whether the open descriptor is the file at path (device and inode): what the shell
// opened for a redirection ("> FILE", ">> FILE") before the program ran.
bool DescriptorIsFile(int descriptor, const std::string& path);
// The printer for one menu round. Empty, the setting means "lp" (started without a
// shell). A device, a named pipe, a regular file that is not executable, or a new file in
// an existing folder is opened and appended to; an executable file is run; anything else
// is a command text run by /bin/sh -c. A file that is a script without its execute bit is
// refused (the channel comes back failed) rather than appended to. The job is started at
// the first write and ended by close(); abandon() stops the spooler (its whole process
// group, a shell's children included) before it sees the end of its input, so nothing of
// the job is queued. keepWaiting is asked while the spooler does not take the text or
// does not end. A spooler's first line on its standard error becomes the failure's words.
// A path that names one of the files in keep is refused ("file already exists").
std::unique_ptr<Channel> OpenPrinter(const std::string& setting, KeepWaiting keepWaiting = {},
                                     const std::vector<std::string>& keep = {});

}  // namespace telvaran
