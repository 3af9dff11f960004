/*
 * Checks how errno values are turned into the program's numeric error codes, row by row through a
 * table, and how a flag changes the code for a missing entry.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "shared/platform/errorcodes.h"

using namespace platform;

namespace {

TEST(ErrorCodeFromErrno, MapsToTheSystemNumbering) {
  const struct {
    int err;
    int32_t code;
  } cases[] = {
      {ENOTDIR, 3},
      {EACCES, 5},
      {EPERM, 5},
      {EISDIR, 5},
      {EROFS, 19},
      {EIO, 21},
      {ENXIO, 21},
      {ENODEV, 21},
      {ETXTBSY, 32},
      {EBUSY, 32},
      {EEXIST, 80},
      {ENOSPC, 112},
      {EDQUOT, 112},
      {ENAMETOOLONG, 206},
      {ENOTEMPTY, 145},
      {EMFILE, 4},
      {ENOMEM, 8},
      {EXDEV, 17},
      {EFBIG, 223},
      {EINVAL, 87},
      {ELOOP, 1921},
      {EAGAIN, 170},
      // Without a meaning of their own: I/O device error.
      {EPROTO, 1117},
      {0, 1117},
  };
  // The loop goes on after a mismatch, so the errno in the message is what tells the failing rows
  // apart.
  for (const auto& c : cases) EXPECT_EQ(ErrorCodeFromErrno(c.err), c.code) << "errno " << c.err;
}

TEST(ErrorCodeFromErrno, MissingEntryDependsOnWhatIsMissing) {
  EXPECT_EQ(ErrorCodeFromErrno(ENOENT), kErrorFileNotFound);
  // The flag turns ENOENT into the path code, while EACCES stays access denied.
  EXPECT_EQ(ErrorCodeFromErrno(ENOENT, true), kErrorPathNotFound);
  EXPECT_EQ(ErrorCodeFromErrno(EACCES, true), kErrorAccessDenied);
}

}  // namespace
