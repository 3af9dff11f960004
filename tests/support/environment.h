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
