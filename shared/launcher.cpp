/*
 * Keeps a bare pointer that is never deleted here; SetLauncher must run before CurrentLauncher.
 */
#include "shared/launcher.h"

#include <cassert>

namespace shared {

namespace {
Launcher* launcher = nullptr;
}

void SetLauncher(Launcher* newLauncher) { launcher = newLauncher; }

Launcher& CurrentLauncher() {
  assert(launcher && "no launcher set");
  return *launcher;
}

}  // namespace shared
