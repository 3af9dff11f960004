// The running program.
#pragma once

#include <string>

// Full path of the running program file (/proc/self/exe).
std::string ProgramFilePath();

// Holds an exclusive lock, owned by this user, for as long as the object lives; the
// kernel frees it when the process ends. Used so only one copy of a program runs.
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const std::string& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // True when the lock could not be taken because another process holds it.
  bool alreadyExisted() const { return alreadyExisted_; }

 private:
  int fd_ = -1;
  bool alreadyExisted_ = false;
};
