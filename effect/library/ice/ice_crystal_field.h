#pragma once
// Ice crystal fields: clusters of nine crystals that shoot out of the ground, glow, sparkle and
// shatter one after another; alone, ringed by eight small ones, or stacked in a tower.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct ice_field_t {
  float size;
  float frost;   // frost rings of 7 x frost; none at 0
  float turn;    // radians the crystals' lean is turned about the vertical
  float lean;    // how far the outer crystals lean outwards
  float spread;  // distance of the outer crystals from the centre
  double delay;
};

// One cluster; returns the time from its delay to the shattering (0.8 s).
double PlayIceCrystalField(const D3DXVECTOR3& position, const ice_field_t& field);

// Five clusters 4 units apart upwards, each level 0.1 s after the one below, with frost rings.
void PlayIceCrystalTower(const D3DXVECTOR3& position, float size, double delay);

}  // namespace efEffect
