// Helpers for file-system tests: listings, stat, sockets, file times, a small tmpfs.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Names in a directory, sorted (hidden ones included).
std::vector<std::string> ListNames(const std::string& directory);

// Every entry below a directory as "relative path" for directories, "relative path =
// content" for files and "relative path -> link text" for links, sorted.
std::vector<std::string> TreeListing(const std::string& root);

// lstat of a path; fails the calling test when there is none.
struct stat StatOf(const std::string& path);

// Makes a Unix domain socket entry at the path (nobody listens on it); fails the
// calling test when it cannot.
void MakeSocket(const std::string& path);

// Sets last-access and last-write time without following links.
void SetTimes(const std::string& path, std::time_t seconds, long nanoseconds);

// The lines of a file whose lines all end with CR LF; a line end missing after the
// last line is kept as "<no CR LF>" so that a test sees it.
std::vector<std::string> CrLfLines(const std::string& bytes);

// The bytes of the file at the path; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// Waits until the file system that holds the directory stamps a change later than the
// moment (nanoseconds since the epoch): the clock it stamps by may lag the real time by
// a tick. Fails the calling test when that does not happen within ten seconds.
void WaitForFileStampsAfter(const std::string& directory, int64_t moment);
// Waits until the file systems' clock has passed every change made so far (it stamps a
// file in the directory and waits for that stamp to lie in the past, a few milliseconds
// at most) and returns that clock's time (FileStampClockNow): what a run that begins now
// takes for the moment it began.
int64_t FileStampClockAfterChangesIn(const std::string& directory);

// Seconds since the epoch of a local calendar time.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

// A local calendar day counted from today by the real clock (1: tomorrow). A time on a
// later day lies after every change time a test makes, however late it runs.
struct CalendarDay {
  int year, month, day;
};
CalendarDay DayFromToday(int days);

// A small tmpfs mounted on a fresh directory while the object lives (root only). The
// type "ramfs" gives a memory file system without extended attributes.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& path, const std::string& size, const std::string& type = "tmpfs");
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool mounted() const { return mounted_; }
  // Why mounting failed, for a skip message.
  const std::string& failure() const { return failure_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string failure_;
};
