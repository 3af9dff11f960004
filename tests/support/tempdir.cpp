/*
 * Gives a test its own directory, whose lifetime is that of the TempDir object. The constructor
 * and the writing methods throw on failure, whereas RemoveTree, which the destructor calls,
 * collects errors in an error_code.
 */
#include "tests/support/tempdir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "arkivo-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::string& path) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Permissions are added before increment opens the directory, or its contents could not be
    // reached. Links are left out because changing permissions would affect their target.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

void TempDir::writeFile(const std::string& relative, const std::string& content) const {
  fs::path file = fs::path(path_) / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string TempDir::readFile(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void TempDir::makeDir(const std::string& relative) const {
  fs::create_directories(fs::path(path_) / relative);
}

bool TempDir::exists(const std::string& relative) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::symlink_status(fs::path(path_) / relative, ec).type() != fs::file_type::not_found;
}

bool RunningAsRoot() { return geteuid() == 0; }
