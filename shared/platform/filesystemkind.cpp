/*
 * Answers two questions about an open descriptor: whether its file system type counts as keeping
 * identities across mounts, and whether a directory is the top of a mount.
 */
#include "shared/platform/filesystemkind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>

#include "shared/platform/errorcodes.h"

namespace platform {

namespace {

constexpr int64_t kFatMagic = 0x4d44;  // msdos and vfat
constexpr int64_t kExfatMagic = 0x2011BAB0;
constexpr int64_t kFuseMagic = 0x65735546;  // fuse and fuseblk

}  // namespace

bool KeepsIdentityAcrossMounts(int64_t fileSystemType) {
  return fileSystemType != kFatMagic && fileSystemType != kExfatMagic &&
         fileSystemType != kFuseMagic;
}

// `keeps` is set only on success, so the code must be checked first.
int32_t KeepsIdentityAcrossMountsAt(int fd, bool& keeps) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return ErrorCodeFromErrno(errno);
  keeps = KeepsIdentityAcrossMounts(static_cast<int64_t>(fs.f_type));
  return 0;
}

bool IsMountTop(int directoryFd) {
  struct statx self, parent;
  constexpr unsigned kWanted = STATX_INO | STATX_MNT_ID;
  if (statx(directoryFd, "", AT_EMPTY_PATH, kWanted, &self) != 0 ||
      statx(directoryFd, "..", AT_SYMLINK_NOFOLLOW, kWanted, &parent) != 0)
    return false;
  // The top directory is its own "..".
  if (self.stx_ino == parent.stx_ino && self.stx_dev_major == parent.stx_dev_major &&
      self.stx_dev_minor == parent.stx_dev_minor)
    return true;  // "/"
  // Mount IDs count only if the kernel filled in both; they also tell apart two mounts of one
  // device, which the device numbers below cannot.
  if ((self.stx_mask & parent.stx_mask & STATX_MNT_ID) != 0)
    return self.stx_mnt_id != parent.stx_mnt_id;
  return self.stx_dev_major != parent.stx_dev_major || self.stx_dev_minor != parent.stx_dev_minor;
}

}  // namespace platform
