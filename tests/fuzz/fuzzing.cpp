/*
 * Backs the fuzz targets: a failed check ends the process, and inputs go to files in one scratch
 * folder made on first use.
 */
#include "tests/fuzz/fuzzing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/tempdir.h"

namespace fuzzing {

void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

const std::string& ScratchDir() {
  static const TempDir folder;
  static const std::string path = folder.path() + "/";
  return path;
}

void WriteInput(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0);
  size_t written = 0;
  // write may take fewer bytes than asked, so each round goes on where the last stopped; an empty
  // input leaves the truncated file empty.
  while (written < bytes.size()) {
    const ssize_t got = write(fd, bytes.data() + written, bytes.size() - written);
    FUZZ_CHECK(got > 0);
    written += static_cast<size_t>(got);
  }
  FUZZ_CHECK(close(fd) == 0);
}

}  // namespace fuzzing
