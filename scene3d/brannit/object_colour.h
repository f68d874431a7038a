#pragma once
#include <cstdint>

#include "scene3d/brannit/object.h"

namespace brannit {

// ARGB of an object's colour: each channel 255 at 1 or above, 0 at 0 or below, else rounded.
uint32_t PackObjectColour(const float4& rgba);

}  // namespace brannit
