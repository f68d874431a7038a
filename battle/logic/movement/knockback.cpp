/*
 * Works out pushes cell by cell and turns them into act records, log lines and damage.
 * simulate_push moves the areas and notes what stopped each unit; push_target keeps those moves,
 * then walks the struck units outward from the target and has collision_damage hurt them pair by
 * pair. after_compute runs this for the targets in turn with one shared list of dead units, which
 * collision_damage extends, so a unit killed by one push still takes part in the next.
 * evaluate_knockback uses the same simulation but lets its position keeper undo the moves on
 * return.
 */
#include "battle/logic/movement/knockback.h"

#include <algorithm>
#include <cmath>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/core/unit_walk.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kKnockbackImmunity = 136;
// Both the limit below which a unit counts as dead and the HP lent to the dead during a push, so a
// revived unit just passes the `<` tests.
constexpr double kPushLivingHp = 1.0;

bool pushed_on_player_side(const unit::unit_t& unit) { return (unit.type & 0xff) != 0; }

bool push_overlaps(const grid_rect_t& a, const grid_rect_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1;
}

grid_rect_t area_placed_at(const unit::unit_t& unit, grid_point_t point) {
  return {point.x, point.z, point.x + (unit.area.x1 - unit.area.x0), point.z + (unit.area.z1 - unit.area.z0)};
}

// One closed cell anywhere under the area is enough. Without a floor structure every cell counts
// as closed, so nothing is pushed into undefined ground.
bool hits_wall(system_t& world, const grid_rect_t& area) {
  const stratum::floor_structure_t* floor = world.stratum ? world.stratum->structure.get() : nullptr;
  for (std::int32_t z = area.z0; z < area.z1; ++z)
    for (std::int32_t x = area.x0; x < area.x1; ++x)
      if (floor == nullptr || floor->is_closed_cell({x, z})) return true;
  return false;
}

// The -1 for coinciding centres is passed on unchanged; the user's facing is used as it stands.
std::int32_t push_direction(const unit::unit_t& target, const info::skillinf_t& record,
                           const unit::unit_t& user) {
  if (record.params[0] != 0) return user.dir;
  return direction_between_centres(user.area, target.area);
}

// The dead count as living while a push runs: 1.0 HP and a place in the unit map, both taken
// back when it ends, whatever happens.
class revival_t {
 public:
  // The HP and the map membership are saved before either is changed. Units still in the map are
  // noted as not readded, so the destructor leaves them there.
  revival_t(system_t& world, const unit_list_t& dead) : world_(world) {
    for (const auto& unit : dead) {
      if (!unit) continue;
      saved_.push_back({unit, unit->get_raw_hp(), world.units.count(unit->serial) == 0});
      unit->set_hp(kPushLivingHp, false, unit->get_max_hp());
      if (saved_.back().readded) world.units[unit->serial] = unit;
      unit::note_unit_map_change();
    }
  }
  // A copy would run the restoring destructor a second time.
  revival_t(const revival_t&) = delete;
  revival_t& operator=(const revival_t&) = delete;
  ~revival_t() {
    for (const auto& entry : saved_) {
      entry.unit->set_hp(entry.hp, false, entry.unit->get_max_hp());
      if (entry.readded) world_.units.erase(entry.unit->serial);
      unit::note_unit_map_change();
    }
  }

 private:
  struct saved_t {
    std::shared_ptr<unit::unit_t> unit;
    double hp;
    bool readded;
  };
  system_t& world_;
  std::vector<saved_t> saved_;
};

bool in_list(const unit_list_t& units, const unit::unit_t* unit) {
  return std::any_of(units.begin(), units.end(), [unit](const auto& entry) { return entry.get() == unit; });
}

void add_unit_once(unit_list_t& units, const std::shared_ptr<unit::unit_t>& unit) {
  if (!in_list(units, unit.get())) units.push_back(unit);
}

