// A library preloaded into a test program (LD_PRELOAD) that makes chosen file calls
// fail with a chosen errno, so that the tests see how the programs meet a failing disk.
//
// Configured by the environment, read at the first call:
//   FAULT_CALLS   families of calls that fail, separated by ","; unset: none fails
//                 (the library only counts). The families and the calls they hold:
//                   opendir  opendir fdopendir
//                   readdir  readdir readdir64 getdents64
//                   stat     stat lstat fstat fstatat statx (and their 64 variants)
//                   open     open openat creat (64 and fortified variants)
//                   read     read pread (64 and fortified variants)
//                   write    write pwrite (64 variants)
//                   copy     copy_file_range
//                   clone    ioctl FICLONE and FICLONERANGE (other requests pass)
//                   sync     fsync fdatasync syncfs
//                   rename   rename renameat renameat2
//                   link     link linkat symlinkat
//                   mkdir    mkdir mkdirat
//                   close    close closedir (the descriptor is closed all the same,
//                            as the kernel does when close reports an error)
//                   unlink   unlink unlinkat rmdir
//                   attrs    fchmod fchmodat futimens utimensat ftruncate fsetxattr
//   FAULT_ERRNO   the errno, by name (EIO, ENOSPC, EACCES, EINTR, EROFS, EDQUOT, ENOENT,
//                 ...) or number; EIO when unset
//   FAULT_NTH     the first call that fails, counted from 1 over the calls of the
//                 chosen families that pass the folder filter; 1 when unset
//   FAULT_ONCE    "1": only that call fails; otherwise it and every later one
//   FAULT_REFUSE  families of calls that a file system lacks, separated by ",": every
//                 call of them fails with EXDEV, as the fast copy and the clone do
//                 between two file systems. Refused calls are neither counted nor
//                 failed as faults.
//   FAULT_CHUNK   the most bytes a call moves (read, pread, write, pwrite,
//                 copy_file_range): a larger request moves only that much, as the
//                 kernel may, so that one file takes several calls; unset: no limit
//   FAULT_BELOW   only calls on entries below this folder (or the folder itself) are
//                 counted and failed; unset: every call. Give it as the kernel names it
//                 (no link, no "." or ".." parts, no trailing "/").
//   FAULT_REPORT  a file written when the process ends: a line "<family> <calls>"
//                 per family with the number of its calls that passed the filter, a
//                 line "injected <n>", then "fault <call> <path>" for each failed
//                 call (the first 50)
//
// Which entry a call concerns:
//   - a call with a path: that path, made absolute with the working directory or
//     with the path of the directory descriptor of an *at call; nothing is resolved
//     beyond that (no links, no "..");
//   - a call on a descriptor (read, write, fstat, fsync, close, ioctl, fchmod,
//     getdents64, copy_file_range: either descriptor), or on a DIR stream: the path
//     the kernel gives for the descriptor at the moment of the call
//     (/proc/self/fd/N). A descriptor opened below the folder is below it as long as
//     its entry stays there; an unnamed file (O_TMPFILE) or a deleted one is below
//     the folder that holds it.
// A process that forks can give each child its own fault: the child sets the variables
// and calls FaultInjectionConfigure (found with dlsym), which forgets what was counted
// and reads them afresh; the child's report is written when it ends.
//
// Calls that glibc makes inside itself (fopen's open, opendir's open) are not seen:
// only calls through the dynamic symbol table are.
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

enum Family {
  kOpendir,
  kReaddir,
  kStat,
  kOpen,
  kRead,
  kWrite,
  kCopy,
  kClone,
  kSync,
  kRename,
  kLink,
  kMkdir,
  kClose,
  kUnlink,
  kAttrs,
  kFamilies
};

static const char* const kFamilyNames[kFamilies] = {
    "opendir", "readdir", "stat", "open",  "read",  "write",  "copy", "clone",
    "sync",    "rename",  "link", "mkdir", "close", "unlink", "attrs"};

enum { kMaxLoggedFaults = 50 };

static struct {
  int initialised;
  int active;      // a filter, a family or a report is set: calls are looked at
  unsigned armed;  // bit per family
  unsigned refused;
  size_t chunk;
  int error;
  long nth;
  int once;
  char below[4096];
  size_t belowLength;
  char report[4096];
  long calls[kFamilies];
  long armedCalls;
  long injected;
  char faults[kMaxLoggedFaults][320];
} state;

