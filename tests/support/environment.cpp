/*
 * Changes process-wide environment variables and puts the old values back on destruction, so
 * nested scopes must end in reverse order.
 */
#include "tests/support/environment.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

void ScopedEnvironment::set(const std::string& name, const char* value) {
  const bool savedBefore = std::any_of(saved_.begin(), saved_.end(),
                                       [&](const auto& entry) { return entry.first == name; });
  // Setting A=1 to 2, then 3, saves just the 1; nullopt marks a variable that was unset, not
  // empty.
  if (!savedBefore) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  if (value)
    setenv(name.c_str(), value, 1);
  else
    unsetenv(name.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      unsetenv(it->first.c_str());
  }
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  if (const char* old = std::getenv("TZ")) saved_ = old;
  setenv("TZ", zone, 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (saved_)
    setenv("TZ", saved_->c_str(), 1);
  else
    unsetenv("TZ");
  // The C library rereads TZ here, so this must follow the restore.
  tzset();
}
