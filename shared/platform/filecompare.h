// Whether two entries hold the same: the bytes of two files, the text of two links.
#pragma once

#include <string>

namespace platform {

// Compares the entry `first` of the open directory firstDirectoryFd with the entry
// `second` of secondDirectoryFd, both reached by name without following a link: two
// files by their bytes, two links by the text they hold; a file and a link never hold
// the same. 0 and `same` set, or the error code why one could not be read (a FIFO or
// another special entry gives 5, and is never opened).
int CompareEntries(int firstDirectoryFd, const std::string& first, int secondDirectoryFd,
                   const std::string& second, bool& same);

}  // namespace platform
