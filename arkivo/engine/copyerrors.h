// The report's lines for a copy that failed, as the backup run words them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One line, or two for a code without a line of its own (the target file, then the
// error text with every "\r" made ": "). source: the file that was copied;
// targetDirectory: the directory it was copied into.
std::vector<std::string> CopyErrorLines(int32_t code, const std::string& source,
                                        const std::string& targetDirectory);

}  // namespace engine
