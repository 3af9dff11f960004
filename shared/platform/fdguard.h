// Owns one file descriptor: closes it on destruction unless closed explicitly.
#pragma once

namespace platform {

class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard();
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  // Closes now; 0 or the errno of close (a network file system may report a failed
  // write only here).
  int close();

 private:
  int fd_;
};

}  // namespace platform
