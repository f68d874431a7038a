#pragma once
// What the carrier-driven effects do alike: advance the unseen carrier by the gated step, and
// report its rectangle, stretched about its centre where the effect reaches beyond it.
#include <vector>

#include "effect/effect.h"
#include "platform/win/types.h"

class CBillboard;

namespace efEffect {

// Adds the owner's gated step to the carrier's elapsed time; false once the carrier has ended.
bool RunCarrier(const CEffect& owner, CBillboard& carrier, double dt);

// The carrier's rectangle with its width and height multiplied about the same centre.
void AppendCarrierRect(const CBillboard& carrier, float widthFactor, float heightFactor,
                       std::vector<platform::win::RECT>& rects);

}  // namespace efEffect
