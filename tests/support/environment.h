// Environment variables changed for one test and restored afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Sets the variable, or removes it when value is nullptr.
  void set(const std::string& name, const char* value);

 private:
  // Each variable's value before its first change, in the order of the changes.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The rules of Central European time (Europe/Berlin since 1996) as a POSIX TZ value,
// which needs no time zone files: summer time from the last Sunday of March 02:00 to
// the last Sunday of October 03:00.
constexpr const char* kBerlinTimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// The C library's local time zone changed for one test (TZ) and restored afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};
