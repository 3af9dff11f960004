#include "shared/platform/fdguard.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

FdGuard::~FdGuard() {
  if (fd_ >= 0) ::close(fd_);
}

int FdGuard::close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 || errno == EINTR ? 0 : errno;  // after EINTR the descriptor is closed
}

}  // namespace platform
