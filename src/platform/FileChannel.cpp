#include "platform/FileChannel.h"

#include <memory>

namespace telvaran {

std::unique_ptr<Channel> OpenReportFile(const std::string& path) {
    auto file = std::make_unique<FileChannel>(ChannelKind::File, path, O_TRUNC);
    file->open();
    return file;
}

}  // namespace telvaran
