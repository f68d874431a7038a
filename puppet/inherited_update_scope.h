#pragma once
// The effect engine's inherited update switch set for the effects a puppet starts in a scope,
// and put back when the scope ends.
#include "effect/effect_globals.h"

namespace velkor::puppet {

class inherited_update_scope_t {
 public:
  explicit inherited_update_scope_t(bool inherit) : saved_(efEffect::EffectInheritFlag) {
    efEffect::EffectInheritFlag = inherit;
  }
  ~inherited_update_scope_t() { efEffect::EffectInheritFlag = saved_; }
  inherited_update_scope_t(const inherited_update_scope_t&) = delete;
  inherited_update_scope_t& operator=(const inherited_update_scope_t&) = delete;

 private:
  bool saved_;
};

}  // namespace velkor::puppet
