// A real exFAT file system for one test: made with mkfs.exfat on a loop device and
// mounted with exfat-fuse, as many systems mount sticks and cards. It has no hard
// links, no exclusive rename, no unnamed files, no permissions or owners, compares
// names without case, refuses some characters in names and keeps times to 10 ms.
//
// Needs root (loop devices, mounting), /dev/fuse and the Debian packages exfatprogs
// and exfat-fuse; where any is missing, mounted() is false and failure() says why, for
// a GTEST_SKIP. The mount and the loop device go when the object is destroyed, also
// after a failed assertion; those of a test process that died before (a crash, a kill)
// are cleared by the next stick made.
#pragma once

#include <string>

class ExfatStick {
 public:
  ExfatStick();
  ~ExfatStick();
  ExfatStick(const ExfatStick&) = delete;
  ExfatStick& operator=(const ExfatStick&) = delete;

  bool mounted() const { return mounted_; }
  // Why the stick could not be made, for a skip message.
  const std::string& failure() const { return failure_; }
  // The mounted file system's root, without a trailing "/".
  const std::string& path() const { return mountPoint_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return mountPoint_ + "/" + relative; }

 private:
  bool Make();
  void Unmount();

  std::string folder_;      // holds the image and the mount point
  std::string mountPoint_;  // folder_ + "/stick"
  bool mounted_ = false;
  std::string failure_;
};
