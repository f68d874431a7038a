/*
 * Registers an effect only if it is not null and not yet marked as listed, so an effect already in
 * the list is left alone.
 */
#include "interface/effect/returned_effect.h"

#include "effect/effect.h"

namespace velkor::Interface {

void list_returned_effect(efEffect::CEffect* effect) {
  if (effect == nullptr || (effect->flags & efEffect::kEffectListed) != 0) return;
  effect->Register(efEffect::kRegisterInsert);
}

}  // namespace velkor::Interface
