/*
 * Keeps one unowned pointer to the presenter, so whoever sets it must keep it alive.
 */
#include "shared/boxpresenter.h"

#include <cassert>

namespace shared {

namespace {
BoxPresenter* presenter = nullptr;
}

void SetBoxPresenter(BoxPresenter* newPresenter) { presenter = newPresenter; }

BoxPresenter& CurrentBoxPresenter() {
  assert(presenter && "no box presenter set");
  return *presenter;
}

}  // namespace shared
