/*
 * Copies a program file into a folder under its own name, replacing an earlier copy; file-system
 * errors throw.
 */
#include "tests/support/programcopy.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string CopyProgramInto(const std::string& program, const std::string& folder) {
  fs::create_directories(folder);
  const fs::path copy = fs::path(folder) / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  return copy.string();
}
