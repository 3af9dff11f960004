/*
 * Looks the path up once with lstat and reserves nothing for the caller.
 */
#include "shared/platform/freename.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

int TestFreeName(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return EEXIST;
  return errno == ENOENT ? 0 : errno;
}

}  // namespace platform
