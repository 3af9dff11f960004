#include "fegro/list/folders.h"

#include "shared/grundprc.h"
#include "shared/platform/deletetree.h"
#include "shared/platform/fileservices.h"

int32_t DeleteDirectoryContents(const std::string& directory) {
  return DeleteTreeContents(directory);
}

bool ListSubdirectories(const std::string& directory, std::vector<std::string>& list) {
  const std::string parent = AddBackslash(directory);
  FileFinder finder(parent, "*.*", faAnyFile);
  FileEntry entry;
  while (finder.next(entry)) {
    if (entry.attributes & faDirectory) list.push_back(parent + entry.name);
  }
  return !list.empty();
}
