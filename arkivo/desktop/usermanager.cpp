/*
 * Keeps one program-wide pointer to the user manager, without owning it.
 */
#include "arkivo/desktop/usermanager.h"

namespace desktop {

namespace {
UserManager* current = nullptr;
}

void SetUserManager(UserManager* manager) { current = manager; }

UserManager* CurrentUserManager() { return current; }

}  // namespace desktop
