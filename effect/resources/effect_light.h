#pragma once
// A device light an effect switched on for itself.
#include <cstdint>

struct SEffectLight {
  int32_t index = -1;  // -1: none
};

// Switches the effect's light off and forgets it.
void DisableEffectLight(SEffectLight& light);
