// A fresh temporary directory for one test, removed with everything in it afterwards
// (write permissions are restored first so read-only fixtures can be removed).
#pragma once

#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory path, ending without "/".
  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a file (creating missing directories) with the given content.
  void writeFile(const std::string& relative, const std::string& content) const;
  std::string readFile(const std::string& relative) const;
  void makeDir(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string path_;
};

// Removes the directory with everything below it, giving directories without the
// owner's permissions those permissions first.
void RemoveTree(const std::string& path);

// True when the process may bypass permission checks (root). A test that needs a
// permission failure runs its work with RunAsOrdinaryUser (childprocess.h) instead.
bool RunningAsRoot();
