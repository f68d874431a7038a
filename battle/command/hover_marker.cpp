/*
 * Works out what lies under the pointer and shows it on the floor. update_hover turns the picked
 * cell into a marked area, and update_marker, later in the same pass, turns that area into a frame
 * and a pointer shape and may turn the player toward it. The turn overlay is separate: it is built
 * once when the lock is held, and its refresh function replaces the rays after a turn. Whatever is
 * shown lives as long as its shared handle, so dropping the handle removes it.
 */
#include "battle/command/hover_marker.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "battle/command/command_actions.h"
#include "battle/core/system.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/main/main.h"
#include "battle/stratum/floor_holder.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/player.h"
#include "scene/core/core_registry.h"

namespace velkor::battle {
namespace {

// The condition that hides an enemy from the marker (a strike on it removes it).
constexpr std::int32_t kHiddenCondition = 0x24000019;

// Null when the stratum or its structure is absent; callers then show nothing.
stratum::floor_structure_t* marker_floor(main_t& node) {
  return node.system->stratum ? node.system->stratum->structure.get() : nullptr;
}

// Direction 0 to 7 of a planar vector (its angle plus a quarter turn in eighths); -1 for zero.
std::int32_t hover_direction_of(float dx, float dz) {
  if (dx == 0.0f && dz == 0.0f) return -1;
  // The added quarter turn puts direction 0 along negative z: (0, -1) gives angle 0 and direction
  // 0, while (1, 0) gives a quarter turn and direction 2.
  return angle_to_dir(std::atan2(dz, dx) + std::numbers::pi_v<float> / 2.0f);
}

// The unit standing on the cell (or holding in a hug the unit standing there) that the user's
// standard attack can target from its scope cells.
std::shared_ptr<unit::unit_t> find_scope_target(const unit::unit_t& user, grid_point_t cell,
                                                const logic::offset_list_t& scope_cells) {
  // Without a skill behind the standard attack, relation code 2 with the sight test on is used.
  const info::skillinf_t* attack = user.get_normal_attack().skillinf;
  const std::int32_t code = attack != nullptr ? logic::relation_code(*attack) : 2;
  const bool sight = attack != nullptr ? logic::sight_flag(*attack) : true;
  return logic::find_unit_if(
      user,
      [&](const unit::unit_t& unit) {
        // Pointing at a held unit finds its holder, because the holder is the one tested against
        // the scope and returned.
        const unit::unit_t* held = logic::is_hugging(unit) ? logic::held_hug_partner(unit) : nullptr;
        const bool here = logic::rect_contains(unit.area, cell) ||
                          (held != nullptr && logic::rect_contains(held->area, cell));
        return here && logic::passes_with_cells(user, unit, code, sight, scope_cells);
      },
      nullptr);
}

// The area of a target: while it is held in a hug, its size placed at the cell the hug keeps for
// it (1 x 1 when the held unit is gone); otherwise its own area.
grid_rect_t target_area(const unit::unit_t& target) {
  // The link is weak, so a hug that has ended falls back to the target's own area.
  const std::shared_ptr<unit::hug_t> held_by = target.hugged_by.lock();
  if (!held_by) return target.area;
  const std::shared_ptr<unit::unit_t> partner = held_by->partner.lock();
  const std::int32_t size = partner ? partner->size : 1;
  const grid_point_t at = held_by->partner_cell;
  // A size of 2 at cell (5, 7) gives the area from (5, 7) to (7, 9).
  return {at.x, at.z, unit::wrapping_add(at.x, size), unit::wrapping_add(at.z, size)};
}

}  // namespace

sight_context_t sight_context(const unit::unit_t& unit) {
  const unit::vision_t vision = unit.get_vision();
  // The flag starts from the unit's own vision; the floor test below can set it but not clear it.
  sight_context_t context{vision.range, vision.see_all};
  const system_t* system = unit.owner;
  if (system != nullptr && system->stratum && system->stratum->structure) {
    const stratum::floor_structure_t& floor = *system->stratum->structure;
    // Only the origin cell is tested, even for a unit that covers several cells.
    if (floor.is_open_cell({unit.area.x0, unit.area.z0})) context.flag = true;
  }
  return context;
}

void update_hover(main_t& node, hover_marker_t& marker) {
  if (!core::registry().requested) {
    marker.valid = false;
    return;
  }
  const grid_point_t cell{node.pick->cell_x, node.pick->cell_z};
  // The search over units runs only when the cell changes; otherwise the previous result stands.
  if (cell == marker.cell) return;
  // Stored before the search, so that a cell without a target is not searched again on each pass
  // either.
  marker.cell = cell;
  const std::shared_ptr<unit::unit_t> player = node.system->find_player_unit();
  if (!player) {
    marker.valid = false;
    return;
  }
  // The player comes first and needs no scope test, as its own frame does not depend on what the
  // attack reaches.
  if (logic::rect_contains(player->area, cell)) {
    marker.valid = true;
    marker.on_player = true;
    marker.area = player->area;
    return;
  }
  const std::shared_ptr<unit::unit_t> target =
      find_scope_target(*player, cell, logic::unit_scope_cells(*player));
  // A target with this condition is treated like an empty cell and gets no frame.
  if (!target || target->has_condition_19()) {
    marker.valid = false;
    return;
  }
  marker.valid = true;
  marker.on_player = false;
  marker.area = target_area(*target);
}

void update_marker(main_t& node, command_parts_t& parts) {
  hover_marker_t& marker = parts.marker;
  // Reset before the early exit, so a pass without a marker does not keep the previous pass's
  // refusal.
  marker.hover_turn_allowed = true;
  stratum::floor_structure_t* floor = marker_floor(node);
  if (!node.command_wait || !node.undecided || !marker.valid || floor == nullptr) {
    marker.handles.clear();
    return;
  }
  // The old frame and pointer request stay owned until the new ones exist. Clearing them first
  // would leave both without an owner for a moment.
  marker.kept.swap(marker.handles);
  marker.handles.clear();
  marker.handles.push_back(floor->frame(marker.area));
  int shape = hover_marker_t::kPlainCursor;
  const std::shared_ptr<unit::unit_t> player = node.system->find_player_unit();
  if (player && !(marker.area == player->area)) {
    const float_point_t from = rect_center(player->area);
    const float_point_t to = rect_center(marker.area);
    const std::int32_t direction = hover_direction_of(to.x - from.x, to.z - from.z);
    // Areas with the same centre give no direction; the player then stays as it is and the plain
    // pointer is used.
    if (direction != -1) {
      const pick_t& pick = *node.pick;
      // A pointer resting where it was at the last turn does not turn the player again, which
      // leaves a facing chosen by other input alone.
      if (pick.screen_x != marker.last_turn_x || pick.screen_y != marker.last_turn_y)
        turn_player(node, parts, {direction, true});
      // Cleared for a target in any direction, even when the pointer had not moved and no turn was
      // made.
      marker.hover_turn_allowed = false;
      shape = hover_marker_t::kTargetCursor;
    }
  }
  marker.handles.push_back(core::registry().request_cursor(shape));
  // Released only now, after both replacements have been requested.
  marker.kept.clear();
}

void update_turn_overlay(main_t& node, command_parts_t& parts) {
  if (!node.command_wait || !node.undecided || !node.turn_lock_held) {
    parts.turn_overlay.reset();
    return;
  }
  // An overlay already shown is kept as it is; a change of facing reaches it through
  // refresh_turn_overlay.
  if (parts.turn_overlay) return;
  stratum::floor_structure_t* floor = marker_floor(node);
  if (floor == nullptr) return;
  auto overlay = std::make_unique<turn_overlay_t>();
  overlay->grid = floor->grid_outline();
  if (const std::shared_ptr<unit::unit_t> player = node.system->find_player_unit())
    overlay->rays = floor->direction_rays(player->area, player->dir);
  parts.turn_overlay = std::move(overlay);
}

void refresh_turn_overlay(main_t& node, command_parts_t& parts) {
  if (!parts.turn_overlay) return;
  stratum::floor_structure_t* floor = marker_floor(node);
  if (floor == nullptr) return;
  parts.turn_overlay->grid = floor->grid_outline();
  const std::shared_ptr<unit::unit_t> player = node.system->find_player_unit();
  // Without a player the old rays are dropped and only the grid remains.
  parts.turn_overlay->rays = player ? floor->direction_rays(player->area, player->dir) : nullptr;
}

}  // namespace velkor::battle
