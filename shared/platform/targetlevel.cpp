#include "shared/platform/targetlevel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "shared/platform/errorcodes.h"

namespace platform {

namespace {

constexpr int kReadableFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A handle that only serves as the base of lookups: no read permission is needed.
constexpr int kSearchFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The directory at path (relative to dirFd), open for listing where that is allowed,
// else only for lookups; -1 with errno when neither.
int OpenDirectoryAt(int dirFd, const char* path, int extraFlags, bool& readable) {
  int fd = openat(dirFd, path, kReadableFlags | extraFlags);
  readable = fd >= 0;
  if (fd < 0 && errno == EACCES) fd = openat(dirFd, path, kSearchFlags | extraFlags);
  return fd;
}

// Nothing of ours can be there: no entry, or a file or a link in the level's place.
bool MeansAbsent(int err) { return err == ENOENT || err == ENOTDIR || err == ELOOP; }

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
  fd_ = OpenDirectoryAt(AT_FDCWD, root.empty() ? "." : root.c_str(), 0, readable_);
  if (fd_ < 0 && !MeansAbsent(errno)) error_ = ErrorCodeFromErrno(errno);
  size_t start = 0;
  while (fd_ >= 0 && start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string name(relative.substr(start, end - start));
    start = end + 1;
    if (name.empty() || name == ".") continue;
    const int parent = fd_;
    Open(parent, name);
    close(parent);
  }
}

TargetLevel::TargetLevel(TargetLevel& parent, const std::string& name) {
  if (!parent.present()) {
    error_ = parent.error_;
    inherited_ = error_ != 0;
    return;
  }
  Open(parent.fd_, name);
  if (error_ == kErrorAccessDenied) {
    // Opening a level for lookups needs nothing but leave to search its parent.
    if (parent.error_ == 0) parent.error_ = error_;
    inherited_ = true;
  }
}

TargetLevel::~TargetLevel() {
  if (fd_ >= 0) close(fd_);
}

void TargetLevel::Open(int parentFd, const std::string& name) {
  fd_ = -1;
  // ".." would lead out of the target.
  if (name == "..") return;
  fd_ = OpenDirectoryAt(parentFd, name.c_str(), O_NOFOLLOW, readable_);
  if (fd_ < 0 && !MeansAbsent(errno)) error_ = ErrorCodeFromErrno(errno);
}

void TargetLevel::List() {
  listed_ = true;
  if (!readable_) return;
  const int listing = dup(fd_);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  std::unordered_set<std::string> files;
  bool complete = true;
  for (;;) {
    errno = 0;
    const dirent* found = readdir(dir);
    if (!found) {
      complete = errno == 0;
      break;
    }
    if (found->d_type == DT_DIR) continue;
    if (found->d_type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(fd_, found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        complete = false;  // asked again by name, which tells why
        break;
      }
      if (S_ISDIR(st.st_mode)) continue;
    }
    files.emplace(found->d_name);
  }
  // A listing that broke off is not trusted: the names are then asked one by one.
  if (complete) files_ = std::move(files);
  closedir(dir);
}

TargetLevel::Presence TargetLevel::Find(const std::string& name) {
  if (!present()) return error_ != 0 ? Presence::Unknown : Presence::Missing;
  if (!listed_) List();
  if (files_) return files_->contains(name) ? Presence::Present : Presence::Missing;
  struct stat st;
  if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return S_ISDIR(st.st_mode) ? Presence::Missing : Presence::Present;
  if (errno == ENOENT) return Presence::Missing;
  if (error_ == 0) error_ = ErrorCodeFromErrno(errno);
  return Presence::Unknown;
}

}  // namespace platform
