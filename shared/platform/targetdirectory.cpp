#include "shared/platform/targetdirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/xattrs.h"

namespace platform {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t kOwnerOnly = 0700;
constexpr mode_t kGroupAndOthers = 0077;

struct OpenDirectory {
  std::string root;
  std::string relative;
  std::optional<FdGuard> fd;
  uint64_t device = 0;
  bool inheritsAcl = false;
  bool made = false;
  TargetTraits traits;
  uid_t newOwner = 0;
  gid_t newGroup = 0;
  // Where names fold: the names the directory holds, as they stand (listed when first
  // needed).
  std::optional<std::unordered_set<std::string>> names;
};

OpenDirectory opened;
int sessions = 0;

// The roots probed while a session lives.
struct ProbedRoot {
  dev_t device;
  ino_t inode;
  TargetTraits traits;
};
std::vector<ProbedRoot> probedRoots;

std::function<int(int, mode_t)> modeChangeForTesting;

int ChangeDirectoryMode(int fd, mode_t mode) {
  if (modeChangeForTesting) return modeChangeForTesting(fd, mode);
  return fchmod(fd, mode) == 0 ? 0 : errno;
}

TargetTraits TraitsOfRoot(int rootFd) {
  struct stat st;
  if (fstat(rootFd, &st) != 0) return ProbeTargetRoot(rootFd);
  for (const ProbedRoot& probed : probedRoots)
    if (probed.device == st.st_dev && probed.inode == st.st_ino) return probed.traits;
  const TargetTraits traits = ProbeTargetRoot(rootFd);
  if (sessions > 0) probedRoots.push_back({st.st_dev, st.st_ino, traits});
  return traits;
}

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

// Gives a level just made (0700) what its source directory has: its owner and group
// where they are kept, its attributes and ACLs, and then its bits for group and others.
// A source directory that may not be read gives what its entry tells (its files are
// reported when they are read); one that is gone since leaves the level its owner's
// alone. 0 or an errno value.
int MirrorSourceDirectory(const std::string& sourceDirectory, int fd, const TargetTraits& traits) {
  FdGuard from(open(sourceDirectory.c_str(), kDirectoryFlags | O_NOFOLLOW));
  if (from.get() < 0 && errno != EACCES && errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
    return errno;
  struct stat st;
  bool known = true;
  if (from.get() >= 0) {
    if (fstat(from.get(), &st) != 0) return errno;
  } else if (lstat(sourceDirectory.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    known = false;
  } else {
    known = S_ISDIR(st.st_mode);
  }
  if (known && traits.keepsOwners && fchown(fd, st.st_uid, st.st_gid) != 0) return errno;
  CopiedAttributes copied;
  if (from.get() >= 0) {
    if (const int err = CopyExtendedAttributes(from.get(), fd, copied)) return err;
  }
  // What the level inherited from a default ACL of its parent is not its source's.
  if (const int err = copied.accessAcl ? 0 : RemoveAccessAcl(fd)) return err;
  if (const int err = copied.defaultAcl ? 0 : RemoveDefaultAcl(fd)) return err;
  if (!known || !traits.keepsModes) return 0;
  return ChangeDirectoryMode(fd, kOwnerOnly | (st.st_mode & kGroupAndOthers));
}

int OpenLevel(int parent, const std::string& name, const std::string& mirror,
              const TargetTraits& traits, int& fd, bool& made) {
  made = false;
  fd = openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (fd >= 0) return 0;
  if (errno != ENOENT) return LevelErrorCode(parent, name, errno);
  // Closed to all but the owner until it has everything of its source.
  made = mkdirat(parent, name.c_str(), mirror.empty() ? 0777 : kOwnerOnly) == 0;
  if (!made && errno != EEXIST)
    return RefusesName(parent, errno) ? kErrorInvalidName : kErrorDirectory;
  fd = openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (fd < 0) {
    const int code = LevelErrorCode(parent, name, errno);
    // Not left behind without its source's bits.
    if (made) unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    return code;
  }
  if (made && !mirror.empty()) {
    if (const int err = MirrorSourceDirectory(mirror, fd, traits)) {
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
    opened.traits = TraitsOfRoot(fd);
    bool made = false;
    for (size_t i = 0; i < levels.size(); ++i) {
      const int code =
          OpenLevel(opened.fd->get(), levels[i],
                    MirroredSource(source, levels.size() - i, levels[i]), opened.traits, fd, made);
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
    opened.newOwner = geteuid();
    opened.newGroup = (st.st_mode & S_ISGID) != 0 ? st.st_gid : getegid();
    opened.inheritsAcl = HasDefaultAcl(opened.fd->get());
    opened.made = made;
  }
  directory.fd = opened.fd->get();
  directory.device = opened.device;
  directory.inheritsAcl = opened.inheritsAcl;
  directory.made = opened.made;
  directory.traits = opened.traits;
  directory.newOwner = opened.newOwner;
  directory.newGroup = opened.newGroup;
  return 0;
}

int NarrowDirectoryBelowRoot(const std::string& root, std::string_view relative,
                             int sourceDirectoryFd) {
  const std::vector<std::string> levels = Levels(relative);
  if (levels.empty()) return 0;
  // A root that cannot be opened has nothing to narrow: the copies tell why.
  FdGuard rootFd(open(root.empty() ? "." : root.c_str(), kDirectoryFlags));
  if (rootFd.get() < 0) return 0;
  if (!TraitsOfRoot(rootFd.get()).keepsModes) return 0;
  std::optional<FdGuard> level;
  int current = rootFd.get();
  for (const std::string& name : levels) {
    if (name == "..") return kErrorAccessDenied;  // would lead out of the root
    const int next = openat(current, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
    // Missing, or a link or a file in its place: nothing of ours to narrow.
    if (next < 0)
      return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? 0 : ErrorCodeFromErrno(errno);
    level.emplace(next);
    current = next;
  }
  struct stat target, source;
  if (fstat(current, &target) != 0 || fstat(sourceDirectoryFd, &source) != 0)
    return ErrorCodeFromErrno(errno);
  const mode_t wider = target.st_mode & kGroupAndOthers & ~source.st_mode;
  if (wider == 0) return 0;
  const int err = ChangeDirectoryMode(current, (target.st_mode & 07777) & ~wider);
  return err == 0 ? 0 : ErrorCodeFromErrno(err);
}

namespace {

// The name with ASCII and Latin-1 letters (ä, É, ...) in lower case: enough to tell
// which entry a file system that folds names took another name for.
std::string Lowered(std::string_view name) {
  std::string lowered(name);
  for (size_t i = 0; i < lowered.size(); ++i) {
    const auto c = static_cast<unsigned char>(lowered[i]);
    if (c >= 'A' && c <= 'Z') {
      lowered[i] = static_cast<char>(c + ('a' - 'A'));
    } else if (c == 0xC3 && i + 1 < lowered.size()) {
      const auto next = static_cast<unsigned char>(lowered[++i]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) lowered[i] = static_cast<char>(next + 0x20);
    }
  }
  return lowered;
}

// The names of the open directory as they stand; 0 or an errno value.
int ListNames(int fd, std::unordered_set<std::string>& names) {
  const int listing = dup(fd);
  if (listing < 0) return errno;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    const int err = errno;
    close(listing);
    return err;
  }
  int err = 0;
  for (;;) {
    errno = 0;
    const dirent* found = readdir(dir);
    if (!found) {
      err = errno;
      break;
    }
    const std::string_view name = found->d_name;
    if (name != "." && name != "..") names.emplace(name);
  }
  closedir(dir);
  return err;
}

}  // namespace

int FindNameTakenByAnother(const TargetDirectory& directory, const std::string& name, bool& taken,
                           std::string& other) {
  taken = false;
  other.clear();
  if (!opened.names) {
    std::unordered_set<std::string> names;
    if (const int err = ListNames(directory.fd, names)) return err;
    opened.names = std::move(names);
  }
  if (opened.names->contains(name)) return 0;
  struct stat st;
  if (fstatat(directory.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? 0 : errno;
  taken = true;
  const std::string lowered = Lowered(name);
  for (const std::string& listed : *opened.names) {
    if (Lowered(listed) == lowered) {
      other = listed;
      break;
    }
  }
  return 0;
}

void NoteNamePlaced(const std::string& name) {
  if (opened.names) opened.names->insert(name);
}

bool RefusesName(int dirFd, int err) {
  struct stat st;
  return (err == EINVAL || err == ENOENT || err == EILSEQ) && fstat(dirFd, &st) == 0 &&
         st.st_nlink > 0;
}

bool TargetDirectoryRemoved(const TargetDirectory& directory) {
  struct stat st;
  return directory.kept && fstat(directory.fd, &st) == 0 && st.st_nlink == 0;
}

void ForgetTargetDirectory() {
  opened.fd.reset();
  opened.root.clear();
  opened.relative.clear();
  opened.names.reset();
}

void EndTargetDirectoryUse() {
  if (sessions == 0) ForgetTargetDirectory();
}

CopySession::CopySession() { ++sessions; }

CopySession::~CopySession() {
  if (--sessions > 0) return;
  ForgetTargetDirectory();
  probedRoots.clear();
}

void SetDirectoryModeChangeForTesting(std::function<int(int fd, mode_t mode)> change) {
  modeChangeForTesting = std::move(change);
}

}  // namespace platform
