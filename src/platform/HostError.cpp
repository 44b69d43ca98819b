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
        default: return errorcode::DeviceIoError;
    }
}

int HostErrnoFor(int code) {
    switch (code) {
        case errorcode::DiskFull: return ENOSPC;
        case errorcode::PermissionDenied: return EACCES;
        case errorcode::FileNotFound: return ENOENT;
        case errorcode::PathNotFound: return ENOTDIR;
        case errorcode::TooManyFiles: return EMFILE;
        case errorcode::FileAlreadyExists: return EEXIST;
        case errorcode::DeviceUnavailable: return ENXIO;
        case errorcode::DeviceFault: return EPIPE;
        case errorcode::DeviceTimeout: return ETIMEDOUT;
        case errorcode::PathFileAccessError: return EISDIR;
        default: return EIO;
    }
}

std::string HostErrorText(int errnoValue) { return std::strerror(errnoValue); }

}  // namespace telvaran
