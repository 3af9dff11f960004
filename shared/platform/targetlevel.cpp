#include "shared/platform/targetlevel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {

namespace {

// A handle that only serves as the base of lookups: no read permission is needed.
constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

}  // namespace

TargetLevel::TargetLevel(const std::string& root, const std::string& directory) {
  std::string_view base = root;
  while (base.size() > 1 && base.ends_with('/')) base.remove_suffix(1);
  std::string_view relative = directory;
  if (base.empty()) {
    // The working directory: a relative path lies below it.
    if (relative.starts_with('/')) return;
  } else if (relative == base) {
    relative = {};
  } else if (relative.starts_with(base) &&
             (base == "/" || relative.substr(base.size()).starts_with('/'))) {
    relative.remove_prefix(base == "/" ? 1 : base.size() + 1);
  } else {
    return;
  }
  fd_ = open(root.empty() ? "." : root.c_str(), kLevelFlags);
  size_t start = 0;
  while (fd_ >= 0 && start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    Descend(std::string(relative.substr(start, end - start)));
    start = end + 1;
  }
}

TargetLevel::TargetLevel(const TargetLevel& parent, const std::string& name) {
  if (!parent.present()) return;
  fd_ = dup(parent.fd_);
  Descend(name);
}

TargetLevel::~TargetLevel() {
  if (fd_ >= 0) close(fd_);
}

void TargetLevel::Descend(const std::string& name) {
  if (name.empty() || name == ".") return;
  // ".." would lead out of the target.
  const int next = name == ".." ? -1 : openat(fd_, name.c_str(), kLevelFlags | O_NOFOLLOW);
  close(fd_);
  fd_ = next;
}

void TargetLevel::List() {
  listed_ = true;
  const int readable = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return;
  DIR* dir = fdopendir(readable);
  if (!dir) {
    close(readable);
    return;
  }
  std::unordered_set<std::string> files;
  errno = 0;
  while (const dirent* found = readdir(dir)) {
    if (found->d_type == DT_DIR) continue;
    struct stat st;
    if (found->d_type == DT_UNKNOWN &&
        (fstatat(readable, found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)))
      continue;
    files.emplace(found->d_name);
  }
  // A listing that broke off is not trusted: the names are then asked one by one.
  if (errno == 0) files_ = std::move(files);
  closedir(dir);
}

bool TargetLevel::HoldsFile(const std::string& name) {
  if (!present()) return false;
  if (!listed_) List();
  if (files_) return files_->contains(name);
  struct stat st;
  return fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform
