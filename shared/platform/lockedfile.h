// A small file that several processes may change at the same moment (a command that
// ends while another one, or the window, reads the same file).
#pragma once

#include <functional>
#include <string>

namespace platform {

// Changes the file at path under an exclusive lock on it (flock; it waits while another
// process holds the lock): `change` gets the file's bytes (empty when there is no file)
// and returns its new bytes; empty bytes remove the file. The file is rewritten in
// place and synced, so every change goes through the one lock: two processes never
// lose each other's change. A new file is made readable and writable for the user
// alone. 0 or an error code (errorcodes.h); on failure the file is as it was unless
// the write itself failed midway.
int ChangeFileLocked(const std::string& path,
                     const std::function<std::string(const std::string&)>& change);

}  // namespace platform
