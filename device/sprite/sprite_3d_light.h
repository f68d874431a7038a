#pragma once
// The lighting of a sprite placed in the 3D scene: the device's enabled lights that reach the
// sprite, weighed by distance and colour, are folded into one direction whose negation becomes
// the normal of every lit vertex of the sprite.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"

class IDirect3DDevice9Ex;

inline constexpr size_t kSpriteMaxLights = 8;

// One light that reaches the sprite, kept only during one draw.
struct SpriteLightRecord {
  uint32_t index = 0;
  float strength = 0;
  D3DLIGHT9 light{};
  D3DXVECTOR3 direction{};  // half-way between the light's direction and the viewing direction
};
static_assert(sizeof(SpriteLightRecord) == 124);

// The record of one light for a sprite at `position` seen from `eye`; false when the light
// does not reach it (beyond its range, a weight or a strength that is not positive).
bool MakeSpriteLightRecord(uint32_t index, const D3DLIGHT9& light, const D3DXVECTOR3& position,
                           const D3DXVECTOR3& eye, SpriteLightRecord* out);

// Sorts the records strongest first (ties keep their order) and folds their directions into
// one, each further light pulling by half its share of the running strength. The result is
// the normal for the lit vertices (the negated direction); zero without records.
D3DXVECTOR3 BlendSpriteLightNormal(SpriteLightRecord* records, size_t count);

// Gathers the records of the device's first eight enabled lights for a sprite at `position`
// and returns the normal for its lit vertices.
D3DXVECTOR3 SpriteLightNormal(IDirect3DDevice9Ex* device, const D3DXVECTOR3& position,
                              const D3DXVECTOR3& eye);
