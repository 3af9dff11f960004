// The running program.
#pragma once

#include <string>

namespace platform {

// Full path of the running program file, as /proc/self/exe named it when the program
// started: a program file replaced or removed while the program runs does not change it.
std::string ProgramFilePath();

// Holds an exclusive lock on a directory (flock on its descriptor; no lock file) for
// as long as the object lives; the kernel frees it when the process ends. Used so that
// only one copy of a program works on one data directory; copies with their own data
// directories run side by side. A link to the directory locks the directory itself.
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const std::string& directory);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // True when the lock could not be taken because another process holds it.
  bool alreadyExisted() const { return alreadyExisted_; }

 private:
  int fd_ = -1;
  bool alreadyExisted_ = false;
};

}  // namespace platform
