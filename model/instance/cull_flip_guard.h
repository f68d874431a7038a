#pragma once
// Swaps clockwise and counter-clockwise culling while a mirrored model is drawn, and puts the
// cull mode back afterwards; no culling, or a guard that is not enabled, changes nothing.
#include <cstdint>

class CullFlipGuard {
 public:
  explicit CullFlipGuard(bool enabled);
  ~CullFlipGuard();
  CullFlipGuard(const CullFlipGuard&) = delete;
  CullFlipGuard& operator=(const CullFlipGuard&) = delete;

 private:
  bool swapped_ = false;
  uint32_t previous_ = 0;
};
