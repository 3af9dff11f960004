// Whether a name is free for a new file.
#pragma once

#include <string>

namespace platform {

// 0 when nothing has that path (its test gives ENOENT); EEXIST when an entry of any
// kind has it (a link too, whether or not it leads anywhere); otherwise the errno that
// kept the test from telling, and then the name is not known to be free.
int TestFreeName(const std::string& path);

}  // namespace platform