// The sums are twice the centre coordinates and the factor 0.5 undoes that, which keeps half
// cells: x ranges 0..1 and 2..4 have centres 0.5 and 3, so dx is -2.5.
double centre_distance(const unit::unit_t& a, const unit::unit_t& b) {
  const double dx = ((a.area.x0 + a.area.x1) - (b.area.x0 + b.area.x1)) * 0.5;
  const double dz = ((a.area.z0 + a.area.z1) - (b.area.z0 + b.area.z1)) * 0.5;
  return std::sqrt(dx * dx + dz * dz);
}

log_text_t knockback_text(const bt_message_t& message) {
  return std::make_shared<const std::string>(to_narrow_text(message).c_str());
}

log_text_t knockback_line(std::int32_t id, const unit::unit_t& unit) {
  bt_message_t text = get_bt_message(id, 0);
  unit::fill_unit_name(text, unit);
  return knockback_text(text);
}

// The order decides for a unit with several bits: one with both 0x001 and 0x200 takes entry 65,
// not 68.
double collision_ratio(const unit::unit_t& unit) {
  if ((unit.type & 0x001) != 0) return get_config_real(65, 0.01);
  if ((unit.type & 0x002) != 0) return get_config_real(66, 0.01);
  if ((unit.type & 0x200) != 0) return get_config_real(68, 0.01);
  return get_config_real(67, 0.01);
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 0.4 is raised to 1. The
// negated test also sends NaN to 1, and the upper bound keeps the cast within range.
std::int32_t whole_damage(double damage) {
  const double whole = std::floor(round_half_even(damage));
  if (!(whole >= 1.0)) return 1;
  if (whole >= 2147483647.0) return 2147483647;
  return static_cast<std::int32_t>(whole);
}

// Searches from the back because a unit may have several records in one act. The pointer leads
// into act.subjects, so it must not be kept across an insertion there.
const act::subject_t* last_record_of(const act::action_t& act, std::int32_t serial) {
  for (auto at = act.subjects.rbegin(); at != act.subjects.rend(); ++at)
    if (at->serial == serial) return &*at;
  return nullptr;
}

// Looks through the records of all subjects, so a unit carried along by one target's push is not
// pushed again when its own turn as a target comes.
bool pushed_along_already(const act::action_t& act, std::int32_t serial) {
  return std::any_of(act.subjects.begin(), act.subjects.end(), [serial](const act::subject_t& subject) {
    return std::any_of(subject.pushed_along.begin(), subject.pushed_along.end(),
                       [serial](const act::subject_t::pushed_t& pushed) { return pushed.serial == serial; });
  });
}

}  // namespace

