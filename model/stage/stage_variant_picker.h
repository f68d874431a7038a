#pragma once
// The variant letters of a stage's parts, drawn from the caller's copy of the battle's random
// state. The memory of the last letter per kind lasts one stage load.
#include <cstdint>

#include "model/stage/stage_layout.h"
#include "vlib/random/xorshift.h"

class CStageVariantPicker {
 public:
  CStageVariantPicker(velkor::Xorshift::xorshift128_t random, int32_t mode) : random_(random), mode_(mode) {}

  // 'a' plus an index below `count` (at least 1) for a part of `kind` (0 to 14).
  char Pick(int32_t kind, int32_t count);

 private:
  int32_t DrawBelow(int32_t low, int32_t end);
  // (o1 + o2 * 2^32) / 2^64 of two outputs.
  double DrawUnit();

  velkor::Xorshift::xorshift128_t random_;
  int32_t mode_;
  int32_t last_[kStagePartKinds] = {};
};
