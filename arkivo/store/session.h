// The program's start and end steps for its stores: the data directory's lock, the
// definitions (Backups), the settings (Optionen) and the synchronisations
// (store::Synchronisations).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/grundprc.h"

namespace store {

// Takes the data directory's lock (one copy per data directory: two would overwrite
// each other's arkivo.dat), creates both stores and loads them from their files. The
// lock is held until CloseStores; a lock still held from an earlier call is given up
// first. Returns why the program must end at once (another copy runs, or the data
// directory, the settings file or arkivo.dat cannot be read) as the text for the user:
// nothing has been created, loaded or saved then, and the stores and the lock are
// released. A synchronisations file that cannot be read ends nothing: the store
// keeps the text for the user (SyncStore::LoadFailure) and never writes the file.
std::optional<std::string> OpenStores(const std::string& settingsPath = IniFileName());

// Why OpenStores refused, for a caller that must tell the two apart.
struct StoresRefusal {
  bool inUse = false;  // another copy holds the data directory's lock
  std::string text;    // for the user
};
// OpenStores with the kind of its refusal.
std::optional<StoresRefusal> TryOpenStores(const std::string& settingsPath = IniFileName());

// After a successful OpenStores: keeps the name of the definition shown and the main
// window's place in the settings, saves the definitions, the synchronisations when a
// change of theirs has not been saved yet, then the settings, and releases the stores
// and the lock. A failed save does not stop the next one; each
// gives one text for the user, in this order.
std::vector<std::string> CloseStores(const std::string& shownName, int32_t left, int32_t top,
                                     const std::string& settingsPath = IniFileName());

// The end step of a command without windows, after a successful OpenStores: saves the
// definitions when the command changed them, never the settings (they hold the windows'
// places and the definition shown last, which a command leaves as they are), and
// releases both stores and the lock. The text for the user when the save failed.
std::optional<std::string> CloseStoresKeepingSettings(bool saveDefinitions);

}  // namespace store
