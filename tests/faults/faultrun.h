// Running the fault driver under the fault library, and looking at a tree before and
// after.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace faults {

// What the library is to do; see tests/support/faultinject.c.
struct Fault {
  std::string family;  // "read", "rename", ...
  std::string error;   // "EIO", "ENOSPC", "EACCES", "EINTR"
  long nth = 1;        // the first call that fails
  bool once = false;   // only that call fails
};

struct DriverOutcome {
  int exitCode = -1;  // -1 when the driver did not end normally
  std::string output, errors;
  // The driver's lines, each split at its tabs ("\\r" stays as written).
  std::vector<std::vector<std::string>> lines;
  // From the library's report: the calls of each family below the folder, the number
  // of failed calls and each of them as "<call> <path>".
  std::map<std::string, long> calls;
  long injected = -1;
  std::vector<std::string> faults;

  // The lines that begin with the field.
  std::vector<std::vector<std::string>> Lines(const std::string& first) const;
  // The second field of the first line beginning with the field; empty when none.
  std::string Value(const std::string& first) const;
  // Every box text the driver printed.
  std::vector<std::string> Boxes() const;
};

// Runs the program with the arguments under the library, counting the calls below the
// folder `below` (and failing them when a fault is given), with the library's further
// settings (as NAME=value: FAULT_CHUNK, FAULT_REFUSE). Its output and the library's
// report go to files in `scratch`.
DriverOutcome RunUnderFaults(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& below, const std::optional<Fault>& fault,
                             const std::string& scratch,
                             const std::vector<std::string>& settings = {});

// The fault driver under the library, started once and running each operation in a
// child of its own: a program start costs more than a small operation, above all in
// the sanitizer build.
class DriverServer {
 public:
  // Its files go to `scratch`. The library settings (as NAME=value: FAULT_CHUNK,
  // FAULT_REFUSE) hold for every operation it runs, with faults and without.
  explicit DriverServer(const std::string& scratch, std::vector<std::string> settings = {});
  ~DriverServer();
  DriverServer(const DriverServer&) = delete;
  DriverServer& operator=(const DriverServer&) = delete;

  // As RunUnderFaults for the driver with the arguments. In the sanitizer build leaks
  // are looked for only with leakCheck.
  DriverOutcome Run(const std::vector<std::string>& arguments, const std::string& below,
                    const std::optional<Fault>& fault, bool leakCheck = true);

 private:
  std::string scratch_;
  std::vector<std::string> settings_;
  pid_t pid_ = -1;
  int toDriver_ = -1;
  int fromDriver_ = -1;
};

// One entry of a tree.
struct Node {
  char kind = '?';  // 'f' file, 'd' directory, 'l' link, 'o' other
  mode_t mode = 0;
  int64_t modified = 0;  // last-write time in nanoseconds
  std::string content;   // a file's bytes, a link's text
  bool operator==(const Node&) const = default;
};

// Every entry below root (root itself left out) by its path relative to root; links
// are not followed.
using Snapshot = std::map<std::string, Node>;
Snapshot TakeSnapshot(const std::string& root);

// The entries whose path begins with the prefix (a directory and what lies below it).
Snapshot Below(const Snapshot& snapshot, const std::string& prefix);
// The entries whose path does not begin with any of the prefixes.
Snapshot Outside(const Snapshot& snapshot, const std::vector<std::string>& prefixes);

// Whether the name has the form of a temporary name: ".<name>.XXXXXX".
bool IsTemporaryName(const std::string& name);

}  // namespace faults
