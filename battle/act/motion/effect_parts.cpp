/*
 * Turns effect events into display commands on the second chain. Each part reads its settings from
 * the event's items and modifier bits when built and stays unchanged afterwards. A timed main
 * effect first plans, asking the interface how long the effect takes and writing the action's
 * moments from the answer. On emit, the parts gather unit areas or cells from the action and hand
 * them to the interface behind the second anchor node.
 */
#include "battle/act/motion/effect_parts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/modifier_bits.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "battle_records/range_table.h"
#include "data/sections/game_sections.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

namespace {

constexpr std::int32_t kEverySubject = 0x220000F3;
constexpr std::int32_t kStandardMark = 52;
constexpr std::int32_t kHeavyMark = 51;
constexpr std::int32_t kStrongMark = 50;

bool bit_set(std::uint32_t modifiers, std::uint32_t bit) { return (modifiers & bit) != 0; }

// Planning measures the effect's timing from this point, while emitting uses it as the only target
// when the shape is 0 or 0x220000F1.
float_point_t effect_origin(const action_t& action, bool from_start) {
  return rect_center(from_start ? action.look_area : action.user.area);
}

// Shapes that hit where the hits are: the effect needs no target list.
bool aims_at_hits(std::int32_t shape) {
  return shape == 0x220000F4 || shape == 0x220000F6 || shape == 0x220000F7 || shape == 0x220000FD;
}

// The cells the skill's range covers for the origin area, turned to the user's facing.
std::vector<float_point_t> range_points(std::int32_t skill, const grid_rect_t& origin, std::int32_t direction) {
  logic::range_key_t key;
  key.id = skill;
  // The entry depends on the skill, the origin's x1 - x0 and the number of active valets, so the
  // same skill can cover different cells for another user.
  const logic::rangeinf_t* entry =
      logic::range_cells(key, origin.x1 - origin.x0, data::active_valets().size());
  std::vector<float_point_t> points;
  for (const grid_point_t& offset : logic::direction_offsets(entry, 0, direction)) {
    // An offset with either coordinate invalid still adds a point, an invalid one, so points and
    // offsets keep matching indices. With the origin corner at (4, 2), offset (1, -1) gives cell
    // (5, 1).
    const bool valid = offset.x != kInvalidCoordinate && offset.z != kInvalidCoordinate;
    points.push_back(valid ? grid_point_to_float({origin.x0 + offset.x, origin.z0 + offset.z})
                           : float_point_t{invalid_float_coordinate(), invalid_float_coordinate()});
  }
  return points;
}

// Any shape not tested here is looked up as a skill id. The shapes that aim at hits must therefore
// be sorted out by the caller, as emit does.
std::vector<float_point_t> target_points(const action_t& action, std::int32_t shape, float_point_t origin) {
  std::vector<float_point_t> points;
  if (shape == kEverySubject) {
    for (const subject_t& subject : action.subjects) points.push_back(rect_center(subject.area));
  } else if (shape == 0x220000F8 || shape == 0x220000FC) {
    // Only struck units with bit 0x2 in their side word become targets.
    for (const subject_t* subject : action.hit_subjects)
      if ((subject->side_word & 0x2) != 0) points.push_back(rect_center(subject->area));
  } else if (shape == 0 || shape == 0x220000F1) {
    points.push_back(origin);
  } else {
    points = range_points(shape, action.user.area, action.user.direction);
  }
  return points;
}

// Keeps the order of the hit subjects. With at_user set, every entry still carries its own unit's
// serial but shares the user's area, so three struck units give three entries at one place.
Interface::interface_t::unit_areas_t mark_entries(const action_t& action, bool at_user, bool (*takes)(std::int32_t)) {
  Interface::interface_t::unit_areas_t entries;
  for (const subject_t* subject : action.hit_subjects)
    if (takes(subject->hit_level)) entries.emplace_back(subject->serial, at_user ? action.user.to_area : subject->to_area);
  return entries;
}

}  // namespace

// Heavy is tested before the level, so a heavy hit of level 5 gives 51, not 50. Any effect other
// than 52 passes through unchanged.
std::int32_t single_hitmark(std::int32_t effect, bool heavy, std::int32_t level) {
  if (effect != kStandardMark) return effect;
  if (heavy) return kHeavyMark;
  return level < 3 ? kStandardMark : kStrongMark;
}

