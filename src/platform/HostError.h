#pragma once
// Host failures (errno values) mapped to the program's own error codes, which the
// general error report shows, and to the system's own words for them.
#include <string>

namespace telvaran {

namespace errorcode {
inline constexpr int DeviceTimeout = 24;
inline constexpr int DeviceFault = 25;
inline constexpr int DeviceIoError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int FileNotFound = 53;
inline constexpr int TooManyFiles = 67;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
}  // namespace errorcode

int HostErrorCode(int errnoValue);
// The system's reason, as it would tell the user: "Permission denied".
std::string HostErrorText(int errnoValue);

}  // namespace telvaran
