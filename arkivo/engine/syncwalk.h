// The walk of a pair's two directory trees: every path below the two roots with what
// each side holds there, in the order of PathBefore (syncstate.h), ready for the plan.
//
// The walk never follows a link and never enters a directory that leads back to either
// root or to a directory above it on its way (a bind mount, however it got there). It
// leaves out the pair's own files: state files of any pair, the temporary names of
// unfinished copies (kept aside to be cleared) and trash directories. It descends into a
// directory only where each side that has the name holds a directory there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/engine/syncstate.h"
#include "shared/platform/entrycheck.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/trash.h"

namespace engine {

// What one side holds at a path.
struct ListedSide {
  bool present = false;
  platform::EntryKind kind = platform::EntryKind::File;
  uint64_t size = 0;
  int64_t writeTimeNs = 0;
  int64_t changeTimeNs = 0;
  uint64_t inode = 0;
  bool identityKept = false;  // its file system keeps inode and change time (filesystemkind.h)
  int32_t error = 0;          // why it could not be examined
  int32_t listError = 0;      // a directory: why it could not be listed

  // Taking part: present and a file, a directory or a link.
  bool takesPart() const { return present && kind != platform::EntryKind::Special; }
  SideRecord record() const;
  platform::ListedEntry listed() const;
};

// The plan's decision for a path (syncplan.h).
enum class SyncAction : uint8_t {
  kInSync,         // nothing to do; the state takes what both sides hold (or that both lack it)
  kCompare,        // on both sides and no state tells: equal contents, else a conflict
  kCopyToSecond,   // new or changed in the first directory only (a directory is made)
  kCopyToFirst,    // new or changed in the second directory only
  kTrashFirst,     // gone from the second, unchanged in the first: into the first's trash
  kTrashSecond,    // gone from the first, unchanged in the second
  kBelowTrashed,   // below a directory that goes into the trash whole
  kKindsDiffer,    // a file, a directory or a link against another kind: both left alone
  kUnexamined,     // could not be examined on a side: left alone
  kUnreadable,     // a directory that could not be listed on a side: left alone, all below it too
  kLoop,           // a directory that leads back to a root or above: left alone
  kNotTakingPart,  // FIFOs, sockets, device nodes on their own
};

struct SyncPath {
  std::string path;     // below the roots
  ListedSide sides[2];  // first, second directory
  SyncAction action = SyncAction::kInSync;
  const StateEntry* state = nullptr;  // the state's entry for the path, if any
  bool loop = false;                  // a directory that leads back to a root or above
};

// A temporary name of an unfinished copy, to be cleared.
struct Leftover {
  int side = 0;
  std::string directory;  // below the root, "" for the root
  std::string name;
};

// Whether the file system of an open directory keeps inode numbers and change times
// from one mount to the next (filesystemkind.h), asked once per file system. Each
// answers 0 and sets `keeps`, or gives the code why it cannot be told.
class IdentityKeeping {
 public:
  // The directory's file system, whose device is known.
  int32_t Of(int directoryFd, uint64_t device, bool& keeps);
  // The directory's file system.
  int32_t At(int directoryFd, bool& keeps);

 private:
  std::vector<std::pair<uint64_t, bool>> known_;
};

class SyncWalk {
 public:
  // goOn is called at every level and every name; false stops the walk.
  SyncWalk(const platform::Trash& trash, IdentityKeeping& keeping, std::function<bool()> goOn)
      : trash_(trash), keeping_(keeping), goOn_(std::move(goOn)) {}

  // Walks the trees below the two open roots. False when it was stopped, or when a root
  // could not be listed (rootError then tells which side and why).
  bool Walk(platform::FileFinder& first, platform::FileFinder& second);

  std::vector<SyncPath> paths;
  std::vector<Leftover> leftovers;
  size_t files[2] = {0, 0};  // files and links listed on each side
  struct RootError {
    int side;
    int32_t code;
  };
  std::optional<RootError> rootError;

 private:
  // One level: the open directories of the sides that have it (null where missing).
  bool WalkLevel(const std::string& relative, platform::FileFinder* levels[2]);

  const platform::Trash& trash_;
  IdentityKeeping& keeping_;
  std::function<bool()> goOn_;
  platform::FileIdentity roots_[2];
  std::vector<platform::FileIdentity> above_[2];  // the directories on the way, per side
};

}  // namespace engine
