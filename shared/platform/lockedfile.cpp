#include "shared/platform/lockedfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"

namespace platform {

namespace {

int LockWaiting(int fd) {
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// True when the path still names the locked file: one that a holder of the lock removed
// meanwhile must not be changed (its change would be lost with it).
bool StillThere(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

int ReadAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

int WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(put);
  }
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

int ChangeFileLocked(const std::string& path,
                     const std::function<std::string(const std::string&)>& change) {
  for (;;) {
    FdGuard fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0600));
    if (fd.get() < 0) return ErrorCodeFromErrno(errno);
    if (const int err = LockWaiting(fd.get())) return ErrorCodeFromErrno(err);
    if (!StillThere(fd.get(), path)) continue;
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return ErrorCodeFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;

    std::string bytes;
    if (const int err = ReadAll(fd.get(), bytes)) return ErrorCodeFromErrno(err);
    const std::string changed = change(bytes);
    if (changed.empty()) {
      // Removed while locked: a process waiting for the lock finds the path gone or
      // new and starts again.
      return unlink(path.c_str()) == 0 ? 0 : ErrorCodeFromErrno(errno);
    }
    if (changed == bytes) return 0;
    if (const int err = WriteAll(fd.get(), changed)) return ErrorCodeFromErrno(err);
    const int closed = fd.close();
    return closed == 0 ? 0 : ErrorCodeFromErrno(closed);
  }
}

}  // namespace platform
