#pragma once
// What the 3D draw of a sprite and its screen rectangles share: the projection of a world
// point, the blend a cell is drawn with, and the screen quad of a cell around the projection of
// the sprite's position.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

struct D3DApplication;
struct SpriteCell;
class ISprite;

struct SpriteProjection {
  float x = 0, y = 0;  // screen position (x / w, y / w)
  float depth = 0;     // z / w
  float w = 0;
};

// `point` through the application's world-to-screen transform.
SpriteProjection ProjectSpritePoint(const D3DApplication& app, const D3DXVECTOR3& point);
// Inside the viewport's depth range (MinZ to MaxZ).
bool InSpriteDepthRange(const D3DApplication& app, float depth);

// The blend of the flat draw: the texture's parameter when the sprite's mode follows the
// texture or the parameter is 2 or 3, else the sprite's mode.
int32_t EffectiveSpriteBlend(const ISprite& sprite, int32_t textureBlend);

// The cell's quad on the screen around the projected position.
struct SpriteCellQuad {
  float ax = 0, ay = 0;  // anchor, -0.5 at the left and top edges
  float scale = 0;       // screen pixels per file pixel at scale 1
  float left = 0, top = 0, right = 0, bottom = 0;
};

// False for a cell of no width or height, whose anchor cannot be worked out.
bool PlaceSpriteCell(const ISprite& sprite, const SpriteCell& cell, const D3DApplication& app,
                     const SpriteProjection& position, SpriteCellQuad* out);
