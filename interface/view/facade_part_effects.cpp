// The facade's commands for the motion parts: an action's effect along its paths, effects over
// the struck units and sounds by name.
#include <utility>
#include <vector>

#include "battle/core/game_ids.h"
#include "interface/effect/effect_paths.h"
#include "interface/effect/effect_size_pair.h"
#include "interface/effect/singly_placement.h"
#include "interface/effect/unit_effects.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

std::array<double, 4> view_facade_t::effect_timing(std::int32_t effect, const battle::grid_rect_t& area,
                                                   battle::float_point_t origin) {
  // The call is qualified because this member hides the free function of the same name; the timing
  // runs from origin to the centre of area.
  return Interface::effect_timing(effect, origin, battle::rect_center(area));
}

interface_t::command_t view_facade_t::directed_effect(where_t& where, std::int32_t effect,
                                                      const battle::grid_rect_t& origin, std::int32_t user,
                                                      std::int32_t direction,
                                                      std::vector<battle::float_point_t> targets,
                                                      std::vector<battle::float_point_t> hits, bool /*follow*/) {
  // follow is ignored, so both its values give the same command; the empty list stands for the
  // cells this form does not take.
  return directed_effect_to_cells(where, effect, origin, user, direction, std::move(targets), std::move(hits), {});
}

interface_t::command_t view_facade_t::directed_effect_to_cells(
    where_t& where, std::int32_t effect, const battle::grid_rect_t& origin, std::int32_t unit, std::int32_t direction,
    std::vector<battle::float_point_t> targets, std::vector<battle::float_point_t> hits,
    std::vector<battle::grid_point_t> cells) {
  effect_source_t source;
  // The start is given both as a point and as a rectangle; the two come from origin and have to
  // agree.
  source.point = battle::rect_center(origin);
  source.area = origin;
  source.facing = direction;
  source.unit = unit;
  effect_targets_t paths;
  paths.points = std::move(targets);
  paths.second = std::move(hits);
  paths.cells = std::move(cells);
  return where.push(make_effect_command(*view, effect, source, paths, {}));
}

interface_t::command_t view_facade_t::effect_over_units(where_t& where, std::int32_t effect,
                                                        const battle::grid_rect_t& origin, unit_areas_t units) {
  // ids and areas run in parallel: index i in both belongs to the same unit. If units yields 5 and
  // then 9, the count is 2 and index 1 holds 9 and its area.
  std::vector<gameid::UNIT_ID> ids;
  std::vector<battle::grid_rect_t> areas;
  for (const auto& [unit, area] : units) {
    ids.push_back(static_cast<gameid::UNIT_ID>(unit));
    areas.push_back(area);
  }
  singly_targets_t targets;
  targets.count = static_cast<std::int32_t>(ids.size());
  // The pointers are taken after the loop because push_back can move a vector's storage. They
  // borrow from two locals that end with this function, so they must not be read once it has
  // returned.
  targets.units = ids.data();
  targets.areas = areas.data();
  // The lambda copies this pointer instead of capturing the facade, so the size lookup needs the
  // view to be alive, not the facade object.
  implement_t* owner = view;
  return where.push(play_singly(owner, effect, origin, targets, [owner](rs_volume_t& volume, gameid::UNIT_ID id) {
    return effect_size_pair(*owner, id, volume);
  }));
}

interface_t::command_t view_facade_t::play_effect(where_t& where, std::int32_t effect,
                                                  const battle::grid_rect_t& origin, std::int32_t unit,
                                                  const battle::grid_rect_t& area) {
  return where.push(Interface::play_effect(*view, effect, origin, unit, area));
}

interface_t::command_t view_facade_t::play_sound(where_t& where, const std::string& name, float volume) {
  // c_str points into the caller's name, so the pointer is good only while that string lives.
  return where.push(play_sound(name.c_str(), volume));
}

}  // namespace velkor::Interface
