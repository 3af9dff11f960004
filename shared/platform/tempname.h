// Entries written under a hidden temporary name beside their final path and renamed
// into place when complete.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace platform {

// "<directory>/.<name>.XXXXXX" with six random letters, in the directory of target
// (".<name>.XXXXXX" for a bare name).
std::string TempSiblingName(const std::string& target);

// Calls create(tempPath) with fresh names until it does not report EEXIST. create
// returns 0 or an errno value; so does this function. tempPath holds the name used.
template <typename Create>
int CreateAtTempName(const std::string& target, std::string& tempPath, Create create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TempSiblingName(target);
    const int err = create(tempPath);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// Removes the temporary entry (a path, or a name in the directory dirFd) on destruction
// unless it was moved into place.
class TempEntryGuard {
 public:
  explicit TempEntryGuard(const std::string& path, int dirFd = AT_FDCWD)
      : path_(path), dirFd_(dirFd) {}
  ~TempEntryGuard();
  TempEntryGuard(const TempEntryGuard&) = delete;
  TempEntryGuard& operator=(const TempEntryGuard&) = delete;
  void release() { released_ = true; }

 private:
  std::string path_;
  int dirFd_;
  bool released_ = false;
};

// Writes all bytes, continuing after partial writes; 0 or an errno value.
int WriteAll(int fd, const char* data, size_t size);

}  // namespace platform
