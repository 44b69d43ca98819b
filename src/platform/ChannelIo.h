#pragma once
// What the file and printer channels share: whole writes to a descriptor, and the error
// code of a failed create.
#include <string_view>

namespace telvaran {

// Writes all of text to fd; returns 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view text);
// A failure while creating a file: a missing folder is "path not found", not the
// "file not found" that elsewhere counts as harmless.
int CreateErrorCode(int errnoValue);

}  // namespace telvaran
