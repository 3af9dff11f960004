// Helpers of the cleaner's tests: a working directory for fegro.dat, the saved
// lines, real file-system faults (a file that cannot be deleted, mounts) and very
// deep trees.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/filefixtures.h"

// Makes the directory the current working directory while it lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Sets or clears the immutable flag, which keeps even root from deleting a file.
// False when the file system or the process's rights do not allow it.
inline bool SetImmutable(const std::string& path, bool immutable) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

// A file that cannot be deleted while the guard lives (immutable flag).
class UndeletableFile {
 public:
  explicit UndeletableFile(std::string path) : path_(std::move(path)) {
    active_ = SetImmutable(path_, true);
  }
  ~UndeletableFile() {
    if (active_) SetImmutable(path_, false);
  }
  UndeletableFile(const UndeletableFile&) = delete;
  UndeletableFile& operator=(const UndeletableFile&) = delete;
  bool active() const { return active_; }

 private:
  std::string path_;
  bool active_ = false;
};

// A file system mounted at a directory while the guard lives: a fresh tmpfs or a
// bind mount of another directory. Needs the right to mount (root).
class MountGuard {
 public:
  static MountGuard Tmpfs(const std::string& at) {
    return MountGuard(at, mount("fegro-test", at.c_str(), "tmpfs", 0, "size=1m") == 0);
  }
  static MountGuard Bind(const std::string& from, const std::string& at) {
    return MountGuard(at, mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0);
  }
  MountGuard(MountGuard&& other) noexcept : at_(other.at_), mounted_(other.mounted_) {
    other.mounted_ = false;
  }
  ~MountGuard() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  MountGuard& operator=(MountGuard&&) = delete;
  bool mounted() const { return mounted_; }

 private:
  MountGuard(std::string at, bool mounted) : at_(std::move(at)), mounted_(mounted) {}
  std::string at_;
  bool mounted_;
};

// A chain of directories "d" inside each other, `levels` deep below the directory,
// with one file "f" in the directory and in every level but the deepest. Built with
// directory handles: the path is far longer than the system takes in one piece.
inline bool MakeDeepTree(const std::string& directory, int levels) {
  int at = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < levels && at >= 0; ++level) {
    const int file = openat(at, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0 || close(file) != 0 || mkdirat(at, "d", 0755) != 0) {
      close(at);
      return false;
    }
    const int next = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(at);
    at = next;
  }
  if (at < 0) return false;
  close(at);
  return true;
}
