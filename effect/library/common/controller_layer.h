#pragma once

namespace efEffect {

// The layer of the effects that only spawn what others draw: updated, never drawn.
inline constexpr int kEffectControllerLayer = 16;

}  // namespace efEffect
