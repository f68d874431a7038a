#pragma once
// A billboard that leaves after-images: every interval of its elapsed time it drops a plain copy
// that stays where it was made while its other tracks keep running.
#include "effect/billboard/billboard.h"

class CBBAfter : public CBillboard {
 public:
  CBBAfter(const SBillboardDesc& desc, int layer, double life);

  bool Update(double dt) override;
  // Registers an after-image of the billboard as it stands; true.
  virtual bool SpawnAfterImage();

  double afterImageInterval = static_cast<double>(0.1f);  // 0: none
  double afterImageLife;
};