// The queue holds one entry for each cell a unit still has to move, so a distance of 3 starts as
// [A, A, A]. If A takes one free cell and then meets B, the queue becomes [B, B, A]: B takes over
// the two remaining steps and A keeps one to follow into the freed space. With free cells behind
// B, both end two cells further on.
push_result_t simulate_push(unit::unit_t& target, const info::skillinf_t& record, const unit::unit_t& user,
                            const unit_list_t& dead, position_keeper_t& moves) {
  system_t& world = *target.owner;
  push_result_t result;
  result.dir = push_direction(target, record, user);
  const grid_point_t step = dir_step(static_cast<std::uint32_t>(result.dir));
  // Must come before the loop, which skips obstacles under 1.0 HP. The destructor takes the HP
  // back on return, while the dead units' new positions stay with the caller's keeper.
  revival_t revival(world, dead);

  const std::shared_ptr<unit::unit_t> pushed = target.shared_unit();
  unit_list_t queue(static_cast<std::size_t>(std::max(record.params[1], 1)), pushed);
  auto remember_old = [&](const std::shared_ptr<unit::unit_t>& unit) {
    for (const auto& entry : result.old_positions)
      if (entry.first == unit) return;
    result.old_positions.emplace_back(unit, position_of(*unit));
  };

  // Another pass is made as long as the last one moved something, because a unit blocked early in
  // a pass may have been freed by a later entry.
  for (bool moved_in_pass = true; moved_in_pass && !queue.empty();) {
    moved_in_pass = false;
    for (std::size_t i = 0; i < queue.size();) {
      const std::shared_ptr<unit::unit_t> unit = queue[i];
      const grid_point_t ahead{position_of(*unit).x + step.x, position_of(*unit).z + step.z};
      if (can_place(*unit, 3, ahead)) {
        remember_old(unit);
        moves.remember(unit);
        move_area_to(*unit, ahead);
        add_unit_once(result.touched, unit);
        // A unit that gets on after all has no collision left from its earlier attempt.
        result.collisions.erase(unit.get());
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        result.moved = moved_in_pass = true;
        continue;
      }
      const grid_rect_t wanted = area_placed_at(*unit, ahead);
      if (hits_wall(world, wanted)) {
        // The null obstacle stands for the wall. The index moves on but the entry stays queued, to
        // be tried again in the next pass.
        result.collisions.try_emplace(unit.get(), nullptr);
        ++i;
        continue;
      }
      std::shared_ptr<unit::unit_t> blocker;
      unit_list_t pushable;
      for (const auto& [serial, other] : world.units) {
        if (!other || other == unit || !push_overlaps(other->area, wanted)) continue;
        // These units are neither pushed nor recorded as the obstacle, though can_place may still
        // refuse the cell because of them.
        if (other->get_raw_hp() < kPushLivingHp || is_held(*other) || other->has_passive(kKnockbackImmunity))
          continue;
        if (is_special_unit(*other)) {
          if (!blocker) blocker = other;
          continue;
        }
        // A unit already queued has its own steps pending; inserting it again could make two units
        // that block each other queue one another without end.
        if (!in_list(queue, other.get())) pushable.push_back(other);
      }
      // The unit's later entries are removed and handed to the first pushable unit, with one more
      // for the step being tried. Further units in the way get one entry each. All go in front of
      // the blocked unit and the index stays, so they move first.
      if (!pushable.empty()) {
        const auto later = std::remove(queue.begin() + static_cast<std::ptrdiff_t>(i) + 1, queue.end(), unit);
        const std::size_t removed = static_cast<std::size_t>(queue.end() - later);
        queue.erase(later, queue.end());
        queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(i), removed + 1, pushable.front());
        for (std::size_t k = 1; k < pushable.size(); ++k)
          queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(i), pushable[k]);
        result.collisions.erase(unit.get());
        continue;
      }
      // Reached when nothing in the way can be pushed. Without a special unit there either, the
      // block leaves no collision, as when the obstacle is itself still queued.
      if (blocker) result.collisions.try_emplace(unit.get(), blocker);
      ++i;
    }
  }
  // Entries left over are steps that could not be taken. Their units are listed even if they never
  // moved, so that push_target can deal collision damage to them; for those the old position
  // equals the present one.
  for (const auto& unit : queue) {
    add_unit_once(result.touched, unit);
    remember_old(unit);
  }
  return result;
}

// Answers 1 in three stages: the push must move something, some unit must have one of the
// conditions, passives or flags tested below, and a moved unit must then fail can_target for the
// player's normal attack.
std::int32_t evaluate_knockback(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record) {
  if ((user.type & 0x02) == 0 || target.owner == nullptr) return 0;
  system_t& world = *target.owner;
  position_keeper_t moves;
  const push_result_t push = simulate_push(target, record, user, {}, moves);
  if (!push.moved) return 0;
  const std::shared_ptr<unit::player_unit_t> player = world.get_player();
  if (!player) return 0;
  bool counts = false;
  for (const std::int32_t id : player->get_condition_ids()) {
    const info::conditioninf_t* condition = info::find_conditioninf(id);
    if (condition != nullptr && (condition->flags_51 & 0x80) != 0) counts = true;
  }
  for (const auto& [serial, unit] : world.units)
    if (!counts && unit && (unit->type & 0x02) != 0 && unit->has_passive(131)) counts = true;
  if (!counts)
    counts = for_each_companion(world, [](const std::shared_ptr<unit::npc_unit_t>& unit) {
      return unit->get_raw_hp() >= kPushLivingHp &&
             ((unit::info_byte(unit->info, 73) & 0x04) != 0 || unit->has_passive(134));
    });
  if (!counts) return 0;
  const unit::normal_attack_t& attack = player->get_normal_attack();
  if (attack.skillinf == nullptr) return 0;
  player->get_vision();
  // The units still stand on their pushed cells here, since `moves` restores them when the
  // function returns; can_target therefore judges the outcome of the push.
  for (const auto& [unit, old] : push.old_positions) {
    if (position_of(*unit) == old || can_target(*player, *unit, *attack.skillinf)) continue;
    return 1;
  }
  return 0;
}

