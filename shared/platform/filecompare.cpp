/*
 * Compares the content of two directory entries, cheapest test first. CompareEntries examines both
 * by name and settles a file against a link, or two files of unequal size, without opening
 * anything. Link texts come from ReadLinkText; two files of equal size are opened by OpenFile and
 * read side by side by CompareFileBytes. ReadLinkText returns a plain errno value that the caller
 * still maps, while OpenFile and CompareFileBytes deliver mapped codes.
 */
#include "shared/platform/filecompare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"

namespace platform {

namespace {

// A link's text; 0 or an errno value.
int ReadLinkText(int directoryFd, const std::string& name, const struct stat& st,
                 std::string& text) {
  // One byte more than the reported size, because readlinkat cuts a long text without an error:
  // only a result shorter than the buffer is surely complete. A 5-byte text gets 6 bytes and
  // returns 5; a reported size of 0 starts with 1 byte and doubles.
  text.assign(static_cast<size_t>(st.st_size) + 1, '\0');
  for (;;) {
    const ssize_t length = readlinkat(directoryFd, name.c_str(), text.data(), text.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      return 0;
    }
    text.resize(text.size() * 2);  // the link changed or reports no size
  }
}

// Reads up to size bytes; fewer only at the end of the file. The count, or -1.
ssize_t ReadFully(int fd, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t done = read(fd, buffer + got, size - got);
    if (done == 0) break;
    if (done < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    got += static_cast<size_t>(done);
  }
  return static_cast<ssize_t>(got);
}

int CompareFileBytes(int first, int second, bool& same) {
  constexpr size_t kChunk = size_t{1} << 18;
  std::vector<char> a(kChunk), b(kChunk);
  for (;;) {
    const ssize_t gotA = ReadFully(first, a.data(), kChunk);
    // Skipped after a failed first read, so that errno below still belongs to that read.
    const ssize_t gotB = gotA < 0 ? 0 : ReadFully(second, b.data(), kChunk);
    if (gotA < 0 || gotB < 0) return ErrorCodeFromErrno(errno);
    // ReadFully stops short only at the end of a file, so unequal counts mean unequal lengths, as
    // when a file grew after its size was compared.
    if (gotA != gotB || std::memcmp(a.data(), b.data(), static_cast<size_t>(gotA)) != 0) {
      same = false;
      return 0;
    }
    if (gotA == 0) {
      same = true;
      return 0;
    }
  }
}

// The entry opened for reading without following a link, a file only: the descriptor,
// or -1 and the code why not.
int OpenFile(int directoryFd, const std::string& name, int32_t& code) {
  // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the name.
  const int fd =
      openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  code = fd < 0 ? ErrorCodeFromErrno(errno) : 0;
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0)
    code = ErrorCodeFromErrno(errno);
  else if (!S_ISREG(st.st_mode))
    code = kErrorAccessDenied;  // replaced since it was examined
  if (code == 0) return fd;
  close(fd);
  return -1;
}

}  // namespace

int CompareEntries(int firstDirectoryFd, const std::string& first, int secondDirectoryFd,
                   const std::string& second, bool& same) {
  struct stat a, b;
  if (fstatat(firstDirectoryFd, first.c_str(), &a, AT_SYMLINK_NOFOLLOW) != 0 ||
      fstatat(secondDirectoryFd, second.c_str(), &b, AT_SYMLINK_NOFOLLOW) != 0)
    return ErrorCodeFromErrno(errno);
  const bool links = S_ISLNK(a.st_mode) && S_ISLNK(b.st_mode);
  const bool files = S_ISREG(a.st_mode) && S_ISREG(b.st_mode);
  if (!links && !files) {
    if ((!S_ISREG(a.st_mode) && !S_ISLNK(a.st_mode)) ||
        (!S_ISREG(b.st_mode) && !S_ISLNK(b.st_mode)))
      return kErrorAccessDenied;
    same = false;  // a file and a link
    return 0;
  }
  if (links) {
    std::string textA, textB;
    if (const int err = ReadLinkText(firstDirectoryFd, first, a, textA))
      return ErrorCodeFromErrno(err);
    if (const int err = ReadLinkText(secondDirectoryFd, second, b, textB))
      return ErrorCodeFromErrno(err);
    same = textA == textB;
    return 0;
  }
  if (a.st_size != b.st_size) {
    same = false;
    return 0;
  }
  int32_t code = 0;
  // On failure the guard holds -1 and closes nothing.
  const FdGuard fdA(OpenFile(firstDirectoryFd, first, code));
  if (code != 0) return code;
  const FdGuard fdB(OpenFile(secondDirectoryFd, second, code));
  if (code != 0) return code;
  return CompareFileBytes(fdA.get(), fdB.get(), same);
}

}  // namespace platform
