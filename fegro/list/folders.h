// Emptying a listed directory and listing the subdirectories of a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Deletes every file below the directory and the subdirectories this empties; the
// directory itself stays. Never follows a link and never leaves the directory's
// file system (see shared/platform/deletetree.h). Returns the number of files whose
// deletion failed.
int32_t DeleteDirectoryContents(const std::string& directory);

// Appends the full path of every subdirectory (hidden ones included, links left
// out) in the order the file system gives them; true when the list then has at least
// one entry.
bool ListSubdirectories(const std::string& directory, std::vector<std::string>& list);
