#pragma once
// Our compressed form of a set's animations: every key kept exactly, so that a compressed set
// samples as its keyframed source did.
//
// Layout (little-endian): "MRAN", u32 animation count; per animation: u32 name length, the name
// bytes, u32 scale, rotation and translation key counts, then the scale keys (time, x, y, z),
// rotation keys (time, x, y, z, w) and translation keys (time, x, y, z) as 32-bit floats.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/animation/animation_keys.h"

namespace gfx_animation {

std::vector<uint8_t> PackAnimations(const std::vector<AnimationKeys>& animations);
HRESULT PackAnimationsIntoBuffer(const std::vector<AnimationKeys>& animations,
                                 ID3DXBuffer** buffer);

// False, with `animations` untouched, when the bytes are not one whole packing.
bool UnpackAnimations(const uint8_t* bytes, size_t size, std::vector<AnimationKeys>* animations);

}  // namespace gfx_animation
