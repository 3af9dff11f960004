#include "shared/platform/targetdirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/xattrs.h"

namespace platform {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

struct OpenDirectory {
  std::string root;
  std::string relative;
  std::optional<FdGuard> fd;
  uint64_t device = 0;
  bool inheritsAcl = false;
  bool made = false;
};

OpenDirectory opened;
int sessions = 0;

std::vector<std::string> Levels(std::string_view relative) {
  std::vector<std::string> levels;
  while (!relative.empty()) {
    const size_t slash = relative.find('/');
    const std::string_view level = relative.substr(0, slash);
    if (!level.empty() && level != ".") levels.emplace_back(level);
    if (slash == std::string_view::npos) break;
    relative.remove_prefix(slash + 1);
  }
  return levels;
}

// The source directory `height` levels above the file, when its name is `name`; empty
// otherwise.
std::string MirroredSource(std::string_view source, size_t height, std::string_view name) {
  for (size_t i = 0; i < height; ++i) {
    const size_t slash = source.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return {};
    source = source.substr(0, slash);
  }
  const size_t slash = source.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? source : source.substr(slash + 1);
  return last == name ? std::string(source) : std::string();
}

int OpenRoot(const std::string& root, int& fd) {
  const char* path = root.empty() ? "." : root.c_str();
  fd = open(path, kDirectoryFlags);
  if (fd >= 0) return 0;
  if (errno == ENOENT) {
    if (CreateDirectories(root) != 0) return kErrorDirectory;
    fd = open(path, kDirectoryFlags);
    if (fd >= 0) return 0;
  }
  // Something other than a directory is in the way: it cannot be made.
  if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return kErrorDirectory;
  return ErrorCodeFromErrno(errno);
}

// Why the level `name` below the parent could not be opened: a link in its place is
// never written through (5); a file or anything else but a link there means that the
// level cannot be made (267).
int LevelErrorCode(int parent, const std::string& name, int err) {
  if (err == ELOOP || err == ENOTDIR) {
    struct stat st;
    const bool other = fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode);
    return other ? kErrorDirectory : kErrorAccessDenied;
  }
  return ErrorCodeFromErrno(err, err == ENOENT);
}

// The attributes of the source directory on a level just made; an unreadable source
// directory has nothing to give (its files are reported when they are read).
int MirrorAttributes(const std::string& sourceDirectory, int fd) {
  FdGuard from(open(sourceDirectory.c_str(), kDirectoryFlags | O_NOFOLLOW));
  if (from.get() < 0) return 0;
  bool accessAcl = false;
  return CopyExtendedAttributes(from.get(), fd, accessAcl);
}

int OpenLevel(int parent, const std::string& name, const std::string& mirror, int& fd, bool& made) {
  made = false;
  fd = openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (fd >= 0) return 0;
  if (errno != ENOENT) return LevelErrorCode(parent, name, errno);
  made = mkdirat(parent, name.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) return kErrorDirectory;
  fd = openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (fd < 0) return LevelErrorCode(parent, name, errno);
  if (made && !mirror.empty()) {
    if (const int err = MirrorAttributes(mirror, fd)) {
      close(fd);
      fd = -1;
      unlinkat(parent, name.c_str(), AT_REMOVEDIR);
      return ErrorCodeFromErrno(err);
    }
  }
  return 0;
}

}  // namespace

int OpenTargetDirectory(const std::string& root, std::string_view relative,
                        const std::string& source, TargetDirectory& directory) {
  directory.kept = opened.fd && opened.root == root && opened.relative == relative;
  if (!directory.kept) {
    ForgetTargetDirectory();
    const std::vector<std::string> levels = Levels(relative);
    for (const std::string& level : levels)
      if (level == "..") return kErrorAccessDenied;  // would lead out of the root

    int fd = -1;
    if (const int code = OpenRoot(root, fd)) return code;
    opened.fd.emplace(fd);
    bool made = false;
    for (size_t i = 0; i < levels.size(); ++i) {
      const int code = OpenLevel(opened.fd->get(), levels[i],
                                 MirroredSource(source, levels.size() - i, levels[i]), fd, made);
      if (code != 0) {
        ForgetTargetDirectory();
        return code;
      }
      opened.fd.emplace(fd);
    }
    struct stat st;
    if (fstat(opened.fd->get(), &st) != 0) {
      const int err = errno;
      ForgetTargetDirectory();
      return ErrorCodeFromErrno(err);
    }
    opened.root = root;
    opened.relative = relative;
    opened.device = static_cast<uint64_t>(st.st_dev);
    opened.inheritsAcl = HasDefaultAcl(opened.fd->get());
    opened.made = made;
  }
  directory.fd = opened.fd->get();
  directory.device = opened.device;
  directory.inheritsAcl = opened.inheritsAcl;
  directory.made = opened.made;
  return 0;
}

bool TargetDirectoryRemoved(const TargetDirectory& directory) {
  struct stat st;
  return directory.kept && fstat(directory.fd, &st) == 0 && st.st_nlink == 0;
}

void ForgetTargetDirectory() {
  opened.fd.reset();
  opened.root.clear();
  opened.relative.clear();
}

void EndTargetDirectoryUse() {
  if (sessions == 0) ForgetTargetDirectory();
}

CopySession::CopySession() { ++sessions; }

CopySession::~CopySession() {
  if (--sessions == 0) ForgetTargetDirectory();
}

}  // namespace platform
