// --report: the selected reports of each dump as pages, plain lines or settings, to
// standard output or one --output file, ended cleanly by a termination signal.
#include "cli/Modes.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Options.h"
#include "cli/DumpLoading.h"
#include "cli/HeadlessRun.h"
#include "cli/ManyDumps.h"
#include "cli/PlainListing.h"
#include "cli/SettingsRun.h"
#include "image/ConfigImage.h"
#include "image/DumpFiles.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"
#include "image/StandardInput.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "platform/HostError.h"
#include "platform/TerminationSignal.h"
#include "reports/ReportContext.h"
#include "reports/Reports.h"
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

// The selected reports as pages or plain lines to the channel.
void WritePages(const CommandLine& command, HeadlessRun& run, Channel& channel, const SignalPoll& pendingSignal) {
    // One destination for the whole run, as a print-all run: page numbers run on. Plain
    // lines are held to the end, which alone shows whether a second title follows.
    HeldTextChannel plainLines(command.plain ? HeldTextChannel::Room : 0);
    SignalStoppedChannel reportChannel(command.plain ? plainLines : channel, run.writer, pendingSignal);
    run.writer.StartOutput(reportChannel, run.dump.name, command.plain ? PageForm::Plain : PageForm::Pages);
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

int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err, const SignalPoll& pollSignal) {
    // A signal once seen stands: every write and check after it stops without asking again.
    int signalSeen = 0;
    const SignalPoll pendingSignal = [&] { return signalSeen != 0 ? signalSeen : (signalSeen = pollSignal()); };
    // "-" is standard output, as for most programs, which the dispatcher checks.
    const bool toFile = !command.output.empty() && command.output != "-";
    if (toFile) {
        const auto lands = [&command](const std::string& file) { return NamesSameFile(command.output, file); };
        if (const std::string refusal = OutputRefusal(lands, command.files, command.executablePath); !refusal.empty()) {
            err << "telvaran: " << WithoutControlCharacters(command.output) << ": " << refusal
                << "; choose another output file\n";
            return exitstatus::Usage;
        }
    }
    SpeechVocabulary speech;
    if (int status = OpenVocabulary(speech, command.executablePath, err); status != exitstatus::Success) return status;
    if (command.format == ReportFormat::Html && command.output.ends_with('/'))
        return WriteSitePages(command, speech, err, pendingSignal);

    // Opened at the first dump that loads: a run whose dumps all fail replaces no file.
    std::unique_ptr<Channel> channel;
    const StopFn stop = [&pendingSignal] { return pendingSignal() != 0; };
    SeveralDumps dumps;
    dumps.several = command.files.size() > 1;
    int worst = exitstatus::Success;
    bool found = false;  // --find: some dump had a match
    for (const std::string& typed : command.files) {
        HeadlessRun run;
        const int loaded = LoadDump(typed, run.dump, err, stop);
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
        // A file that is a pipe whose reader went away ends the run as standard output does.
        if (!channel)
            channel = toFile ? OpenReportFile(command.output, {}, {}, ClosedPipe::EndsProgram)
                             : std::make_unique<StreamChannel>(out);
        if (WritesSettings(command)) {
            const int status = WriteSettings(command, run, *channel, err, pendingSignal, dumps);
            // A workbook that could not be made replaces no file.
            if (status == exitstatus::OutputFailed) {
                channel->abandon();
                return status;
            }
            if (status == exitstatus::Success) found = true;
        } else {
            if (dumps.several) channel->write(DumpHeadingLines(run.dump.name, dumps.written));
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

int WriteLoadedReports(const CommandLine& command, HeadlessRun& run, std::ostream& out, const SignalPoll& pollSignal) {
    int signalSeen = 0;
    const SignalPoll pendingSignal = [&] { return signalSeen != 0 ? signalSeen : (signalSeen = pollSignal()); };
    run.questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
    StreamChannel channel(out);
    WritePages(command, run, channel, pendingSignal);
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    channel.close();
    return channel.errorCode() != 0 ? exitstatus::OutputFailed : exitstatus::Success;
}

int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err) {
    const TerminationSignalScope signals;
    return RunReports(command, out, err, PendingTerminationSignal);
}

}  // namespace telvaran
