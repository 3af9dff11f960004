/*
 * Learns what a file system keeps by trying it on one empty file. Each helper makes a change
 * through the open descriptor, then reads the attributes back, since a call may succeed without
 * effect. The owner is tried only once the mode has proved to stick, and the name lookup comes
 * last, while the file still exists.
 */
#include "shared/platform/targetroot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "shared/platform/fdguard.h"
#include "shared/platform/tempname.h"

namespace platform {

namespace {

constexpr mode_t kProbeMode = 0600;
constexpr mode_t kChangedMode = 0604;
constexpr uid_t kProbeOwner = 65534;

// The name with the case of every ASCII letter turned round.
std::string OtherCase(const std::string& name) {
  std::string turned = name;
  for (char& c : turned) {
    // The character functions need a value in the unsigned char range; a plain char of a UTF-8
    // name may be negative.
    const auto byte = static_cast<unsigned char>(c);
    if (std::islower(byte))
      c = static_cast<char>(std::toupper(byte));
    else if (std::isupper(byte))
      c = static_cast<char>(std::tolower(byte));
  }
  return turned;
}

// A refusal (EPERM) or a change without effect says that the file system does not keep
// it; another failure says nothing, and the copies then try and report.
bool KeepsModes(int fd) {
  if (fchmod(fd, kChangedMode) != 0) return errno != EPERM;
  struct stat changed;
  return fstat(fd, &changed) != 0 || (changed.st_mode & 07777) == kChangedMode;
}

bool KeepsOwners(int fd) {
  struct stat made;
  if (fstat(fd, &made) != 0) return geteuid() == 0;
  // The new ids must differ from the present ones, or an ignored change would look kept: a file
  // owned by 65534 is given 65533.
  const uid_t owner = made.st_uid == kProbeOwner ? kProbeOwner - 1 : kProbeOwner;
  const gid_t group = made.st_gid == kProbeOwner ? kProbeOwner - 1 : kProbeOwner;
  if (fchown(fd, owner, group) != 0) return errno != EPERM;
  struct stat changed;
  return fstat(fd, &changed) != 0 || (changed.st_uid == owner && changed.st_gid == group);
}

}  // namespace

TargetTraits ProbeTargetRoot(int rootFd) {
  TargetTraits traits;
  traits.keepsOwners = geteuid() == 0;
  int fd = -1;
  std::string temp;
  // The name has no directory part, so it resolves against rootFd here, in the guard and in the
  // lookup.
  if (CreateAtTempName(std::string(kTargetProbeName), temp, [&](const std::string& name) {
        fd = openat(rootFd, name.c_str(),
                    O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kProbeMode);
        return fd < 0 ? errno : 0;
      }) != 0)
    return traits;
  const FdGuard probe(fd);
  // Declared after probe, so the name is removed before the descriptor closes.
  const TempEntryGuard removed(temp, rootFd);

  traits.keepsModes = KeepsModes(fd);
  traits.keepsOwners = traits.keepsModes && KeepsOwners(fd);
  struct stat other;
  traits.foldsNames = fstatat(rootFd, OtherCase(temp).c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(other.st_mode) && other.st_size == 0;
  return traits;
}

}  // namespace platform
