// Entries written under a hidden temporary name beside their final path and renamed
// into place when complete.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// "<directory>/.<name>.XXXXXX" with six random letters, in the directory of target
// (".<name>.XXXXXX" for a bare name).
std::string TempSiblingName(const std::string& target);

// The name that TempSiblingName made `temp` from (".<name>.XXXXXX"); empty when temp is
// no such name.
std::string_view TempSiblingOf(std::string_view temp);

// Removes the regular files of the directory whose names are temporary names of a name
// that `ours` accepts: what a process killed while it wrote them left behind. Links,
// directories and anything else stay, whatever their names. Only for a directory that
// no other process writes meanwhile. 0, or the code of the first failure (the listing,
// or a file that could not be removed and stays).
int RemoveTempSiblings(const std::string& directory,
                       const std::function<bool(std::string_view name)>& ours);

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