// The dead are gathered from all targets before the first push, so a corpse later in the list can
// already be run into by an earlier target.
void knockback_t::after_compute(const targets_t& targets, std::int32_t) {
  if (act == nullptr || user == nullptr || !user->unit) return;
  unit_list_t dead;
  for (const target_entry_t* target : targets)
    if (target != nullptr && target->unit && target->unit->get_raw_hp() < kPushLivingHp)
      dead.push_back(target->unit);
  std::vector<std::pair<std::shared_ptr<unit::unit_t>, std::size_t>> pushed;
  for (const target_entry_t* target : targets) {
    if (target == nullptr || !target->unit) continue;
    const act::subject_t* found = last_record_of(*act, target->unit->serial);
    if (found == nullptr) continue;
    // An index is kept because the second loop comes back to the record after all pushes have run.
    const std::size_t index = static_cast<std::size_t>(found - act->subjects.data());
    pushed.emplace_back(target->unit, index);
    push_target(act->subjects[index], *target->unit, dead);
  }
  // Turns the listed targets around once all pushes are done, including those push_target refused.
  // Directions run from 0 to 7, so 6 becomes 2; adding 8 before the second remainder keeps
  // negative values in range.
  if (record->params[2] == 0) return;
  for (const auto& [unit, index] : pushed) {
    unit->dir = ((unit->dir + 4) % 8 + 8) % 8;
    act->subjects[index].facing = unit->dir;
  }
}

bool knockback_t::push_target(act::subject_t& subject, unit::unit_t& target, unit_list_t& dead) {
  if (subject.hit_level < 2 || is_special_unit(target) || is_held(target) ||
      target.has_passive(kKnockbackImmunity) || (act != nullptr && pushed_along_already(*act, target.serial)))
    return false;
  // The hug is ended before the simulation, so the push starts from the released state.
  if (unit::unit_t* partner = held_hug_partner(target)) end_hug(act, partner, -1);

  position_keeper_t moves;
  const push_result_t push = simulate_push(target, *record, *user->unit, dead, moves);
  // Without this the keeper's destructor would put every unit back at the end of the function.
  moves.forget();
  // Rebuilds the area from the saved corner and the present size; a unit without a saved position
  // yields its current area.
  const auto old_area = [&](const unit::unit_t& unit) {
    for (const auto& [moved, point] : push.old_positions)
      if (moved.get() == &unit) return area_placed_at(unit, point);
    return unit.area;
  };
  // Units that were blocked from the start are in `touched` too, and are not marked.
  for (const auto& unit : push.touched)
    if (!(unit->area == old_area(*unit))) mark_moved(unit);
  // Pushed units face back against the push: direction 1 gives 5.
  const std::int32_t face = ((push.dir + 4) % 8 + 8) % 8;

  append_show_log_move<6>(*act, knockback_line(pushed_on_player_side(target) ? 199 : 200, target));
  subject.area = target.area;
  subject.facing = face;

  unit_list_t line;
  for (const auto& unit : push.touched)
    if (unit.get() != &target) line.push_back(unit);
  // Sorted by the positions after the push, so neighbours in the list stand for successive
  // impacts; equal distances keep the order of `touched`.
  std::stable_sort(line.begin(), line.end(), [&](const auto& a, const auto& b) {
    return centre_distance(*a, target) < centre_distance(*b, target);
  });
  // Each impact hurts both sides. With target A and then B and C, A and B are damaged first, then
  // B and C, so B pays twice, once struck and once striking.
  unit::unit_t* previous = &target;
  for (const auto& unit : line) {
    unit->dir = face;
    subject.pushed_along.push_back({unit->serial, (unit::info_byte(unit->info, 70) & 0x20) != 0 ? 12 : 0});
    append_show_log_move<6>(*act, knockback_line(201, *unit));
    collision_damage(*previous, true, false, dead, old_area(*previous));
    collision_damage(*unit, false, false, dead, old_area(*unit));
    append_show_log_move<6>(*act, knockback_line(203, *unit));
    previous = unit.get();
  }
  // The last unit's own obstacle is looked up, which is the target's when nobody else was touched.
  // It costs that unit one more hit, flagged as the last; a special unit in the way is named in
  // the log but takes no damage.
  const auto collision = push.collisions.find(previous);
  if (collision != push.collisions.end()) {
    if (collision->second) {
      append_show_log_move<6>(*act, knockback_line(201, *collision->second));
    } else {
      bt_message_t text = get_bt_message(202, 0);
      fill_col_text(text, pushed_on_player_side(*previous) ? L"[ff8000]" : L"[80ffff]");
      unit::fill_unit_name(text, *previous);
      append_show_log_move<6>(*act, knockback_text(text));
    }
    collision_damage(*previous, true, true, dead, old_area(*previous));
  }
  return true;
}

