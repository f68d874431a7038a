/*
 * Caches the cell and room of an actor's floor marker and picks the point the radar uses for it.
 */
#include "interface/marker/marker_place.h"

#include "battle/core/system.h"
#include "interface/actor/actor.h"
#include "interface/actor/room_index.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

// Null when the view, its display or its stratum is missing; set_cell hands that on to the room
// lookup.
const stratum::floor_structure_t* floor_of(const implement_t* view) {
  if (view == nullptr || view->display == nullptr || !view->display->stratum) return nullptr;
  return view->display->stratum->structure.get();
}

}  // namespace

std::int32_t set_cell(actor_t& actor, const std::int32_t cell[2]) {
  marker_t& marker = actor.marker;
  // The lookup runs only for a new cell; a repeated one returns the cached room.
  if (cell[0] != marker.cell[0] || cell[1] != marker.cell[1]) {
    marker.cell[0] = cell[0];
    marker.cell[1] = cell[1];
    marker.room = room_index_at(floor_of(actor.view), marker.cell);
  }
  return marker.room;
}

// Expired anchors are dropped from the back only, so one lying under a live anchor stays until it
// becomes the last.
D3DXVECTOR3 radar_point(actor_t& actor) {
  while (!actor.anchors.empty() && actor.anchors.back().expired()) actor.anchors.pop_back();
  if (!actor.anchors.empty()) {
    if (const std::shared_ptr<D3DXVECTOR3> anchor = actor.anchors.back().lock()) return *anchor;
  }
  return actor.display_point();
}

}  // namespace velkor::Interface
