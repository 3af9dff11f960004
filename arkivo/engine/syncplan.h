// The decision table of the synchronisation: what becomes of each path below a pair's
// two directories, from what each side holds and what the pair's state says both held
// when the pair last went through (syncstate.h). The clock is never asked.
//
// A side's entry is *changed* when it differs from that side's record in the state:
// kind, size, last-write time, or (where recorded) inode or change time; *new* when
// the state has no record of the path; *unchanged* otherwise.
//
//   first            second           what the run does
//   ---------------  ---------------  ----------------------------------------------------
//   new or changed   missing          copied to the second (a directory is made there)
//   missing          new or changed   copied to the first
//   unchanged        missing          moved into the first's trash; a directory only when
//                                     nothing below it changed, else it is made on the
//                                     second and each path below it goes by this table
//   missing          unchanged        moved into the second's trash, alike
//   unchanged        unchanged        nothing
//   changed          unchanged        copied over the second's (which the state holds)
//   unchanged        changed          copied over the first's
//   changed          changed          equal contents: nothing; else a conflict
//   new              new              equal kind, size and content: nothing; else a
//                                     conflict (this is the first run's rule, and the
//                                     rule of every pair without a state)
//   different kinds (file, directory, link)   reported; both are left alone
//
// In a conflict the newer of the two (by last-write time; the first's when they are
// equally old) keeps the name, and the other is kept under a conflict name in both
// directories. Two directories are in sync; the paths below them decide. A rename is a
// deletion and a new name: the old name goes into the trash, the new one is copied.
// FIFOs, sockets and device nodes take no part. A path that could not be examined, a
// directory that could not be listed and a directory that leads back into the pair are
// reported and left alone with everything below them.
#pragma once

#include <cstddef>
#include <vector>

#include "arkivo/engine/syncstate.h"
#include "arkivo/engine/syncwalk.h"

namespace engine {

// Whether the side's entry differs from that side's record in the state.
bool ChangedSince(const ListedSide& listed, const StateEntry& state, int side);

// Decides each path of a walk (in the walk's order) against the state, or against none.
// The state must outlive the paths: each path points to its entry.
void PlanSync(std::vector<SyncPath>& paths, const PairState* state);

// The files (and links) each side would move into its trash, those below a directory
// that goes whole included.
struct TrashCount {
  size_t files[2] = {0, 0};
};
TrashCount CountTrash(const std::vector<SyncPath>& paths);

}  // namespace engine
