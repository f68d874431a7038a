/*
 * Builds a red arrow between two world points, adds it to the scene's render list and returns it
 * to the caller as an untyped handle.
 */
#include "interface/hud/arrow.h"
#include "interface/view/implement.h"
#include "interface/view/view_facade.h"
#include "scene3d/has_3d.h"

namespace velkor::Interface {

std::shared_ptr<void> view_facade_t::make_arrow(const battle::world_point_t& start, const battle::world_point_t& end,
                                                float value) {
  auto arrow = std::make_shared<arrow_t>(kArrowRed, D3DXVECTOR3(start.x, start.y, start.z),
                                         D3DXVECTOR3(end.x, end.y, end.z), value);
  // Without a view, scene or render list the arrow is still made and returned, but it is not
  // entered for drawing.
  if (view != nullptr && view->scene != nullptr && view->scene->renders != nullptr)
    view->scene->renders->insert(std::static_pointer_cast<render::node_t>(arrow));
  return arrow;
}

}  // namespace velkor::Interface
