#pragma once
// The effect list's update settings are process-wide: the 3D scene changes them only for the span
// of its own calls and puts them back on the way out, also when an effect throws.
#include <cstdint>

#include "effect/effect_globals.h"

namespace velkor::core {

// Effects created while it lives join the attached group.
class effect_inherit_guard_t {
 public:
  effect_inherit_guard_t() : saved_(efEffect::EffectInheritFlag) { efEffect::EffectInheritFlag = true; }
  ~effect_inherit_guard_t() { efEffect::EffectInheritFlag = saved_; }
  effect_inherit_guard_t(const effect_inherit_guard_t&) = delete;
  effect_inherit_guard_t& operator=(const effect_inherit_guard_t&) = delete;

 private:
  bool saved_;
};

// Only `groups` advance; a narrowed update lets the effects it creates join the attached group.
class effect_update_narrowing_t {
 public:
  explicit effect_update_narrowing_t(uint32_t groups) : saved_mask_(efEffect::EffectUpdateMask) {
    efEffect::EffectUpdateMask = groups;
  }
  ~effect_update_narrowing_t() { efEffect::EffectUpdateMask = saved_mask_; }
  effect_update_narrowing_t(const effect_update_narrowing_t&) = delete;
  effect_update_narrowing_t& operator=(const effect_update_narrowing_t&) = delete;

 private:
  effect_inherit_guard_t inherit_;
  uint32_t saved_mask_;
};

}  // namespace velkor::core
