#pragma once
// The arms whose effects always join the attached group, whatever the caller chose: the flag
// is set for their creation and cleared (not restored) afterwards, so what the arm makes next
// is created with it clear.
#include "effect/effect_globals.h"

namespace efEffect {

class attached_group_scope_t {
 public:
  attached_group_scope_t() { EffectInheritFlag = true; }
  ~attached_group_scope_t() { EffectInheritFlag = false; }
  attached_group_scope_t(const attached_group_scope_t&) = delete;
  attached_group_scope_t& operator=(const attached_group_scope_t&) = delete;
};

}  // namespace efEffect
