// The synchronisation's operations of the fault driver, on the pair sync/eins and
// sync/zwei of a fault tree (faulttree.h): "sync-prepare" brings the pair together once
// and then changes both sides as a user would (edits on either side, a conflict, a
// deletion on either side, a folder deleted, a rename, new files); "sync" runs the
// synchronisation "Test" as its dialog does.
#pragma once

#include <string>
#include <vector>

namespace faults {

void PrepareSync(const std::string& tree);
// The outcome as the driver prints it: "status", "copied", "trashed", "row" (the
// pair's result cell) and "stored" (whether new times of the pair reached the store's
// file: "new" or "none"); or "store" and why the store could not be read.
std::vector<std::vector<std::string>> RunSync(const std::string& tree);

}  // namespace faults
