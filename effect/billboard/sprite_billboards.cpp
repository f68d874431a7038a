/*
 * Restores the rectangle before every update, because MapIntoFrame rewrites uv in place and
 * repeated mapping would shrink it further.
 */
#include "effect/billboard/sprite_billboards.h"

#include <cstring>

bool CBBSprite::Update(double dt) {
  std::memcpy(uv, desc.uv, sizeof uv);
  if (!CBillboard::Update(dt)) return false;
  sheet.MapIntoFrame(elapsed, uv);
  return true;
}

bool CPRSprite::Update(double dt) {
  std::memcpy(uv, desc.uv, sizeof uv);
  if (!CPrimitive::Update(dt)) return false;
  sheet.MapIntoFrame(elapsed, uv);
  return true;
}
