/*
 * Copies the "user." attributes and POSIX ACLs of one open file to another, and tests for or
 * removes those ACLs. The copy lists the names first, then reads and sets one value at a time; an
 * error that ends it leaves the attributes already set in place.
 */
#include "shared/platform/xattrs.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

bool IsKept(std::string_view name) {
  return name.starts_with("user.") || name == kAccessAcl || name == kDefaultAcl;
}

bool Unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

// The attribute names of a file, each ended by NUL; false with errno set on failure.
bool ListNames(int fd, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size <= 0) {
      names.clear();
      return size == 0;
    }
    names.resize(static_cast<size_t>(size));
    const ssize_t got = flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      // The list may have shrunk since it was measured; stale bytes at the end would be taken for
      // names.
      names.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew in between, ask again
  }
}

// The value of one attribute; ENODATA when it went away in between.
int ReadValue(int fd, const char* name, std::vector<char>& value) {
  for (;;) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = fgetxattr(fd, name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

int RemoveAcl(int fd, const char* name) {
  if (fremovexattr(fd, name) == 0) return 0;
  // An ACL that is absent, or that the file system cannot hold, counts as removed.
  return errno == ENODATA || Unsupported(errno) ? 0 : errno;
}

}  // namespace

int CopyExtendedAttributes(int from, int to, CopiedAttributes& copied) {
  copied = {};
  std::vector<char> names;
  if (!ListNames(from, names)) {
    if (Unsupported(errno)) return 0;
    copied.readFailed = true;
    return errno;
  }
  std::vector<char> value;
  for (size_t start = 0; start < names.size();) {
    const char* name = names.data() + start;
    const std::string_view view(name);
    // Steps over the name and its NUL: for "user.a" and "user.bc", start goes 0, 7, 15.
    start += view.size() + 1;
    if (!IsKept(view)) continue;
    if (const int err = ReadValue(from, name, value)) {
      if (err == ENODATA) continue;
      copied.readFailed = true;
      return err;
    }
    if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
      // The target cannot hold this attribute: it is dropped without an error, and for an ACL the
      // flag below stays unset.
      if (Unsupported(errno)) continue;
      return errno;
    }
    if (view == kAccessAcl) copied.accessAcl = true;
    if (view == kDefaultAcl) copied.defaultAcl = true;
  }
  return 0;
}

// Size 0 asks only for the value's length; a failed call gives -1 and so reads as no ACL.
bool HasDefaultAcl(int directoryFd) { return fgetxattr(directoryFd, kDefaultAcl, nullptr, 0) > 0; }

int RemoveAccessAcl(int fd) { return RemoveAcl(fd, kAccessAcl); }

int RemoveDefaultAcl(int fd) { return RemoveAcl(fd, kDefaultAcl); }

}  // namespace platform
