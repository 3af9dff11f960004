#include "shared/platform/deletetree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "shared/platform/fdguard.h"

namespace {

// "a/b/", "a/b/." and "a/b//" all name b; stripped so that O_NOFOLLOW applies to b.
std::string WithoutTrailingSeparators(std::string path) {
  for (;;) {
    if (path.size() > 1 && path.ends_with('/')) {
      path.pop_back();
    } else if (path == "/.") {
      path = "/";
    } else if (path.size() > 2 && path.ends_with("/.")) {
      path.resize(path.size() - 2);
    } else {
      return path;
    }
  }
}

struct DirectoryFacts {
  dev_t device;
  mode_t mode;
  bool mountRoot;
};

bool FactsOf(int fd, DirectoryFacts& facts) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MODE, &sx) != 0) return false;
  facts.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  facts.mode = sx.stx_mode & 07777;
  facts.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                    (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  return true;
}

int OpenDirectoryAt(int parentFd, const char* name) {
  return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

struct Entry {
  std::string name;
  unsigned char type;  // d_type; DT_UNKNOWN when the file system does not tell
};

// All entries of the directory except "." and "..", read before anything is deleted.
std::vector<Entry> EntriesOf(int dirFd) {
  std::vector<Entry> entries;
  int streamFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (streamFd < 0) return entries;
  DIR* stream = fdopendir(streamFd);
  if (stream == nullptr) {
    close(streamFd);
    return entries;
  }
  while (dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
  }
  closedir(stream);
  return entries;
}

bool IsDirectoryEntry(int dirFd, const Entry& entry) {
  if (entry.type != DT_UNKNOWN) return entry.type == DT_DIR;
  struct stat st;
  return fstatat(dirFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Runs work, which tells whether the directory is gone afterwards, with the owner's
// write permission on the directory; the old permissions come back if it is still there.
template <typename Work>
void WithOwnerWrite(int dirFd, mode_t mode, Work work) {
  bool added = (mode & S_IWUSR) == 0 && fchmod(dirFd, mode | S_IWUSR) == 0;
  bool removed = work();
  if (added && !removed) fchmod(dirFd, mode);
}

class TreeEmptier {
 public:
  explicit TreeEmptier(dev_t device) : device_(device) {}

  void EmptyDirectory(int dirFd) {
    for (const Entry& entry : EntriesOf(dirFd)) {
      if (IsDirectoryEntry(dirFd, entry)) {
        EmptyAndRemoveSubdirectory(dirFd, entry.name);
      } else if (unlinkat(dirFd, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
        ++failed_;
      }
    }
  }

  int32_t failed() const { return failed_; }

 private:
  void EmptyAndRemoveSubdirectory(int parentFd, const std::string& name) {
    // O_NOFOLLOW: a link that took the directory's place is not entered.
    FdGuard child(OpenDirectoryAt(parentFd, name.c_str()));
    DirectoryFacts facts;
    if (child.get() < 0 || !FactsOf(child.get(), facts)) {
      // Not readable: removed only if it is empty already (never a link: ENOTDIR).
      unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
      return;
    }
    if (facts.device != device_ || facts.mountRoot) return;
    WithOwnerWrite(child.get(), facts.mode, [&] {
      EmptyDirectory(child.get());
      return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    });
  }

  dev_t device_;
  int32_t failed_ = 0;
};

}  // namespace

int32_t DeleteTreeContents(const std::string& directory) {
  if (directory.empty()) return 0;
  std::string path = WithoutTrailingSeparators(directory);
  FdGuard top(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  DirectoryFacts facts;
  if (top.get() < 0 || !FactsOf(top.get(), facts)) return 0;
  TreeEmptier emptier(facts.device);
  WithOwnerWrite(top.get(), facts.mode, [&] {
    emptier.EmptyDirectory(top.get());
    return false;
  });
  return emptier.failed();
}
