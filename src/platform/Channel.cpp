/*
 * Passes report text for the screen straight to the console's teletype output.
 */
#include "platform/Channel.h"

#include "platform/Console.h"

namespace telvaran {

void ScreenChannel::write(std::string_view text) { console_.write(text); }

}  // namespace telvaran
