#include "shared/platform/errorcodes.h"

#include <cerrno>

int32_t ErrorCodeFromErrno(int err, bool pathMissing) {
  switch (err) {
    case ENOENT: return pathMissing ? kErrorPathNotFound : kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kErrorNotReady;
    case ETXTBSY:
    case EBUSY: return kErrorSharingViolation;
    case EEXIST: return kErrorFileExists;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    // The same meaning in the system's numbering.
    case EMFILE:
    case ENFILE: return 4;     // too many open files
    case EBADF: return 6;      // invalid handle
    case ENOMEM: return 8;     // not enough memory
    case EXDEV: return 17;     // not the same device
    case EOPNOTSUPP: return 50;  // not supported
    case ECONNRESET: return 64;  // network name no longer available
    case EINVAL: return 87;    // invalid parameter
    case EPIPE: return 109;    // broken pipe
    case ENOSYS: return 120;   // call not implemented
    case ENOTEMPTY: return 145;  // directory not empty
    case EAGAIN: return 170;   // resource in use
    case EFBIG: return 223;    // file too large
    case EINTR: return 995;    // operation aborted
    case EILSEQ: return 1113;  // no mapping for the character
    case EDEADLK: return 1131;   // possible deadlock
    case EMLINK: return 1142;  // too many links
    case ECONNREFUSED: return 1225;  // connection refused
    case ENETUNREACH: return 1231;   // network unreachable
    case EHOSTUNREACH: return 1232;  // host unreachable
    case ETIMEDOUT: return 1460;     // timeout
    case ELOOP: return 1921;   // name cannot be resolved
    case ENOTCONN: return 2250;  // not connected
    default: return kErrorIoDevice;
  }
}
