/*
 * Empties, counts and lists folders by handing an opened folder or a path to the platform's
 * walking functions.
 */
#include "fegro/list/folders.h"

#include "shared/grundprc.h"
#include "shared/platform/fileservices.h"

using namespace platform;

int32_t DeleteDirectoryContents(const std::string& directory) {
  // The temporary lives until the whole return expression is done, so the opened folder outlasts
  // the walk.
  return DeleteFolderContents(OpenCleanableFolder(directory)).failed;
}

Deletion DeleteFolderContents(const CleanableFolder& folder) {
  return folder.folder ? DeleteEntriesBelow(folder.folder->get()) : Deletion{};
}

FileCount CountFolderFiles(const CleanableFolder& folder) {
  return folder.folder ? CountFilesBelow(folder.folder->get(), "*.*") : FileCount{};
}

bool ListSubdirectories(const std::string& directory, std::vector<std::string>& list) {
  const std::string parent = AddBackslash(directory);
  FileFinder finder(parent, "*.*", faAnyFile);
  FileEntry entry;
  while (finder.next(entry)) {
    // Entries the caller already had in the list stay and count for the result.
    if (entry.attributes & faDirectory) list.push_back(parent + entry.name);
  }
  return !list.empty();
}