// Members are initialised in the order the class declares them, so the cursor yields effect, shape
// and timed in that order. Reordering those fields would assign the items to the wrong ones.
effect_t::effect_t(value_cursor_t& items, std::uint32_t modifiers)
    : effect(items.read_int(0)),
      shape(items.read_int(0x220000F1)),
      timed(items.read_bool(true)),
      from_start(bit_set(modifiers, 1u << 18)),
      follow(bit_set(modifiers, 1u << 24)) {}

// Moments 1 and 2 are overwritten, so the last timed effect to plan decides them, while moments 3
// and 8 can only grow.
void effect_t::plan(runner_t& runner, action_t& action, double time, timing_t& timing) const {
  if (!timed) return;
  const auto [travel, a, b, c] =
      runner.iface->effect_timing(effect, action.user.area, effect_origin(action, from_start));
  auto& moments = timing.moments;
  // For example, a = 0.2 and b = 0.3 at time 0 give moment 1 = 0.2 and moment 2 = 0.8; at time 2
  // they give 2.2 and -0.3.
  moments[1] = time + a;
  // At the very start the hit waits half a second past b; later a non-negative b is taken as a
  // negative moment, which the builder raises again once every part has planned.
  moments[2] = time + (b < 0.0 ? 1.0 : 0.0) == 0.0 ? b + 0.5 : -b;
  // Taking the larger value keeps a short effect from cutting off a longer one planned earlier,
  // and moment 8 is then held at or after moment 3.
  moments[3] = std::max(moments[3], time + c);
  moments[8] = std::max(moments[8], moments[3]);
}

void effect_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                    const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  // A move with an outcome other than 1 shows no effect and leaves the subjects' effect_hit as it
  // was; an action without a move carries on.
  if (action.move != nullptr && action.move->outcome != 1) return;
  for (subject_t& subject : action.subjects) subject.effect_hit = 0;
  std::vector<float_point_t> hits;
  for (const subject_t* subject : action.hit_subjects) hits.push_back(rect_center(subject->area));
  const float_point_t origin = effect_origin(action, from_start);
  // When the shape aims at hits, the targets are a copy of them, because both lists are moved into
  // the call below.
  std::vector<float_point_t> targets = aims_at_hits(shape) ? hits : target_points(action, shape, origin);
  runner.iface->directed_effect(*nodes.second, effect, action.user.area, action.user.serial,
                                action.user.direction, std::move(targets), std::move(hits), follow);
}

hitmark_t::hitmark_t(value_cursor_t& items, std::uint32_t modifiers)
    : effect(items.read_int(0)), at_user(bit_set(modifiers, modifier::kUser)) {}

void hitmark_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                     const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  if (effect == 0) return;
  Interface::interface_t& iface = *runner.iface;
  // A nonzero area source sends the mark to the user even without the modifier bit.
  const bool to_user = at_user || action.area_source != 0;
  // Only this path looks at the heavy flag. It also passes the unit's area, where the lists for
  // several units use to_area.
  if (action.hit_subjects.size() == 1 && !to_user) {
    const subject_t& subject = *action.hit_subjects.front();
    iface.play_effect(*nodes.second, single_hitmark(effect, subject.heavy != 0, subject.hit_level),
                      action.user.area, subject.serial, subject.area);
    return;
  }
  if (effect != kStandardMark) {
    iface.effect_over_units(*nodes.second, effect, action.user.area,
                            mark_entries(action, to_user, [](std::int32_t) { return true; }));
    return;
  }
  // Several units are split by level alone: levels 1, 3 and 5 give one entry for mark 52 and two
  // for mark 50. A group without units issues no command.
  auto light = mark_entries(action, to_user, [](std::int32_t level) { return level < 3; });
  auto strong = mark_entries(action, to_user, [](std::int32_t level) { return level >= 3; });
  if (!light.empty()) iface.effect_over_units(*nodes.second, kStandardMark, action.user.area, std::move(light));
  if (!strong.empty()) iface.effect_over_units(*nodes.second, kStrongMark, action.user.area, std::move(strong));
}

singly_t::singly_t(value_cursor_t& items) : effect(items.read_int(0)) {}

void singly_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                    const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  if (effect == 0) return;
  // The user is both source and target, so its area is passed twice.
  runner.iface->play_effect(*nodes.second, effect, action.user.area, action.user.serial, action.user.area);
}

}  // namespace velkor::battle::act
