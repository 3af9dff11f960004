#include "shared/platform/cleanablefolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

#include "shared/platform/datalocation.h"

namespace platform {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
// A bound for the climb from the home folder to "/".
constexpr int kMaxLevels = 4096;

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

bool IdentityOf(int fd, Identity& identity) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  identity = {st.st_dev, st.st_ino};
  return true;
}

// The parts of a path between its separators; empty parts and "." dropped.
std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

bool IsListablePath(const std::string& path) {
  if (!path.starts_with('/')) return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The errors that say a path names no directory.
bool IsMissing(int err) { return err == ENOENT || err == ENOTDIR; }

// Where the home folder's path does not lead on: it is not there, or the user may not
// pass (and so cannot empty what lies behind either).
bool OutOfReach(int err) { return IsMissing(err) || err == EACCES; }

// "/", the home folder, every folder its path names and every folder above it on
// disk (which differ when a link leads there), as far as the user can reach them.
// Returns 0, or the errno of another error that kept one of them from being known.
int ProtectedFolders(std::vector<Identity>& folders) {
  auto add = [&](const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno;
    folders.push_back({st.st_dev, st.st_ino});
    return 0;
  };
  if (const int err = add("/")) return err;
  const std::string home = HomeFolder();
  if (home.empty()) return 0;
  for (size_t slash = home.find('/', 1); slash != std::string::npos;
       slash = home.find('/', slash + 1))
    if (const int err = add(home.substr(0, slash)); err && !OutOfReach(err)) return err;
  if (const int err = add(home); err) return OutOfReach(err) ? 0 : err;
  auto at = std::make_unique<FdGuard>(open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at->get() < 0) return OutOfReach(errno) ? 0 : errno;
  for (int level = 0; level < kMaxLevels; ++level) {
    Identity identity;
    if (!IdentityOf(at->get(), identity)) return errno;
    if (level > 0 && identity == folders.back()) break;  // ".." of "/" is "/"
    folders.push_back(identity);
    at = std::make_unique<FdGuard>(openat(at->get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at->get() < 0) return OutOfReach(errno) ? 0 : errno;
  }
  return 0;
}

// 0 with the answer, or the errno that kept it from being known.
int CheckProtected(int fd, bool& isProtected) {
  Identity identity;
  if (!IdentityOf(fd, identity)) return errno;
  std::vector<Identity> folders;
  if (const int err = ProtectedFolders(folders)) return err;
  isProtected = std::find(folders.begin(), folders.end(), identity) != folders.end();
  return 0;
}

std::unique_ptr<FdGuard> OpenRoot() {
  return std::make_unique<FdGuard>(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The text of the link that fd refers to (opened with O_PATH | O_NOFOLLOW); 0 or the
// errno.
int LinkTarget(int fd, std::string& target) {
  std::string buffer(4096, '\0');
  const ssize_t length = readlinkat(fd, "", buffer.data(), buffer.size());
  if (length < 0) return errno;
  // The kernel follows no link whose text is empty or as long as a path may be.
  if (length == 0) return ENOENT;
  if (static_cast<size_t>(length) >= buffer.size()) return ENAMETOOLONG;
  target.assign(buffer.data(), static_cast<size_t>(length));
  return 0;
}

CleanableFolder Result(FolderCheck check) { return {check, nullptr}; }

CleanableFolder Unreadable(int err) { return {FolderCheck::kUnreadable, nullptr, err}; }

// What an error of opening or examining a part of the path says of the folder.
CleanableFolder Failure(int err) {
  return IsMissing(err) ? Result(FolderCheck::kMissing) : Unreadable(err);
}

}  // namespace

CleanableFolder OpenCleanableFolder(const std::string& path) {
  // No name holds a NUL; the system calls would stop at it and open another folder.
  if (path.find('\0') != std::string::npos) return Result(FolderCheck::kMissing);
  if (!IsListablePath(path)) return Result(FolderCheck::kNotAbsolute);
  std::deque<std::string> parts = PartsOf(path);
  std::unique_ptr<FdGuard> at = OpenRoot();
  if (at->get() < 0) return Unreadable(errno);
  int links = 0;
  // Every part but the last: a directory, or a link that may be followed.
  while (parts.size() > 1 || (parts.size() == 1 && parts.front() == "..")) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    auto step =
        std::make_unique<FdGuard>(openat(at->get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (step->get() < 0 || fstat(step->get(), &st) != 0) return Failure(errno);
    if (S_ISDIR(st.st_mode)) {
      at = std::move(step);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) return Result(FolderCheck::kMissing);
    if (st.st_uid != geteuid() && st.st_uid != 0) return Result(FolderCheck::kForeignLink);
    if (++links > kMaxLinks) return Result(FolderCheck::kMissing);
    std::string target;
    if (const int err = LinkTarget(step->get(), target)) return Failure(err);
    // The target's parts come first; an absolute target starts again at "/".
    if (target.starts_with('/')) {
      at = OpenRoot();
      if (at->get() < 0) return Unreadable(errno);
    }
    std::deque<std::string> targetParts = PartsOf(target);
    parts.insert(parts.begin(), targetParts.begin(), targetParts.end());
  }
  // The folder itself: never through a link. "/" has no last part.
  const char* last = parts.empty() ? "." : parts.front().c_str();
  auto folder = std::make_unique<FdGuard>(
      openat(at->get(), last, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (folder->get() < 0) {
    const int err = errno;
    struct stat st;
    const bool link =
        fstatat(at->get(), last, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    return link ? Result(FolderCheck::kLink) : Failure(err);
  }
  bool isProtected = true;
  if (const int err = CheckProtected(folder->get(), isProtected)) return Unreadable(err);
  if (isProtected) return Result(FolderCheck::kProtected);
  return {FolderCheck::kCleanable, std::move(folder)};
}

}  // namespace platform
