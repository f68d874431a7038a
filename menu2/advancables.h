#pragma once
// Objects that receive the frame time once per frame, and the process-wide registry that
// drives them.
#include "menu2/base_container.h"

namespace menu2 {

class CAdvancable {
 public:
  virtual void Advance(double dt) = 0;
  // Leaves the registry.
  virtual ~CAdvancable();
};

class CAdvancables : public CBaseContainer<CAdvancable*, no_operate_t> {
 public:
  static CAdvancables& Instance();
  static bool Insert(CAdvancable* p) { return Instance().CBaseContainer::Insert(p); }
  static void Erase(CAdvancable* p) { Instance().CBaseContainer::Erase(p); }
  static void Advance(double dt);
};

}  // namespace menu2
