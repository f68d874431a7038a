// The figure's placement and appearance setters: each acts only on a change.
#include <cmath>

#include "model/articulated/articulated.h"

namespace articulated {

namespace {

// NaN equals NaN here: setting "not set" twice is no change.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

void CArticulated::SetVisible(bool visible) { visible_ = visible; }

bool CArticulated::SetWorldPosition(float x, float y, float z) {
  SFigurePlacement& p = placement_;
  if (p.worldPlacement && Same(p.anchor[0], x) && Same(p.anchor[1], y) && Same(p.anchor[2], z)) return false;
  p.worldPlacement = true;
  p.anchor[0] = x;
  p.anchor[1] = y;
  p.anchor[2] = z;
  p.transformDirty = true;
  return true;
}

bool CArticulated::SetWorldSize(float x, float y) {
  SFigurePlacement& p = placement_;
  if (Same(p.worldSize[0], x) && Same(p.worldSize[1], y)) return false;
  p.worldSize[0] = x;
  p.worldSize[1] = y;
  p.transformDirty = true;
  return true;
}

void CArticulated::SetRotation(float radians) {
  if (Same(placement_.rotation, radians)) return;
  placement_.rotation = radians;
  placement_.transformDirty = true;
}

void CArticulated::SetRotationPivot(float factor) {
  if (Same(placement_.pivotFactor, factor)) return;
  placement_.pivotFactor = factor;
  placement_.transformDirty = true;
}

void CArticulated::SetFlip(bool horizontal) {
  if (placement_.flipH == horizontal) return;
  placement_.flipH = horizontal;
  placement_.transformDirty = true;
}

void CArticulated::SetColor(uint32_t argb) {
  if (baseColor_ == argb) return;
  baseColor_ = argb;
  if (!pose_.poseDirty) pose_.UpdateColors(argb);
}

void CArticulated::SetGroundHeight(float height) {
  if (Same(groundHeight_, height)) return;
  groundHeight_ = height;
  pose_.verticesDirty = true;
}

}  // namespace articulated