void knockback_t::collision_damage(unit::unit_t& struck, bool striking, bool last, unit_list_t& dead,
                                   const grid_rect_t& from) {
  double amount = collision_ratio(struck) * struck.get_max_hp();
  if (struck.has_passive(7)) amount *= 1.0 + passive_value_sum(struck, 7);
  const std::int32_t damage = whole_damage(amount);
  const double before = struck.get_raw_hp();
  const double max_hp = struck.get_max_hp();
  // The upper bound is kept from going negative because std::clamp requires the low bound not to
  // exceed the high one.
  struck.set_hp(std::clamp(before - damage, 0.0, std::max(max_hp, 0.0)), true, max_hp);
  const double after = struck.get_raw_hp();
  std::int32_t death_code = -1;
  // A remainder below 1.0 is a death: 3.5 HP minus 3 leaves 0.5. The code is 5 for a unit on the
  // user's side, 0 for one on the other side and -1 for a survivor.
  if (after < kPushLivingHp) {
    const bool same_side = pushed_on_player_side(struck) == pushed_on_player_side(*user->unit);
    death_code = same_side ? 5 : 0;
    if ((unit::info_byte(struck.info, 70) & 0x20) != 0) act->death_entries.push_back(same_side ? 16 : 17);
    add_unit_once(dead, struck.shared_unit());
  }
  bt_message_t text = get_bt_message(14, 0);
  unit::fill_unit_name(text, struck);
  fill_num(text, damage);
  fill_col_text(text, L"[]");
  append_show_log_move<6>(*act, knockback_text(text));
  const act::subject_t* shown = last_record_of(*act, struck.serial);
  // The hit reaction of an attack: a unit that answers hits, unless the record keeps it quiet.
  std::shared_ptr<const std::vector<std::int32_t>> reactions;
  if ((unit::info_byte(struck.info, 70) & 0x20) != 0 && (record->flags_81 & 0x20) == 0)
    reactions = std::make_shared<const std::vector<std::int32_t>>(struck.get_passive32_ids());
  // The shown area comes from the unit's latest record in this act if there is one, while `from`
  // and the current area give the start and end of its push.
  act->collision_damages.push_back(make_collision_damage_record(
      struck.info, before, after, max_hp, struck.type & 0xffff, reactions,
      shown != nullptr ? shown->area : struck.area, from, struck.area, struck.serial, death_code, damage, striking, last));
}

}  // namespace velkor::battle::logic