static int ErrnoByName(const char* text) {
  static const struct {
    const char* name;
    int value;
  } kNames[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EINTR", EINTR},
                {"EROFS", EROFS}, {"EDQUOT", EDQUOT}, {"ENOENT", ENOENT}, {"EPERM", EPERM},
                {"EBUSY", EBUSY}, {"ENOMEM", ENOMEM}, {"EXDEV", EXDEV}};
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
    if (strcmp(text, kNames[i].name) == 0) return kNames[i].value;
  const int number = atoi(text);
  return number > 0 ? number : EIO;
}

// The families a variable names, a bit per family.
static unsigned FamiliesIn(const char* variable) {
  const char* names = getenv(variable);
  if (!names) return 0;
  unsigned families = 0;
  char list[512];
  snprintf(list, sizeof list, "%s", names);
  char* save = NULL;
  for (char* name = strtok_r(list, ",", &save); name; name = strtok_r(NULL, ",", &save))
    for (int f = 0; f < kFamilies; ++f)
      if (strcmp(name, kFamilyNames[f]) == 0) families |= 1u << f;
  return families;
}

static void Init(void) {
  if (state.initialised) return;
  memset(&state, 0, sizeof state);
  state.initialised = 1;
  state.error = EIO;
  state.nth = 1;
  state.armed = FamiliesIn("FAULT_CALLS");
  state.refused = FamiliesIn("FAULT_REFUSE");
  const char* chunk = getenv("FAULT_CHUNK");
  if (chunk && atol(chunk) > 0) state.chunk = (size_t)atol(chunk);
  const char* error = getenv("FAULT_ERRNO");
  if (error) state.error = ErrnoByName(error);
  const char* nth = getenv("FAULT_NTH");
  if (nth && atol(nth) > 0) state.nth = atol(nth);
  const char* once = getenv("FAULT_ONCE");
  state.once = once && strcmp(once, "1") == 0;
  const char* below = getenv("FAULT_BELOW");
  if (below) {
    snprintf(state.below, sizeof state.below, "%s", below);
    state.belowLength = strlen(state.below);
    while (state.belowLength > 1 && state.below[state.belowLength - 1] == '/')
      state.below[--state.belowLength] = '\0';
  }
  const char* report = getenv("FAULT_REPORT");
  if (report) snprintf(state.report, sizeof state.report, "%s", report);
  state.active =
      state.armed || state.refused || state.chunk || state.belowLength || state.report[0];
}

void FaultInjectionConfigure(void);
void FaultInjectionConfigure(void) {
  state.initialised = 0;
  Init();
}

// Writes the report with raw system calls, so nothing of it passes the wrappers.
static void WriteReportText(int fd, const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    const long done = syscall(SYS_write, fd, text, left);
    if (done <= 0) return;
    text += done;
    left -= (size_t)done;
  }
}

__attribute__((destructor)) static void WriteReport(void) {
  if (!state.initialised || !state.report[0]) return;
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, state.report,
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[400];
  for (int f = 0; f < kFamilies; ++f) {
    snprintf(line, sizeof line, "%s %ld\n", kFamilyNames[f], state.calls[f]);
    WriteReportText(fd, line);
  }
  snprintf(line, sizeof line, "injected %ld\n", state.injected);
  WriteReportText(fd, line);
  for (long i = 0; i < state.injected && i < kMaxLoggedFaults; ++i) {
    snprintf(line, sizeof line, "fault %s\n", state.faults[i]);
    WriteReportText(fd, line);
  }
  syscall(SYS_close, fd);
}

// ---------------------------------------------------------------- which entry

typedef char PathBuffer[4096];

static void FdPath(int fd, PathBuffer path) {
  path[0] = '\0';
  if (fd == AT_FDCWD) {
    if (!getcwd(path, sizeof(PathBuffer))) path[0] = '\0';
    return;
  }
  char link[32];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof(PathBuffer) - 1);
  path[length > 0 ? length : 0] = '\0';
}

static void AtPath(int dirFd, const char* name, PathBuffer path) {
  if (!name) name = "";
  if (name[0] == '/') {
    snprintf(path, sizeof(PathBuffer), "%s", name);
    return;
  }
  FdPath(dirFd, path);
  if (name[0] == '\0') return;
  const size_t length = strlen(path);
  snprintf(path + length, sizeof(PathBuffer) - length, "%s%s",
           length > 0 && path[length - 1] == '/' ? "" : "/", name);
}

static int IsBelow(const char* path) {
  if (state.belowLength == 0) return 1;
  if (strncmp(path, state.below, state.belowLength) != 0) return 0;
  const char next = path[state.belowLength];
  return next == '\0' || next == '/' || strcmp(state.below, "/") == 0;
}

