#include "shared/platform/cleanablefolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// "/", the home folder, every folder its path names and every folder above it on
// disk (which differ when a link leads there).
std::vector<Identity> ProtectedFolders() {
  std::vector<Identity> folders;
  auto add = [&](const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) folders.push_back({st.st_dev, st.st_ino});
  };
  add("/");
  const std::string home = HomeFolder();
  if (home.empty()) return folders;
  for (size_t slash = home.find('/', 1); slash != std::string::npos;
       slash = home.find('/', slash + 1))
    add(home.substr(0, slash));
  add(home);
  auto at = std::make_unique<FdGuard>(open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  Identity identity;
  for (int level = 0; level < kMaxLevels && at->get() >= 0 && IdentityOf(at->get(), identity);
       ++level) {
    if (level > 0 && identity == folders.back()) break;  // ".." of "/" is "/"
    folders.push_back(identity);
    at = std::make_unique<FdGuard>(openat(at->get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return folders;
}

bool IsProtected(int fd) {
  Identity identity;
  if (!IdentityOf(fd, identity)) return true;
  const std::vector<Identity> folders = ProtectedFolders();
  return std::find(folders.begin(), folders.end(), identity) != folders.end();
}

std::unique_ptr<FdGuard> OpenRoot() {
  return std::make_unique<FdGuard>(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The text of the link that fd refers to (opened with O_PATH | O_NOFOLLOW).
bool LinkTarget(int fd, std::string& target) {
  std::string buffer(4096, '\0');
  const ssize_t length = readlinkat(fd, "", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return false;
  target.assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

CleanableFolder Result(FolderCheck check) { return {check, nullptr}; }

}  // namespace

CleanableFolder OpenCleanableFolder(const std::string& path) {
  // No name holds a NUL; the system calls would stop at it and open another folder.
  if (path.find('\0') != std::string::npos) return Result(FolderCheck::kMissing);
  if (!IsListablePath(path)) return Result(FolderCheck::kNotAbsolute);
  std::deque<std::string> parts = PartsOf(path);
  std::unique_ptr<FdGuard> at = OpenRoot();
  int links = 0;
  // Every part but the last: a directory, or a link that may be followed.
  while (parts.size() > 1 || (parts.size() == 1 && parts.front() == "..")) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (at->get() < 0) return Result(FolderCheck::kMissing);
    auto step =
        std::make_unique<FdGuard>(openat(at->get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (step->get() < 0 || fstat(step->get(), &st) != 0) return Result(FolderCheck::kMissing);
    if (S_ISDIR(st.st_mode)) {
      at = std::move(step);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) return Result(FolderCheck::kMissing);
    if (st.st_uid != geteuid() && st.st_uid != 0) return Result(FolderCheck::kForeignLink);
    std::string target;
    if (++links > kMaxLinks || !LinkTarget(step->get(), target))
      return Result(FolderCheck::kMissing);
    // The target's parts come first; an absolute target starts again at "/".
    if (target.starts_with('/')) at = OpenRoot();
    std::deque<std::string> targetParts = PartsOf(target);
    parts.insert(parts.begin(), targetParts.begin(), targetParts.end());
  }
  if (at->get() < 0) return Result(FolderCheck::kMissing);
  // The folder itself: never through a link. "/" has no last part.
  const char* last = parts.empty() ? "." : parts.front().c_str();
  auto folder = std::make_unique<FdGuard>(
      openat(at->get(), last, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (folder->get() < 0) {
    struct stat st;
    const bool link =
        fstatat(at->get(), last, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    return Result(link ? FolderCheck::kLink : FolderCheck::kMissing);
  }
  if (IsProtected(folder->get())) return Result(FolderCheck::kProtected);
  return {FolderCheck::kCleanable, std::move(folder)};
}

}  // namespace platform
