#pragma once
// A channel written to a path as it stands: a printer reached as a device or file. Report
// files replace their old file only when complete (OpenReportFile, FileChannel.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/Channel.h"
#include "platform/ChannelIo.h"
#include "platform/HostError.h"

namespace telvaran {

// What to do when the printer named by a path cannot be written.
inline constexpr std::string_view PrinterPathAdvice =
    "Check the printer, or set TELVARAN_PRINTER to a device, a file or a command.";

// A printer reached as a device or file path, opened with the given flags.
class FileChannel final : public Channel {
public:
    FileChannel(ChannelKind kind, std::string path, int flags) : kind_(kind), path_(std::move(path)), flags_(flags) {}
    ~FileChannel() override { close(); }
    ChannelKind kind() const override { return kind_; }

    // Opens now; the printer opens at its first write instead, so a round that prints
    // nothing never touches the device. A named pipe without a reader, or one that stopped
    // reading, is waited for only while the keepWaiting hook agrees and no termination
    // signal arrived.
    void open() {
        if (fd_ >= 0 || errorCode() != 0) return;
        if (const int error = OpenForWriting(path_, flags_ | O_CREAT, 0666, fd_, keepWaiting()); error != 0) {
            fd_ = -1;
            failWith(error == ECANCELED ? errorcode::DeviceTimeout : CreateErrorCode(error), error);
        }
    }
    void write(std::string_view text) override {
        open();
        if (fd_ < 0 || errorCode() != 0) return;
        size_t taken = 0;
        const int error = WriteAll(fd_, text, keepWaiting(), &taken);
        if (taken > 0) written_ = true;
        if (error != 0) failWith(error == ECANCELED ? errorcode::DeviceTimeout : HostErrorCode(error), error);
    }
    bool keepsPartOfAbandonedJob() const override { return written_; }
    void close() override {
        if (fd_ < 0) return;
        if (::close(fd_) != 0 && errno != EINTR) failWith(HostErrorCode(errno), errno);
        fd_ = -1;
    }

private:
    void failWith(int code, int errnoValue) {
        if (errnoValue == ECANCELED)
            return fail(code, path_ + " did not take the report in time.\n" + std::string(PrinterPathAdvice));
        fail(code, CannotWriteWords(path_, errnoValue, PrinterPathAdvice), errnoValue);
    }

    ChannelKind kind_;
    std::string path_;
    int flags_;
    int fd_ = -1;
    bool written_ = false;  // some of the job went to the path
};

}  // namespace telvaran
