/*
 * Reads the program's own path once, during static initialization, and takes a directory lock
 * without waiting for it. The open descriptor is the lock: closing it gives the lock up.
 */
#include "shared/platform/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

std::string ReadProgramFilePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    // A result that fills the buffer may have been cut by readlink, so it is read again with 512
    // bytes, then 1024.
    if (static_cast<size_t>(length) < path.size()) {
      path.resize(static_cast<size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Read before main runs: once the file is replaced, the link names it "... (deleted)".
const std::string programFilePath = ReadProgramFilePath();

}  // namespace

std::string ProgramFilePath() { return programFilePath; }

SingleInstanceLock::SingleInstanceLock(const std::string& directory) {
  fd_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Any other failure leaves both held() and alreadyExisted() false.
    alreadyExisted_ = errno == EWOULDBLOCK;
    close(fd_);
    fd_ = -1;
    return;
  }
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace platform