// True when this call is to fail; errno is then set. The path is the entry's.
static int Fails(enum Family family, const char* call, const char* path) {
  if (!IsBelow(path)) return 0;
  if (state.refused & (1u << family)) {
    errno = EXDEV;
    return 1;
  }
  ++state.calls[family];
  if (!(state.armed & (1u << family))) return 0;
  const long number = ++state.armedCalls;
  if (number < state.nth || (state.once && number > state.nth)) return 0;
  if (state.injected < kMaxLoggedFaults)
    snprintf(state.faults[state.injected], sizeof state.faults[0], "%s %.300s", call, path);
  ++state.injected;
  errno = state.error;
  return 1;
}

static int FailsAt(enum Family family, const char* call, int dirFd, const char* name) {
  Init();
  if (!state.active) return 0;
  PathBuffer path;
  AtPath(dirFd, name, path);
  return Fails(family, call, path);
}

static int FailsOnFd(enum Family family, const char* call, int fd) {
  Init();
  if (!state.active) return 0;
  PathBuffer path;
  FdPath(fd, path);
  return Fails(family, call, path);
}

// Either of two paths below the folder makes the call count.
static int FailsOnTwo(enum Family family, const char* call, int fd1, const char* name1, int fd2,
                      const char* name2) {
  Init();
  if (!state.active) return 0;
  PathBuffer first, second;
  AtPath(fd1, name1, first);
  AtPath(fd2, name2, second);
  return Fails(family, call, IsBelow(first) ? first : second);
}

static int FailsOnTwoFds(enum Family family, const char* call, int fd1, int fd2) {
  Init();
  if (!state.active) return 0;
  PathBuffer first, second;
  FdPath(fd1, first);
  FdPath(fd2, second);
  return Fails(family, call, IsBelow(first) ? first : second);
}

// The count a call that moves data passes on: at most FAULT_CHUNK bytes of an entry
// below the folder. Evaluated after the call's Fails..., which reads the settings.
static size_t Chunked(int fd, size_t count) {
  if (state.chunk == 0 || count <= state.chunk) return count;
  PathBuffer path;
  FdPath(fd, path);
  return IsBelow(path) ? state.chunk : count;
}

static size_t ChunkedOnTwoFds(int fd1, int fd2, size_t count) {
  const size_t first = Chunked(fd1, count);
  return first < count ? first : Chunked(fd2, count);
}

// The next definition of a symbol, after this library. A missing one ends the process:
// the test that preloads the library cannot mean it.
static void* Next(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (!found) {
    static const char kText[] = "faultinject: a call is missing in the C library\n";
    syscall(SYS_write, 2, kText, sizeof kText - 1);
    abort();
  }
  return found;
}

