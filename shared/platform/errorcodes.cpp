#include "shared/platform/errorcodes.h"

#include <cerrno>

namespace platform {

namespace {

struct Mapping {
  int err;
  int32_t code;
};

constexpr Mapping kMappings[] = {
    {ENOTDIR, kErrorPathNotFound},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {EROFS, kErrorWriteProtect},
    {EIO, kErrorNotReady},
    {ENXIO, kErrorNotReady},
    {ENODEV, kErrorNotReady},
    {ENOMEDIUM, kErrorNotReady},
    {ETXTBSY, kErrorSharingViolation},
    {EBUSY, kErrorSharingViolation},
    {EEXIST, kErrorFileExists},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {ENAMETOOLONG, kErrorFilenameTooLong},
    // The same meaning in the system's numbering.
    {EMFILE, 4},       // too many open files
    {ENFILE, 4},       //
    {EBADF, 6},        // invalid handle
    {ENOMEM, 8},       // not enough memory
    {EXDEV, 17},       // not the same device
    {EOPNOTSUPP, 50},  // not supported
    {ECONNRESET, 64},  // network name no longer available
    {EINVAL, 87},      // invalid parameter
    {EPIPE, 109},      // broken pipe
    {ENOSYS, 120},     // call not implemented
    {ENOTEMPTY, 145},  // directory not empty
    {EAGAIN, 170},     // resource in use
    {EFBIG, kErrorFileTooLarge},
    {EINTR, 995},          // operation aborted
    {EILSEQ, 1113},        // no mapping for the character
    {EDEADLK, 1131},       // possible deadlock
    {EMLINK, 1142},        // too many links
    {ECONNREFUSED, 1225},  // connection refused
    {ENETUNREACH, 1231},   // network unreachable
    {EHOSTUNREACH, 1232},  // host unreachable
    {ETIMEDOUT, 1460},     // timeout
    {ELOOP, 1921},         // name cannot be resolved
    {ENOTCONN, 2250},      // not connected
};

}  // namespace

int32_t ErrorCodeFromErrno(int err, bool pathMissing) {
  if (err == ENOENT) return pathMissing ? kErrorPathNotFound : kErrorFileNotFound;
  for (const Mapping& mapping : kMappings)
    if (mapping.err == err) return mapping.code;
  return kErrorIoDevice;
}

}  // namespace platform
