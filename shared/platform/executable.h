// Whether the desktop could run a file instead of showing it.
#pragma once

#include <string>

namespace platform {

// True when the path leads (links followed) to a regular file with at least one
// execute permission bit.
bool HasExecutePermission(const std::string& path);

}  // namespace platform
