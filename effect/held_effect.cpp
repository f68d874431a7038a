/*
 * Tracks which claim holds which effect, so that an effect being destroyed can find its holder. A
 * claim is in the shared list just while its pointer is set, and the three ways out (Reset, a
 * takeover by another claim, the effect's destruction) each clear both.
 */
#include "effect/held_effect.h"

#include <algorithm>
#include <vector>

#include "effect/effect.h"

namespace efEffect {
namespace {

// The claims holding an effect: a few dozen at most (one per effect puppet and resident aura).
std::vector<CHeldEffect*>& HeldEffectClaims() {
  static std::vector<CHeldEffect*> claims;
  return claims;
}

void UnclaimHeldEffect(CHeldEffect* claim) {
  std::vector<CHeldEffect*>& claims = HeldEffectClaims();
  const auto it = std::find(claims.begin(), claims.end(), claim);
  if (it == claims.end()) return;
  *it = claims.back();
  claims.pop_back();
}

}  // namespace

CHeldEffect::~CHeldEffect() { Reset(); }

void CHeldEffect::Hold(CEffect* effect) {
  // Must come before Reset, which would delete the very effect being held again.
  if (effect != nullptr && effect == effect_) return;
  Reset();
  if (effect == nullptr) return;
  if (effect->flags & kEffectHeld) {
    for (CHeldEffect* other : HeldEffectClaims()) {
      if (other->effect_ != effect) continue;
      other->effect_ = nullptr;
      UnclaimHeldEffect(other);
      // The removal has just changed the vector being walked, so the loop may not go on.
      break;
    }
  }
  effect->flags |= kEffectHeld;
  effect_ = effect;
  HeldEffectClaims().push_back(this);
}

void CHeldEffect::Reset() {
  lost_ = false;
  CEffect* effect = effect_;
  if (effect == nullptr) return;
  effect_ = nullptr;
  UnclaimHeldEffect(this);
  // Cleared before the delete, so the destructor does not report this claim's own release as a
  // loss.
  effect->flags &= ~kEffectHeld;
  effect->Unregister();
  delete effect;
}

void ForgetHeldEffect(const CEffect* effect) {
  for (CHeldEffect* claim : HeldEffectClaims()) {
    if (claim->effect_ != effect) continue;
    claim->effect_ = nullptr;
    claim->lost_ = true;
    UnclaimHeldEffect(claim);
    return;
  }
}

}  // namespace efEffect