#define REAL(type, name)                        \
  static type real_##name;                      \
  if (!real_##name) {                           \
    void* found = Next(#name);                  \
    memcpy(&real_##name, &found, sizeof found); \
  }

// A wrapper of the call `name` with the parameters `params`: it returns `failed` when
// the expression `fails` (of the parameters and `call`, the call's name) says so, and
// calls on otherwise.
#define WRAP(Ret, failed, name, params, args, fails) \
  Ret name params {                                  \
    typedef Ret(*Fn) params;                         \
    REAL(Fn, name);                                  \
    const char* const call = #name;                  \
    if (fails) return failed;                        \
    return real_##name args;                         \
  }

// ---------------------------------------------------------------- listing

WRAP(DIR*, NULL, opendir, (const char* path), (path), FailsAt(kOpendir, call, AT_FDCWD, path))
WRAP(DIR*, NULL, fdopendir, (int fd), (fd), FailsOnFd(kOpendir, call, fd))
WRAP(struct dirent*, NULL, readdir, (DIR * dir), (dir), FailsOnFd(kReaddir, call, dirfd(dir)))
WRAP(struct dirent64*, NULL, readdir64, (DIR * dir), (dir), FailsOnFd(kReaddir, call, dirfd(dir)))
WRAP(ssize_t, -1, getdents64, (int fd, void* buffer, size_t length), (fd, buffer, length),
     FailsOnFd(kReaddir, call, fd))

// ---------------------------------------------------------------- stat

#define STAT_AT(name, Buffer)                                                   \
  WRAP(int, -1, name, (int dirFd, const char* path, Buffer* buffer, int flags), \
       (dirFd, path, buffer, flags), FailsAt(kStat, call, dirFd, path))
#define STAT_PATH(name, Buffer)                                           \
  WRAP(int, -1, name, (const char* path, Buffer* buffer), (path, buffer), \
       FailsAt(kStat, call, AT_FDCWD, path))
#define STAT_FD(name, Buffer) \
  WRAP(int, -1, name, (int fd, Buffer* buffer), (fd, buffer), FailsOnFd(kStat, call, fd))

STAT_AT(fstatat, struct stat)
STAT_AT(fstatat64, struct stat64)
STAT_PATH(stat, struct stat)
STAT_PATH(stat64, struct stat64)
STAT_PATH(lstat, struct stat)
STAT_PATH(lstat64, struct stat64)
STAT_FD(fstat, struct stat)
STAT_FD(fstat64, struct stat64)
WRAP(int, -1, statx,
     (int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer),
     (dirFd, path, flags, mask, buffer), FailsAt(kStat, call, dirFd, path))

// ---------------------------------------------------------------- open

static int TakesMode(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

// The mode argument of open and openat, present with O_CREAT and O_TMPFILE.
#define MODE_ARGUMENT(flags)     \
  mode_t mode = 0;               \
  if (TakesMode(flags)) {        \
    va_list args;                \
    va_start(args, flags);       \
    mode = va_arg(args, mode_t); \
    va_end(args);                \
  }

#define OPEN_PATH(name)                                   \
  int name(const char* path, int flags, ...) {            \
    typedef int (*Fn)(const char*, int, ...);             \
    REAL(Fn, name);                                       \
    MODE_ARGUMENT(flags)                                  \
    if (FailsAt(kOpen, #name, AT_FDCWD, path)) return -1; \
    return real_##name(path, flags, mode);                \
  }
#define OPEN_AT(name)                                     \
  int name(int dirFd, const char* path, int flags, ...) { \
    typedef int (*Fn)(int, const char*, int, ...);        \
    REAL(Fn, name);                                       \
    MODE_ARGUMENT(flags)                                  \
    if (FailsAt(kOpen, #name, dirFd, path)) return -1;    \
    return real_##name(dirFd, path, flags, mode);         \
  }
OPEN_PATH(open)
OPEN_PATH(open64)
OPEN_AT(openat)
OPEN_AT(openat64)

// The fortified forms a program built with _FORTIFY_SOURCE calls.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirFd, const char* path, int flags);
int __openat64_2(int dirFd, const char* path, int flags);
#define OPEN_CHECKED(name)                                          \
  WRAP(int, -1, name, (const char* path, int flags), (path, flags), \
       FailsAt(kOpen, call, AT_FDCWD, path))
#define OPENAT_CHECKED(name)                                                          \
  WRAP(int, -1, name, (int dirFd, const char* path, int flags), (dirFd, path, flags), \
       FailsAt(kOpen, call, dirFd, path))
OPEN_CHECKED(__open_2)
OPEN_CHECKED(__open64_2)
OPENAT_CHECKED(__openat_2)
OPENAT_CHECKED(__openat64_2)

#define CREAT(name)                                                  \
  WRAP(int, -1, name, (const char* path, mode_t mode), (path, mode), \
       FailsAt(kOpen, call, AT_FDCWD, path))
CREAT(creat)
CREAT(creat64)

// ---------------------------------------------------------------- read, write

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size);
ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t offset, size_t size);
ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t offset, size_t size);

WRAP(ssize_t, -1, read, (int fd, void* buffer, size_t count), (fd, buffer, Chunked(fd, count)),
     FailsOnFd(kRead, call, fd))
WRAP(ssize_t, -1, __read_chk, (int fd, void* buffer, size_t count, size_t size),
     (fd, buffer, Chunked(fd, count), size), FailsOnFd(kRead, call, fd))
#define PREAD(name)                                                           \
  WRAP(ssize_t, -1, name, (int fd, void* buffer, size_t count, off_t offset), \
       (fd, buffer, Chunked(fd, count), offset), FailsOnFd(kRead, call, fd))
#define PREAD_CHECKED(name)                                                                \
  WRAP(ssize_t, -1, name, (int fd, void* buffer, size_t count, off_t offset, size_t size), \
       (fd, buffer, Chunked(fd, count), offset, size), FailsOnFd(kRead, call, fd))
PREAD(pread)
PREAD(pread64)
PREAD_CHECKED(__pread_chk)
PREAD_CHECKED(__pread64_chk)

WRAP(ssize_t, -1, write, (int fd, const void* buffer, size_t count),
     (fd, buffer, Chunked(fd, count)), FailsOnFd(kWrite, call, fd))
#define PWRITE(name)                                                                \
  WRAP(ssize_t, -1, name, (int fd, const void* buffer, size_t count, off_t offset), \
       (fd, buffer, Chunked(fd, count), offset), FailsOnFd(kWrite, call, fd))
PWRITE(pwrite)
PWRITE(pwrite64)

// ---------------------------------------------------------------- copy, clone

WRAP(ssize_t, -1, copy_file_range,
     (int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length, unsigned int flags),
     (in, inOffset, out, outOffset, ChunkedOnTwoFds(in, out, length), flags),
     FailsOnTwoFds(kCopy, call, in, out))

int ioctl(int fd, unsigned long request, ...) {
  typedef int (*Fn)(int, unsigned long, ...);
  REAL(Fn, ioctl);
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if ((request == FICLONE || request == FICLONERANGE) && FailsOnFd(kClone, "ioctl", fd)) return -1;
  return real_ioctl(fd, request, argument);
}

// ---------------------------------------------------------------- sync

#define SYNC_FD(name) WRAP(int, -1, name, (int fd), (fd), FailsOnFd(kSync, call, fd))
SYNC_FD(fsync)
SYNC_FD(fdatasync)
SYNC_FD(syncfs)

// ---------------------------------------------------------------- rename, link

WRAP(int, -1, rename, (const char* from, const char* to), (from, to),
     FailsOnTwo(kRename, call, AT_FDCWD, from, AT_FDCWD, to))
WRAP(int, -1, renameat, (int fromDir, const char* from, int toDir, const char* to),
     (fromDir, from, toDir, to), FailsOnTwo(kRename, call, fromDir, from, toDir, to))
WRAP(int, -1, renameat2,
     (int fromDir, const char* from, int toDir, const char* to, unsigned int flags),
     (fromDir, from, toDir, to, flags), FailsOnTwo(kRename, call, fromDir, from, toDir, to))
WRAP(int, -1, link, (const char* from, const char* to), (from, to),
     FailsAt(kLink, call, AT_FDCWD, to))
WRAP(int, -1, linkat, (int fromDir, const char* from, int toDir, const char* to, int flags),
     (fromDir, from, toDir, to, flags), FailsAt(kLink, call, toDir, to))
WRAP(int, -1, symlinkat, (const char* content, int dirFd, const char* path), (content, dirFd, path),
     FailsAt(kLink, call, dirFd, path))

// ---------------------------------------------------------------- mkdir, unlink

WRAP(int, -1, mkdir, (const char* path, mode_t mode), (path, mode),
     FailsAt(kMkdir, call, AT_FDCWD, path))
WRAP(int, -1, mkdirat, (int dirFd, const char* path, mode_t mode), (dirFd, path, mode),
     FailsAt(kMkdir, call, dirFd, path))
WRAP(int, -1, unlink, (const char* path), (path), FailsAt(kUnlink, call, AT_FDCWD, path))
WRAP(int, -1, unlinkat, (int dirFd, const char* path, int flags), (dirFd, path, flags),
     FailsAt(kUnlink, call, dirFd, path))
WRAP(int, -1, rmdir, (const char* path), (path), FailsAt(kUnlink, call, AT_FDCWD, path))

// ---------------------------------------------------------------- close

// The descriptor or stream is released all the same, as the kernel does.
#define CLOSE(name, Handle, fdOf)                             \
  int name(Handle handle) {                                   \
    typedef int (*Fn)(Handle);                                \
    REAL(Fn, name);                                           \
    const int fails = FailsOnFd(kClose, #name, fdOf(handle)); \
    const int result = real_##name(handle);                   \
    if (!fails) return result;                                \
    errno = state.error;                                      \
    return -1;                                                \
  }
#define SAME_FD(fd) (fd)
CLOSE(close, int, SAME_FD)
CLOSE(closedir, DIR*, dirfd)

// ---------------------------------------------------------------- attributes

WRAP(int, -1, fchmod, (int fd, mode_t mode), (fd, mode), FailsOnFd(kAttrs, call, fd))
WRAP(int, -1, fchmodat, (int dirFd, const char* path, mode_t mode, int flags),
     (dirFd, path, mode, flags), FailsAt(kAttrs, call, dirFd, path))
WRAP(int, -1, futimens, (int fd, const struct timespec times[2]), (fd, times),
     FailsOnFd(kAttrs, call, fd))
WRAP(int, -1, utimensat, (int dirFd, const char* path, const struct timespec times[2], int flags),
     (dirFd, path, times, flags), FailsAt(kAttrs, call, dirFd, path))
WRAP(int, -1, ftruncate, (int fd, off_t length), (fd, length), FailsOnFd(kAttrs, call, fd))
WRAP(int, -1, fsetxattr, (int fd, const char* name, const void* value, size_t size, int flags),
     (fd, name, value, size, flags), FailsOnFd(kAttrs, call, fd))
