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
//   FAULT_ERRNO   the errno, by name (EIO, ENOSPC, EACCES, EROFS, EDQUOT, ENOENT) or
//                 number; EIO when unset
//   FAULT_NTH     the first call that fails, counted from 1 over the calls of the
//                 chosen families that pass the folder filter; 1 when unset
//   FAULT_ONCE    "1": only that call fails; otherwise it and every later one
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
  } kNames[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EACCES", EACCES},
                {"EROFS", EROFS}, {"EDQUOT", EDQUOT}, {"ENOENT", ENOENT},
                {"EPERM", EPERM}, {"EBUSY", EBUSY},   {"ENOMEM", ENOMEM}};
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
    if (strcmp(text, kNames[i].name) == 0) return kNames[i].value;
  const int number = atoi(text);
  return number > 0 ? number : EIO;
}

static void Init(void) {
  if (state.initialised) return;
  memset(&state, 0, sizeof state);
  state.initialised = 1;
  state.error = EIO;
  state.nth = 1;
  const char* calls = getenv("FAULT_CALLS");
  if (calls) {
    char list[512];
    snprintf(list, sizeof list, "%s", calls);
    char* save = NULL;
    for (char* name = strtok_r(list, ",", &save); name; name = strtok_r(NULL, ",", &save))
      for (int f = 0; f < kFamilies; ++f)
        if (strcmp(name, kFamilyNames[f]) == 0) state.armed |= 1u << f;
  }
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
  state.active = state.armed || state.belowLength || state.report[0];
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

// ---------------------------------------------------------------- listing

DIR* opendir(const char* name) {
  typedef DIR* (*Fn)(const char*);
  REAL(Fn, opendir);
  if (FailsAt(kOpendir, "opendir", AT_FDCWD, name)) return NULL;
  return real_opendir(name);
}

DIR* fdopendir(int fd) {
  typedef DIR* (*Fn)(int);
  REAL(Fn, fdopendir);
  if (FailsOnFd(kOpendir, "fdopendir", fd)) return NULL;
  return real_fdopendir(fd);
}

struct dirent* readdir(DIR* dir) {
  typedef struct dirent* (*Fn)(DIR*);
  REAL(Fn, readdir);
  if (FailsOnFd(kReaddir, "readdir", dirfd(dir))) return NULL;
  return real_readdir(dir);
}

struct dirent64* readdir64(DIR* dir) {
  typedef struct dirent64* (*Fn)(DIR*);
  REAL(Fn, readdir64);
  if (FailsOnFd(kReaddir, "readdir64", dirfd(dir))) return NULL;
  return real_readdir64(dir);
}

ssize_t getdents64(int fd, void* buffer, size_t length) {
  typedef ssize_t (*Fn)(int, void*, size_t);
  REAL(Fn, getdents64);
  if (FailsOnFd(kReaddir, "getdents64", fd)) return -1;
  return real_getdents64(fd, buffer, length);
}

int closedir(DIR* dir) {
  typedef int (*Fn)(DIR*);
  REAL(Fn, closedir);
  const int fails = FailsOnFd(kClose, "closedir", dirfd(dir));
  const int result = real_closedir(dir);
  if (fails) {
    errno = state.error;
    return -1;
  }
  return result;
}

// ---------------------------------------------------------------- stat

#define STAT_AT(name, statType)                                               \
  int name(int dirFd, const char* path, struct statType* buffer, int flags) { \
    typedef int (*Fn)(int, const char*, struct statType*, int);               \
    REAL(Fn, name);                                                           \
    if (FailsAt(kStat, #name, dirFd, path)) return -1;                        \
    return real_##name(dirFd, path, buffer, flags);                           \
  }
STAT_AT(fstatat, stat)
STAT_AT(fstatat64, stat64)

#define STAT_PATH(name, statType)                         \
  int name(const char* path, struct statType* buffer) {   \
    typedef int (*Fn)(const char*, struct statType*);     \
    REAL(Fn, name);                                       \
    if (FailsAt(kStat, #name, AT_FDCWD, path)) return -1; \
    return real_##name(path, buffer);                     \
  }
STAT_PATH(stat, stat)
STAT_PATH(stat64, stat64)
STAT_PATH(lstat, stat)
STAT_PATH(lstat64, stat64)

#define STAT_FD(name, statType)                 \
  int name(int fd, struct statType* buffer) {   \
    typedef int (*Fn)(int, struct statType*);   \
    REAL(Fn, name);                             \
    if (FailsOnFd(kStat, #name, fd)) return -1; \
    return real_##name(fd, buffer);             \
  }
STAT_FD(fstat, stat)
STAT_FD(fstat64, stat64)

int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer) {
  typedef int (*Fn)(int, const char*, int, unsigned int, struct statx*);
  REAL(Fn, statx);
  if (FailsAt(kStat, "statx", dirFd, path)) return -1;
  return real_statx(dirFd, path, flags, mask, buffer);
}

// ---------------------------------------------------------------- open

static int TakesMode(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

#define OPEN_PATH(name)                                   \
  int name(const char* path, int flags, ...) {            \
    typedef int (*Fn)(const char*, int, ...);             \
    REAL(Fn, name);                                       \
    mode_t mode = 0;                                      \
    if (TakesMode(flags)) {                               \
      va_list args;                                       \
      va_start(args, flags);                              \
      mode = va_arg(args, mode_t);                        \
      va_end(args);                                       \
    }                                                     \
    if (FailsAt(kOpen, #name, AT_FDCWD, path)) return -1; \
    return real_##name(path, flags, mode);                \
  }
OPEN_PATH(open)
OPEN_PATH(open64)

#define OPEN_AT(name)                                     \
  int name(int dirFd, const char* path, int flags, ...) { \
    typedef int (*Fn)(int, const char*, int, ...);        \
    REAL(Fn, name);                                       \
    mode_t mode = 0;                                      \
    if (TakesMode(flags)) {                               \
      va_list args;                                       \
      va_start(args, flags);                              \
      mode = va_arg(args, mode_t);                        \
      va_end(args);                                       \
    }                                                     \
    if (FailsAt(kOpen, #name, dirFd, path)) return -1;    \
    return real_##name(dirFd, path, flags, mode);         \
  }
OPEN_AT(openat)
OPEN_AT(openat64)

// The fortified forms a program built with _FORTIFY_SOURCE calls.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirFd, const char* path, int flags);
int __openat64_2(int dirFd, const char* path, int flags);

#define OPEN_CHECKED(name)                                \
  int name(const char* path, int flags) {                 \
    typedef int (*Fn)(const char*, int);                  \
    REAL(Fn, name);                                       \
    if (FailsAt(kOpen, #name, AT_FDCWD, path)) return -1; \
    return real_##name(path, flags);                      \
  }
OPEN_CHECKED(__open_2)
OPEN_CHECKED(__open64_2)

#define OPENAT_CHECKED(name)                           \
  int name(int dirFd, const char* path, int flags) {   \
    typedef int (*Fn)(int, const char*, int);          \
    REAL(Fn, name);                                    \
    if (FailsAt(kOpen, #name, dirFd, path)) return -1; \
    return real_##name(dirFd, path, flags);            \
  }
OPENAT_CHECKED(__openat_2)
OPENAT_CHECKED(__openat64_2)

#define CREAT(name)                                       \
  int name(const char* path, mode_t mode) {               \
    typedef int (*Fn)(const char*, mode_t);               \
    REAL(Fn, name);                                       \
    if (FailsAt(kOpen, #name, AT_FDCWD, path)) return -1; \
    return real_##name(path, mode);                       \
  }
CREAT(creat)
CREAT(creat64)

// ---------------------------------------------------------------- read, write

ssize_t read(int fd, void* buffer, size_t count) {
  typedef ssize_t (*Fn)(int, void*, size_t);
  REAL(Fn, read);
  if (FailsOnFd(kRead, "read", fd)) return -1;
  return real_read(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size);
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
  typedef ssize_t (*Fn)(int, void*, size_t, size_t);
  REAL(Fn, __read_chk);
  if (FailsOnFd(kRead, "__read_chk", fd)) return -1;
  return real___read_chk(fd, buffer, count, size);
}

#define PREAD(name)                                                \
  ssize_t name(int fd, void* buffer, size_t count, off_t offset) { \
    typedef ssize_t (*Fn)(int, void*, size_t, off_t);              \
    REAL(Fn, name);                                                \
    if (FailsOnFd(kRead, #name, fd)) return -1;                    \
    return real_##name(fd, buffer, count, offset);                 \
  }
PREAD(pread)
PREAD(pread64)

ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t offset, size_t size);
ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t offset, size_t size);

#define PREAD_CHECKED(name)                                                     \
  ssize_t name(int fd, void* buffer, size_t count, off_t offset, size_t size) { \
    typedef ssize_t (*Fn)(int, void*, size_t, off_t, size_t);                   \
    REAL(Fn, name);                                                             \
    if (FailsOnFd(kRead, #name, fd)) return -1;                                 \
    return real_##name(fd, buffer, count, offset, size);                        \
  }
PREAD_CHECKED(__pread_chk)
PREAD_CHECKED(__pread64_chk)

ssize_t write(int fd, const void* buffer, size_t count) {
  typedef ssize_t (*Fn)(int, const void*, size_t);
  REAL(Fn, write);
  if (FailsOnFd(kWrite, "write", fd)) return -1;
  return real_write(fd, buffer, count);
}

#define PWRITE(name)                                                     \
  ssize_t name(int fd, const void* buffer, size_t count, off_t offset) { \
    typedef ssize_t (*Fn)(int, const void*, size_t, off_t);              \
    REAL(Fn, name);                                                      \
    if (FailsOnFd(kWrite, #name, fd)) return -1;                         \
    return real_##name(fd, buffer, count, offset);                       \
  }
PWRITE(pwrite)
PWRITE(pwrite64)

// ---------------------------------------------------------------- copy, clone

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                        unsigned int flags) {
  typedef ssize_t (*Fn)(int, off64_t*, int, off64_t*, size_t, unsigned int);
  REAL(Fn, copy_file_range);
  if (FailsOnTwoFds(kCopy, "copy_file_range", in, out)) return -1;
  return real_copy_file_range(in, inOffset, out, outOffset, length, flags);
}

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

#define SYNC_FD(name)                           \
  int name(int fd) {                            \
    typedef int (*Fn)(int);                     \
    REAL(Fn, name);                             \
    if (FailsOnFd(kSync, #name, fd)) return -1; \
    return real_##name(fd);                     \
  }
SYNC_FD(fsync)
SYNC_FD(fdatasync)
SYNC_FD(syncfs)

// ---------------------------------------------------------------- rename, link

int rename(const char* from, const char* to) {
  typedef int (*Fn)(const char*, const char*);
  REAL(Fn, rename);
  if (FailsOnTwo(kRename, "rename", AT_FDCWD, from, AT_FDCWD, to)) return -1;
  return real_rename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  typedef int (*Fn)(int, const char*, int, const char*);
  REAL(Fn, renameat);
  if (FailsOnTwo(kRename, "renameat", fromDir, from, toDir, to)) return -1;
  return real_renameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  typedef int (*Fn)(int, const char*, int, const char*, unsigned int);
  REAL(Fn, renameat2);
  if (FailsOnTwo(kRename, "renameat2", fromDir, from, toDir, to)) return -1;
  return real_renameat2(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  typedef int (*Fn)(const char*, const char*);
  REAL(Fn, link);
  if (FailsAt(kLink, "link", AT_FDCWD, to)) return -1;
  return real_link(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  typedef int (*Fn)(int, const char*, int, const char*, int);
  REAL(Fn, linkat);
  if (FailsAt(kLink, "linkat", toDir, to)) return -1;
  return real_linkat(fromDir, from, toDir, to, flags);
}

int symlinkat(const char* content, int dirFd, const char* path) {
  typedef int (*Fn)(const char*, int, const char*);
  REAL(Fn, symlinkat);
  if (FailsAt(kLink, "symlinkat", dirFd, path)) return -1;
  return real_symlinkat(content, dirFd, path);
}

// ---------------------------------------------------------------- mkdir, unlink, close

int mkdir(const char* path, mode_t mode) {
  typedef int (*Fn)(const char*, mode_t);
  REAL(Fn, mkdir);
  if (FailsAt(kMkdir, "mkdir", AT_FDCWD, path)) return -1;
  return real_mkdir(path, mode);
}

int mkdirat(int dirFd, const char* path, mode_t mode) {
  typedef int (*Fn)(int, const char*, mode_t);
  REAL(Fn, mkdirat);
  if (FailsAt(kMkdir, "mkdirat", dirFd, path)) return -1;
  return real_mkdirat(dirFd, path, mode);
}

int unlink(const char* path) {
  typedef int (*Fn)(const char*);
  REAL(Fn, unlink);
  if (FailsAt(kUnlink, "unlink", AT_FDCWD, path)) return -1;
  return real_unlink(path);
}

int unlinkat(int dirFd, const char* path, int flags) {
  typedef int (*Fn)(int, const char*, int);
  REAL(Fn, unlinkat);
  if (FailsAt(kUnlink, "unlinkat", dirFd, path)) return -1;
  return real_unlinkat(dirFd, path, flags);
}

int rmdir(const char* path) {
  typedef int (*Fn)(const char*);
  REAL(Fn, rmdir);
  if (FailsAt(kUnlink, "rmdir", AT_FDCWD, path)) return -1;
  return real_rmdir(path);
}

int close(int fd) {
  typedef int (*Fn)(int);
  REAL(Fn, close);
  const int fails = FailsOnFd(kClose, "close", fd);
  const int result = real_close(fd);
  if (fails) {
    errno = state.error;
    return -1;
  }
  return result;
}

// ---------------------------------------------------------------- attributes

int fchmod(int fd, mode_t mode) {
  typedef int (*Fn)(int, mode_t);
  REAL(Fn, fchmod);
  if (FailsOnFd(kAttrs, "fchmod", fd)) return -1;
  return real_fchmod(fd, mode);
}

int fchmodat(int dirFd, const char* path, mode_t mode, int flags) {
  typedef int (*Fn)(int, const char*, mode_t, int);
  REAL(Fn, fchmodat);
  if (FailsAt(kAttrs, "fchmodat", dirFd, path)) return -1;
  return real_fchmodat(dirFd, path, mode, flags);
}

int futimens(int fd, const struct timespec times[2]) {
  typedef int (*Fn)(int, const struct timespec*);
  REAL(Fn, futimens);
  if (FailsOnFd(kAttrs, "futimens", fd)) return -1;
  return real_futimens(fd, times);
}

int utimensat(int dirFd, const char* path, const struct timespec times[2], int flags) {
  typedef int (*Fn)(int, const char*, const struct timespec*, int);
  REAL(Fn, utimensat);
  if (FailsAt(kAttrs, "utimensat", dirFd, path)) return -1;
  return real_utimensat(dirFd, path, times, flags);
}

int ftruncate(int fd, off_t length) {
  typedef int (*Fn)(int, off_t);
  REAL(Fn, ftruncate);
  if (FailsOnFd(kAttrs, "ftruncate", fd)) return -1;
  return real_ftruncate(fd, length);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  typedef int (*Fn)(int, const char*, const void*, size_t, int);
  REAL(Fn, fsetxattr);
  if (FailsOnFd(kAttrs, "fsetxattr", fd)) return -1;
  return real_fsetxattr(fd, name, value, size, flags);
}
