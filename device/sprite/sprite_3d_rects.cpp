/*
 * Reports where a sprite's cells fall on the screen without drawing them. It uses the same
 * projection, depth test and placement as the draw, so unturned cells match it. Cell angles and
 * the sprite's rotation do not enter into the rectangles. The caller's list is only added to,
 * never cleared.
 */
#include <algorithm>

#include "device/graphics/application/d3d_application.h"
#include "device/sprite/sprite.h"
#include "device/sprite/sprite_3d.h"
#include "device/sprite/sprite_3d_placement.h"

float GetSpriteScreenRects3D(const ISprite& sprite, int pass, std::vector<SpriteScreenRect>& rects) {
  const D3DApplication* app = g_D3DApplication;
  if (!app || !sprite.data) return 0.0f;
  const D3DXVECTOR3 position(sprite.x + sprite.scriptX, sprite.y + sprite.scriptY,
                             sprite.z + sprite.scriptZ);
  bool any = false;
  float deepest = 0.0f;
  for (const SpriteCell& cell : sprite.data->cells) {
    if (cell.frame != sprite.frame) continue;
    if (EffectiveSpriteBlend(sprite, sprite.data->blends[cell.texture]) != pass) continue;
    // The depth is that of the sprite's position, without cameraPull or the shift per cell that
    // the draw adds.
    const SpriteProjection projected = ProjectSpritePoint(*app, position);
    if (!InSpriteDepthRange(*app, projected.depth)) continue;
    SpriteCellQuad quad;
    if (!PlaceSpriteCell(sprite, cell, *app, projected, &quad)) continue;
    SpriteScreenRect rect{quad.left, quad.top, quad.right, quad.bottom};
    const float cellScaleX = cell.scale[0];
    const float cellScaleY = cell.scale[1];
    if (cellScaleX != 0.0f || cellScaleY != 0.0f) {
      // Scaling is about the rectangle's own centre: edges 10 and 30 at scale 0.5 become 15 and
      // 25.
      const float cx = (rect.left + rect.right) * 0.5f;
      const float cy = (rect.top + rect.bottom) * 0.5f;
      rect.left = cx + (rect.left - cx) * cellScaleX;
      rect.right = cx + (rect.right - cx) * cellScaleX;
      rect.top = cy + (rect.top - cy) * cellScaleY;
      rect.bottom = cy + (rect.bottom - cy) * cellScaleY;
    }
    rects.push_back(rect);
    // The first accepted cell sets the value outright, so the initial 0 never takes part in the
    // comparison.
    deepest = any ? std::max(deepest, projected.depth) : projected.depth;
    any = true;
  }
  return any ? deepest : 0.0f;
}
