#pragma once
// The field object of the effect test scene: every stage is drawn.
#include "scene3d/brannit/field_object.h"

namespace brannit {

class CEffFieldObj : public CFieldObj {
 public:
  bool OnLayer(int stage, uint32_t flags, int arg) override;
};

}  // namespace brannit
