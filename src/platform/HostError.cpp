/*
 * Translates an errno value passed in by the caller into a program error code or into system text;
 * neither function reads errno itself.
 */
#include "platform/HostError.h"

#include <cerrno>
#include <cstring>

namespace telvaran {

int HostErrorCode(int errnoValue) {
    switch (errnoValue) {
        case ENOSPC: return errorcode::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS: return errorcode::PermissionDenied;
        case ENOENT: return errorcode::FileNotFound;
        case ENOTDIR: return errorcode::PathNotFound;
        case EIO: return errorcode::DeviceIoError;
        case EMFILE:
        case ENFILE: return errorcode::TooManyFiles;
        case EEXIST: return errorcode::FileAlreadyExists;
        case ENXIO:
        case ENODEV: return errorcode::DeviceUnavailable;
        case EPIPE: return errorcode::DeviceFault;
        case ETIMEDOUT: return errorcode::DeviceTimeout;
        case EISDIR: return errorcode::PathFileAccessError;
        // Values not listed, such as EDQUOT and EFBIG, get the same code as EIO.
        default: return errorcode::DeviceIoError;
    }
}

// The text is copied at once because a later strerror call may overwrite its buffer.
std::string HostErrorText(int errnoValue) { return std::strerror(errnoValue); }

}  // namespace telvaran
