/*
 * Decides, at most once per world turn, whether a unit's side step or back step goes off and
 * against which unit. refresh builds the tactic's data from the unit's passives; try_step then
 * asks applies_to, rolls the rate on a registered random stream and lets choose find the unit
 * through evaluate. An answer of 1 accepts a candidate, -1 rejects it, and 0 for the target gives
 * up the attempt. The outcome stays in chosen and chosen_now until a later turn's attempt.
 */
#include "battle/npc/step_tactics.h"

#include <algorithm>

#include "battle/core/system.h"
#include "battle/logic/orders/effect_walks.h"
#include "battle/logic/targets/unit_area_search.h"
#include "battle/npc/effect_ranking.h"
#include "battle/npc/npc_floor.h"
#include "battle/npc/npc_passive_visitors.h"
#include "battle/unit/object.h"
#include "data/sections/game_variables.h"
#include "data/sections/generator_registry.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::npc {

namespace {

constexpr std::int32_t kSideStepPassive = 157;
constexpr std::int32_t kBackStepPassive = 158;
constexpr std::int32_t kNoBackStepCondition = 0x24000004;
constexpr std::int32_t kPlainAttack = 0x22000001;
// An xorshift generator whose state is zero yields nothing but zeros, so a zero seed must not
// reach it.
constexpr std::uint64_t kZeroSeedReplacement = 0x0139408DCBBF7A44ull;
constexpr std::int32_t kStepStreamGroup = -1;

bool tactic_areas_touch(const grid_rect_t& a, const grid_rect_t& b) {
  // Widening by one cell makes neighbours overlap: x from 2 to 3 becomes 1 to 4 and meets an area
  // from 3 to 4.
  return rect_intersects(logic::widened_area(a, 1), b);
}

// The largest chance among the unit's passives of the kind; 0 without one.
double largest_tactic_rate(const unit::unit_t& unit, std::int32_t kind) {
  double rate = 0.0;
  unit.each_passive(kind,
                    [&rate](const info::passiveinf_t& record) { return raise_to_first_real(record, rate); });
  return rate;
}

std::int32_t tactic_world_turn(const unit::unit_t& unit) {
  return unit.owner != nullptr ? static_cast<std::int32_t>(unit.owner->turn.turn_count) : 0;
}

// The first unit of the player's side that can strike (living, active, with an attack of its own).
std::shared_ptr<unit::unit_t> first_striking_player_side(const system_t& world) {
  // The first match in the order of world.units is returned, not the nearest one, and the back
  // step tests only that unit.
  for (const auto& [serial, other] : world.units) {
    if (!other || (other->type & 0xFF) == 0 || other->get_raw_hp() < 1.0) continue;
    if (other->inactive || other->ai_inactive()) continue;
    if (other->get_normal_attack().attack_id == kPlainAttack) continue;
    return other;
  }
  return nullptr;
}

}  // namespace

bool side_step_data_t::applies_to(unit::unit_t& unit, unit::unit_t& target) {
  const std::int32_t room = room_at(unit, area_origin(unit.area));
  // Outside a room both lookups give -1, so without the first test two units in no room would
  // count as sharing one.
  return room != -1 && room == room_at(target, area_origin(target.area));
}

std::int32_t side_step_data_t::evaluate(unit::unit_t& unit, unit::unit_t& candidate) {
  return tactic_areas_touch(unit.area, candidate.area) ? 1 : -1;
}

bool back_step_data_t::applies_to(unit::unit_t& unit, unit::unit_t&) {
  // Arms the check of the player's side for this attempt; applies_to must therefore run before
  // evaluate.
  first_check = true;
  return !unit.has_condition(kNoBackStepCondition);
}

