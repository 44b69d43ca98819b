#pragma once
// What the file and printer channels share: whole writes to a descriptor, the error
// code of a failed create, and the words of a failure.
#include <string>
#include <string_view>

#include "platform/Channel.h"

namespace telvaran {

// The longest a wait on a device goes without asking its keepWaiting hook.
inline constexpr int kDeviceWaitPollMs = 50;

// Writes all of text to fd; returns 0 or the errno of the failed write. A descriptor that
// would block (O_NONBLOCK) is waited on in polls of at most kDeviceWaitPollMs; after each
// such wait, and after a signal interrupted the write, keepWaiting (when given) is asked,
// and false gives up with ECANCELED.
int WriteAll(int fd, std::string_view text, const KeepWaiting& keepWaiting = {});
// A failure while creating a file: a missing folder is "path not found", not the
// "file not found" that elsewhere counts as harmless.
int CreateErrorCode(int errnoValue);
// A failure's words for the error screen: "NAME cannot be written: REASON." with the
// system's reason, and the advice, when there is one, on a line of its own.
std::string CannotWriteWords(std::string_view name, int errnoValue, std::string_view advice = {});

}  // namespace telvaran
