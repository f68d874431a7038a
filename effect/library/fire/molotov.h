#pragma once
// The burning bottle in three sizes, and the fixed molotovs of the dispatcher.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct molotov_look_t {
  float flame_size;
  float spread;
  int blobs;
  double flame_interval;
  double flame_lifetime;
  float smoke_scale;
  float wave_size;
  uint32_t smoke_color;
  uint32_t flame_color;
  int sounds;  // how many of "ef063", "ef064", "ef704", "ef703" play
};

// A CMolotov of that look at `position`, then its sounds.
void LaunchMolotovLook(const D3DXVECTOR3& position, const molotov_look_t& look);
// Two "circle_11" flashes of `ringColor` and a white "circle_04" lying on the ground.
void SpawnMolotovGroundFlashes(const D3DXVECTOR3& position, float ringHalfSize, float flashHalfSize,
                               uint32_t ringColor);

void LaunchSmallMolotov(const D3DXVECTOR3& position, float scale);
void LaunchMolotov(const D3DXVECTOR3& position, float scale);
// Ground flashes first.
void LaunchLargeMolotov(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
