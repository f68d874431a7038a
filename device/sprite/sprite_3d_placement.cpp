/*
 * Supplies the geometry that drawing and rectangle queries must agree on. A caller projects the
 * sprite's position once with ProjectSpritePoint, may test its depth, and hands the result to
 * PlaceSpriteCell, whose quad size follows from the projection's w. All functions only read the
 * sprite and the application.
 */
#include "device/sprite/sprite_3d_placement.h"

#include "device/graphics/application/d3d_application.h"
#include "device/sprite/sprite.h"

SpriteProjection ProjectSpritePoint(const D3DApplication& app, const D3DXVECTOR3& point) {
  D3DXVECTOR4 out;
  D3DXVec3Transform(&out, &point, &app.worldToScreen);
  SpriteProjection projection;
  projection.w = out.w;
  projection.x = out.x / out.w;
  projection.y = out.y / out.w;
  projection.depth = out.z / out.w;
  return projection;
}

bool InSpriteDepthRange(const D3DApplication& app, float depth) {
  // Both limits count as inside. A NaN depth fails the comparisons and counts as outside.
  return depth >= app.viewport.MinZ && depth <= app.viewport.MaxZ;
}

int32_t EffectiveSpriteBlend(const ISprite& sprite, int32_t textureBlend) {
  // With sprite mode 1, a texture parameter of 0 becomes 1, but a parameter of 2 stays 2.
  return (sprite.blendMode == ISprite::kBlendFollowTexture || textureBlend == 2 ||
          textureBlend == 3)
             ? textureBlend
             : sprite.blendMode;
}

bool PlaceSpriteCell(const ISprite& sprite, const SpriteCell& cell, const D3DApplication& app,
                     const SpriteProjection& position, SpriteCellQuad* out) {
  const float width = static_cast<float>(cell.source.right - cell.source.left);
  const float height = static_cast<float>(cell.source.bottom - cell.source.top);
  if (width == 0.0f || height == 0.0f) return false;
  SpriteCellQuad quad;
  // A cell 64 wide with x = -32 gets an anchor of 0, so its quad is centred on the position.
  quad.ax = -static_cast<float>(cell.x) / width - 0.5f;
  quad.ay = -static_cast<float>(cell.y) / height - 0.5f;
  if (sprite.flags & ISprite::kMirrorX) quad.ax = -quad.ax;
  if (sprite.flags & ISprite::kMirrorY) quad.ay = -quad.ay;
  // Size falls with distance: doubling w halves the scale.
  quad.scale = app.unitScale / (position.w * sprite.pixelsPerUnit);
  const float screenWidth = width * sprite.scaleX * quad.scale;
  const float screenHeight = height * sprite.scaleY * quad.scale;
  quad.left = position.x + (-quad.ax - 0.5f) * screenWidth;
  quad.right = position.x + (0.5f - quad.ax) * screenWidth;
  quad.top = position.y + (-quad.ay - 0.5f) * screenHeight;
  quad.bottom = position.y + (0.5f - quad.ay) * screenHeight;
  *out = quad;
  return true;
}
