// What a failed copy tells the user: the report's lines, as the backup run words them
// (the completion and the synchronisation share them), and the completion's box. Each
// names the file that failed on the side it is on: an unreadable source under its
// source path, a target that cannot be written under its target path.
#pragma once

#include <string>
#include <vector>

#include "shared/platform/filecopy.h"

namespace engine {

// A copy that failed.
struct FailedCopy {
  platform::CopyResult result;
  std::string source;  // the file that was copied
  std::string target;  // the file it was to become
};

// One line, or two for a code without a line of its own (the file that failed, then
// the error text with every "\r" made ": ").
std::vector<std::string> CopyErrorLines(const FailedCopy& copy);

// The box after a failed copy of the completion: ShowErrorCode of the code, naming the
// file that failed; the report's line for a failure that the error texts do not word
// (a name the target cannot hold or takes for another's, a link it cannot store, a file
// too large for it, a source that changed during its copy). Returns the text it showed.
std::string ShowCopyError(const FailedCopy& copy);

}  // namespace engine
