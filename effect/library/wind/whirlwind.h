#pragma once
// A whirlwind: 120 "wind_00" quads orbiting a vertical axis at sixty heights, paired about
// mid-height, widest in the middle.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// One quad circling `centre` at radius `orbit` four turns a second, its texture mirrored on
// each axis at random; invisible until its alpha track first runs. False when refused.
bool SpawnWindQuad(const D3DXVECTOR3& centre, float width, float endSize, float orbit, float startAzimuth,
                   double lifetime, double delay);

// The quads, then "ef073", "ef810" and "ef098" after the delay.
void PlayWhirlwind(const D3DXVECTOR3& position, float width, float height, double delay);

// Id 35.
bool RegisterWhirlwindArms(CEffectArmTable& arms);

}  // namespace efEffect
