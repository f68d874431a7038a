/*
 * Passes a time step to the registered objects; the destructor unregisters, so an Advance may
 * delete objects during the walk.
 */
#include "menu2/advancables.h"

namespace menu2 {

std::recursive_mutex& WidgetsLock() {
  static std::recursive_mutex lock;
  return lock;
}

CAdvancable::~CAdvancable() { CAdvancables::Erase(this); }

CAdvancables& CAdvancables::Instance() {
  static CAdvancables instance;
  return instance;
}

void CAdvancables::Advance(double dt) {
  Instance().Walk([dt](CAdvancable* a) { a->Advance(dt); });
}

}  // namespace menu2
