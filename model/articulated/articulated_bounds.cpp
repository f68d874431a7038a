// A figure's screen rectangle, over its normal parts that pass a blend-mode filter.
#include <algorithm>
#include <climits>

#include "model/articulated/articulated.h"
#include "model/articulated/blend_mode_filter.h"
#include "vlib/math/rounding.h"

namespace articulated {

SFigureBounds CArticulated::GetBounds(const SCameraState* camera, BlendModeFilter filter) {
  SFigurePlacement& p = placement_;
  const SFigureBounds start{p.screenX, p.screenY, p.screenX, p.screenY};
  if (!visible_) return start;
  SCameraState captured;
  if (p.worldPlacement) {
    if (!camera) {
      // The capture is held in function scope because the pointer to it is used again by Prepare
      // below.
      captured = SCameraState::Capture();
      camera = &captured;
    }
    // Has to come before the depth test, which reads the screenZ written here.
    PlaceInView(*camera);
  }
  if (!InDepthRange(p.screenZ)) return start;
  // UpdateTransform may call back into GetBounds to measure the figure. It has cleared its dirty
  // flag by then, so this inner Prepare goes on to project the vertices.
  Prepare(camera);

  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool any = false;
  const std::vector<SPartState>& states = pose_.States();
  for (int index : pose_.DrawList()) {
    const SPartState& state = states[static_cast<size_t>(index)];
    if (state.part->type != kPartTypeNormal || !PassesFilter(filter, state.blendMode)) continue;
    // The fifth vertex, the centre, counts only for parts that have one.
    const int count = state.hasCentre ? kCornerCount + 1 : kCornerCount;
    for (int i = 0; i < count; ++i) {
      const int x = velkor::truncate_to_int32(state.vertices[static_cast<size_t>(i)].x);
      const int y = velkor::truncate_to_int32(state.vertices[static_cast<size_t>(i)].y);
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
    any = true;
  }
  if (!any) {
    left = right = velkor::truncate_to_int32(p.screenX);
    top = bottom = velkor::truncate_to_int32(p.screenY);
  }
  // Edges are whole pixels moved to their centres: vertices spanning x 10.2 to 20.9 give left 10.5
  // and right 20.5.
  return {static_cast<float>(left) + 0.5f, static_cast<float>(top) + 0.5f, static_cast<float>(right) + 0.5f,
          static_cast<float>(bottom) + 0.5f};
}

}  // namespace articulated