std::int32_t back_step_data_t::evaluate(unit::unit_t& unit, unit::unit_t& candidate) {
  if (!tactic_areas_touch(unit.area, candidate.area)) return -1;
  // Runs once per attempt, on the first candidate that touches the unit; those rejected above
  // leave it armed.
  if (first_check) {
    first_check = false;
    if (unit.owner != nullptr) {
      const std::shared_ptr<unit::unit_t> guard = first_striking_player_side(*unit.owner);
      if (guard && tactic_areas_touch(unit.area, guard->area)) return 0;
    }
  }
  for (const std::int32_t condition : blocking_conditions)
    if (candidate.has_condition(condition)) return -1;
  const float_point_t from = rect_center(unit.area);
  const float_point_t to = rect_center(candidate.area);
  const std::int32_t toward =
      vector_direction(static_cast<double>(to.x) - from.x, static_cast<double>(to.z) - from.z);
  // Four of the eight directions make a half turn, so a foe in direction 1 gives a step in
  // direction 5.
  const std::int32_t away = toward == -1 ? -1 : rotate_dir(toward, 4);
  const grid_point_t step = dir_step(static_cast<std::uint32_t>(away));
  const grid_point_t destination{unit.area.x0 + step.x, unit.area.z0 + step.z};
  if (unit.owner == nullptr || unit.info == nullptr) return -1;
  return unit.owner->can_enter(destination, unit.info->id, unit.size, unit.info->kind, true) ? 1 : -1;
}

std::unique_ptr<side_step_data_t> make_side_step_data(const unit::unit_t& unit) {
  auto data = std::make_unique<side_step_data_t>();
  data->rate = largest_tactic_rate(unit, kSideStepPassive);
  return data;
}

std::unique_ptr<back_step_data_t> make_back_step_data(const unit::unit_t& unit) {
  auto data = std::make_unique<back_step_data_t>();
  data->rate = largest_tactic_rate(unit, kBackStepPassive);
  std::vector<std::int32_t>& ids = data->blocking_conditions;
  unit.each_passive(kBackStepPassive,
                    [&ids](const info::passiveinf_t& record) { return collect_nonzero_first(record, ids); });
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return data;
}

std::uint64_t step_stream_seed(std::int32_t param) {
  const auto word = [](std::uint32_t n) { return static_cast<std::uint32_t>(data::get_signed(n)); };
  const auto p = static_cast<std::uint32_t>(param);
  // With all four script integers 0, param 5 gives 0xFFFFFFFA in both words, while param -1
  // cancels both to 0 and takes the replacement seed.
  const std::uint32_t high = ~word(10) ^ word(8) ^ p;
  const std::uint32_t low = ~word(11) ^ word(9) ^ p;
  const std::uint64_t seed = (static_cast<std::uint64_t>(high) << 32) | low;
  return seed == 0 ? kZeroSeedReplacement : seed;
}

}  // namespace velkor::battle::npc

namespace velkor::battle::logic {

void bs_step_t::refresh(const unit::unit_t& unit) {
  dirty = false;
  if (!unit.has_passive(passive_kind)) return;
  // The type of the tactic object picks the data: a back step gets its own, and any other tactic
  // gets the side step's.
  if (dynamic_cast<const back_step_t*>(this) != nullptr)
    data = npc::make_back_step_data(unit);
  else
    data = npc::make_side_step_data(unit);
}

void bs_step_t::data_t::try_step(std::int32_t param, unit::unit_t& unit, unit::unit_t& target) {
  const std::int32_t turn = npc::tactic_world_turn(unit);
  // A repeated call in the same turn draws nothing and leaves the first call's choice standing.
  if (turn_stamp == turn) return;
  chosen_now = false;
  turn_stamp = turn;
  // Cleared before the tests below, so an attempt that fails does not keep a unit from an earlier
  // turn.
  chosen.reset();
  if (!applies_to(unit, target)) return;
  // The stream is keyed by group and param, not by unit, so units with the same param draw from
  // one sequence.
  Xorshift::xorshift_t<64>& stream =
      data::find_or_create_generator({npc::kStepStreamGroup, param}, npc::step_stream_seed(param));
  const std::uint64_t before = stream.state();
  if (!stream.test_probability(rate)) return;
  if (std::shared_ptr<unit::unit_t> picked = choose(unit, target)) {
    chosen = picked;
    chosen_now = true;
  } else {
    // A successful roll that finds no unit is undone, as if it had not been drawn; a failed roll
    // keeps its draw.
    stream.set_state(before);
  }
}

std::shared_ptr<unit::unit_t> bs_step_t::data_t::choose(unit::unit_t& unit, unit::unit_t& target) {
  const std::int32_t answer = evaluate(unit, target);
  if (answer == 0) return nullptr;
  // The given target has precedence; the ranked search over the other units runs only when it was
  // rejected.
  if (answer == 1) return target.shared_unit();
  if (unit.owner == nullptr) return nullptr;
  return find_first_by_rank(*unit.owner,
                            [this, &unit](unit::unit_t& candidate) { return evaluate(unit, candidate); })
      .unit;
}

}  // namespace velkor::battle::logic
