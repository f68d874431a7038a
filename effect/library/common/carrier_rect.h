#pragma once
// The screen rectangle a carrier gives its effect, for the effect test scene's outlines.
#include <vector>

#include "effect/billboard/billboard.h"
#include "platform/win/types.h"

namespace efEffect {

// The carrier's rectangle with each side moved inwards by `shrink` of its width or height.
void AppendCarrierRect(const CBillboard& carrier, float shrink, std::vector<platform::win::RECT>& rects);

}  // namespace efEffect
