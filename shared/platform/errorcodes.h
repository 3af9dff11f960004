// Failures travel as the system's error numbers (2 file not found, 3 path not found,
// 5 access denied, 13 invalid data, 19 write-protected, 21 device not ready, 32 file
// in use, 80 file exists, 112 disk full, 123 invalid name, 183 name taken, 223 file too
// large, 267 invalid directory, 1117 I/O device error, 1464 links not supported).
#pragma once

#include <cstdint>

namespace platform {

constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorPathNotFound = 3;
constexpr int32_t kErrorAccessDenied = 5;
constexpr int32_t kErrorInvalidData = 13;
constexpr int32_t kErrorWriteProtect = 19;
constexpr int32_t kErrorNotReady = 21;
constexpr int32_t kErrorSharingViolation = 32;
constexpr int32_t kErrorFileExists = 80;
constexpr int32_t kErrorDiskFull = 112;
// A name the target's file system cannot hold (a character FAT or exFAT refuses).
constexpr int32_t kErrorInvalidName = 123;
// The target's file system takes the name for that of another entry (it folds case).
constexpr int32_t kErrorNameTaken = 183;
constexpr int32_t kErrorFilenameTooLong = 206;
constexpr int32_t kErrorFileTooLarge = 223;
constexpr int32_t kErrorDirectory = 267;
constexpr int32_t kErrorIoDevice = 1117;
// A symbolic link where the target's file system cannot store one.
constexpr int32_t kErrorLinkNotStored = 1464;

// Maps an errno value. ENOENT gives 2 when it concerns the file itself and 3 when it
// concerns a directory on the way (pathMissing).
int32_t ErrorCodeFromErrno(int err, bool pathMissing = false);

}  // namespace platform
