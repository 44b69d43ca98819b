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
inline constexpr std::string_view kPrinterPathAdvice =
    "Check the printer, or set TELVARAN_PRINTER to a device, a file or a command.";

// A printer reached as a device or file path, opened with the given flags.
class FileChannel final : public Channel {
public:
    FileChannel(ChannelKind kind, std::string path, int flags) : kind_(kind), path_(std::move(path)), flags_(flags) {}
    ~FileChannel() override { close(); }
    ChannelKind kind() const override { return kind_; }

    // Opens now; the printer opens at its first write instead, so a round that prints
    // nothing never touches the device.
    void open() {
        if (fd_ >= 0 || errorCode() != 0) return;
        fd_ = ::open(path_.c_str(), flags_ | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) failWith(CreateErrorCode(errno), errno);
    }
    void write(std::string_view text) override {
        open();
        if (fd_ < 0 || errorCode() != 0) return;
        if (const int error = WriteAll(fd_, text); error != 0) failWith(HostErrorCode(error), error);
    }
    void close() override {
        if (fd_ < 0) return;
        if (::close(fd_) != 0 && errno != EINTR) failWith(HostErrorCode(errno), errno);
        fd_ = -1;
    }

private:
    void failWith(int code, int errnoValue) { fail(code, CannotWriteWords(path_, errnoValue, kPrinterPathAdvice)); }

    ChannelKind kind_;
    std::string path_;
    int flags_;
    int fd_ = -1;
};

}  // namespace telvaran
