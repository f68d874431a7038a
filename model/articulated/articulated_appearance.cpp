// The figure's placement and appearance setters: each acts only on a change.
#include "model/articulated/articulated.h"

namespace articulated {

// Raises no dirty flag: Draw and GetBounds test the value on entry, and pending changes wait for
// the next Prepare.
void CArticulated::SetVisible(bool visible) { visible_ = visible; }

// Returns true when the anchor changed or the figure was still placed on the screen, so a first
// call with the stored anchor still counts as a change.
bool CArticulated::SetWorldPosition(float x, float y, float z) {
  SFigurePlacement& p = placement_;
  if (p.worldPlacement && SamePlacementValue(p.anchor[0], x) && SamePlacementValue(p.anchor[1], y) &&
      SamePlacementValue(p.anchor[2], z))
    return false;
  p.worldPlacement = true;
  p.anchor[0] = x;
  p.anchor[1] = y;
  p.anchor[2] = z;
  p.transformDirty = true;
  return true;
}

bool CArticulated::SetWorldSize(float x, float y) {
  SFigurePlacement& p = placement_;
  if (SamePlacementValue(p.worldSize[0], x) && SamePlacementValue(p.worldSize[1], y)) return false;
  p.worldSize[0] = x;
  p.worldSize[1] = y;
  p.transformDirty = true;
  return true;
}

void CArticulated::SetRotation(float radians) {
  if (SamePlacementValue(placement_.rotation, radians)) return;
  placement_.rotation = radians;
  placement_.transformDirty = true;
}

// A NaN factor makes UpdateTransform measure the pivot from the figure's own height.
void CArticulated::SetRotationPivot(float factor) {
  if (SamePlacementValue(placement_.pivotFactor, factor)) return;
  placement_.pivotFactor = factor;
  placement_.transformDirty = true;
}

void CArticulated::SetFlip(bool horizontal) {
  if (placement_.flipH == horizontal) return;
  placement_.flipH = horizontal;
  placement_.transformDirty = true;
}

// Recolours an evaluated pose in place; a dirty one is left alone because Prepare evaluates it
// again before drawing.
void CArticulated::SetColor(uint32_t argb) {
  if (baseColor_ == argb) return;
  baseColor_ = argb;
  if (!pose_.poseDirty) pose_.UpdateColors(argb);
}

// The ground bears on vertex depth alone, so the matrix stays valid. NaN removes the ground.
void CArticulated::SetGroundHeight(float height) {
  if (SamePlacementValue(groundHeight_, height)) return;
  groundHeight_ = height;
  pose_.verticesDirty = true;
}

}  // namespace articulated
