// Counting and emptying a listed directory, and listing the subdirectories of a
// folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/platform/cleanablefolder.h"
#include "shared/platform/treewalk.h"

// Deletes every file below the directory and the subdirectories this empties; the
// directory itself stays. Only a folder that OpenCleanableFolder finds cleanable is
// touched; the walk never follows a link and never leaves the folder's file system
// (see shared/platform/treewalk.h). Returns the number of files whose deletion
// failed.
int32_t DeleteDirectoryContents(const std::string& directory);
// The same, with what kept the walk from seeing every entry.
platform::Deletion DeleteFolderContents(const platform::CleanableFolder& folder);
// The files below the folder (any depth); none unless it is cleanable.
platform::FileCount CountFolderFiles(const platform::CleanableFolder& folder);

// Appends the full path of every subdirectory (hidden ones included, links left
// out) in the order the file system gives them; true when the list then has at least
// one entry.
bool ListSubdirectories(const std::string& directory, std::vector<std::string>& list);
