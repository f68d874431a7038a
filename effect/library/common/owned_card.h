#pragma once
// The charm or blade quad that a talisman or a fire spear owns instead of handing it to a vertex
// manager: the effect advances it with its own step and draws it itself.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "effect/billboard/billboard.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffect;

inline constexpr int kCardLayer = 2;
inline constexpr int kDarkeningLayer = 6;
// Three whole turns, the spin of a charm over its flight.
inline constexpr float kCardThreeTurns = 6.0f * 3.1415927f;

// min(1, e / time): how much of a flight or life of `time` is over at `e`; 1 at once for a time
// of 0 or less, never a division by it.
inline float FlightShare(double e, double time) {
  if (!(time > 0.0)) return 1.0f;
  return static_cast<float>(std::min(1.0, e / time));
}

// A "fuda" charm size x 55/164 wide and size high on layer 2, at full alpha until 95 % of its
// life: a flat world quad when `lyingFlat`, else a screen-facing one.
std::unique_ptr<CBillboard> MakeTalismanCard(bool lyingFlat, const D3DXVECTOR3& at, float size, float facing,
                                             uint32_t colour, double lifetime);

// Adds the owner's gated step to the card's time and runs its tracks; nothing without a card.
void AdvanceOwnedCard(const CEffect& owner, CBillboard* card, double dt);

// Draws the card unlit under the identity world transform, darkening what is behind it when it
// is on layer 6; every state it changes is put back. True always.
bool DrawOwnedCard(CBillboard* card);

}  // namespace efEffect
