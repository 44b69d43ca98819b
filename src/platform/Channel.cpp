#include "platform/Channel.h"

#include "platform/Console.h"

namespace telvaran {

void ScreenChannel::write(std::string_view text) { console_.write(text); }

// placeholders
std::unique_ptr<Channel> OpenReportFile(const std::string&) { return std::make_unique<StringChannel>(ChannelKind::File); }
std::unique_ptr<Channel> OpenPrinter(const std::string&) { return std::make_unique<StringChannel>(ChannelKind::Printer); }

}  // namespace telvaran
