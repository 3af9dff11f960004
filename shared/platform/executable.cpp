/*
 * Tests the mode bits that stat reports; a missing path or dangling link gives false.
 */
#include "shared/platform/executable.h"

#include <sys/stat.h>

namespace platform {

bool HasExecutePermission(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

}  // namespace platform
