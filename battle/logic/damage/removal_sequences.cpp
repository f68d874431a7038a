/*
 * Takes units off the battle and puts others in their place, queueing what the view must show
 * along the way. When no key unit is left alive the whole enemy side is cleared, in one form for a
 * running action and in another for separate orders. The three target replacements share a path:
 * lift the target off the grid, find a free cell, create the unit from the target, set its HP and
 * conditions, present it, and take the target off only if something was created. A replacement
 * that finds no room therefore leaves the target in play.
 */
#include "battle/logic/damage/removal_sequences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "battle/act/orders/deaths/removal_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/actions/reservation_consumers.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/unit/enemy.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/properties.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kKeyUnit = 0x200;
// Covers the key unit bit 0x200 and also 0x400; both pass from a target to the units made from it.
constexpr std::int32_t kHandedOnBits = 0x600;
constexpr std::int32_t kSplitMessage = 165;
constexpr std::int32_t kMultiplyMessage = 158;
constexpr std::int32_t kChangeMessage = 108;
// The shake's length and timing are the presentation's; the sequences give its strength.
constexpr double kShakeLength = 0.5;

bool enemy_side(const unit::unit_t& unit) { return side_byte_b(unit) != 0; }

std::int32_t kind_id(const unit::unit_t& unit) { return unit::info_int(unit.info, 0); }

// Never below 1, so a record with size 0 still takes up a cell.
std::int32_t cell_size(const info::unitinf_t& record) { return std::max(1, unit::info_int(&record, 16)); }

// The opposite of eight directions: 6 gives 2. The second modulo keeps negative input in range, so
// -5 gives 7.
std::int32_t behind(std::int32_t facing) { return ((facing + 4) % 8 + 8) % 8; }

// 0.5 at size 2, 1.0 from size 3.
double size_strength(std::int32_t size) { return 0.5 + 0.5 * std::clamp(size - 2, 0, 1); }

placement_query_t unit_query(system_t& system, const info::unitinf_t& record) {
  placement_query_t query;
  query.move_mode = record.kind;
  query.size = cell_size(record);
  query.kind_id = record.id;
  query.system = &system;
  return query;
}

// Returns a separate list of shared pointers, so a caller can erase from the system's map while
// walking it and each unit stays alive until the list is gone.
std::vector<std::shared_ptr<unit::unit_t>> enemy_side_units(const system_t& system) {
  std::vector<std::shared_ptr<unit::unit_t>> found;
  for (const auto& [serial, unit] : system.units)
    if (unit && enemy_side(*unit)) found.push_back(unit);
  return found;
}

// The held items of an enemy go to free cells next to it, each shown by `present`.
template <class Present>
void drop_held_items(system_t& system, const unit::unit_t& unit, Present present) {
  defeat_hooks_t hooks;
  hooks.item_drop = [&](const unit::unit_t& dropper, const std::shared_ptr<unit::litem_t>& item,
                        const system_t::command_handle_t& handle,
                        std::shared_ptr<void>& shared) { present(dropper, *item, handle, shared); };
  drop_carried(system, unit, hooks);
}

// The enemy HP setter, told whether the value reaches the maximum (1.0 for a kind with byte 69
// bit 6).
void set_new_unit_hp(unit::unit_t& unit, double hp) {
  const double maximum = (unit::info_byte(unit.info, 69) & 0x40) != 0 ? 1.0 : unit.get_max_hp();
  unit.set_hp(hp, hp >= maximum, unit.get_max_hp());
}

// The new unit's record, its condition display and its re-check after the use.
void present_new_unit(act::action_t& action, unit::unit_t& made, std::int32_t hit_level) {
  target_record_for(action, made).hit_level = hit_level;
  if (!made.get_condition_ids().empty())
    append_actor_condition(action, made.serial, made.get_passive32_ids(), {}, 1);
  // Awareness applies to NPC units only; other unit kinds pass through without it.
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&made)) npc->register_awareness();
}

// Keeps the target off the grid while the new units are placed; puts it back when done.
class lifted_t {
 public:
  // While this object lives the unit's own area is the parked one, so code in the scope must take
  // the old position from `area()`. The destructor restores it on every way out of the scope, and
  // the unit must outlive the object.
  lifted_t(unit::unit_t& unit, const grid_rect_t& parked) : unit_(unit), area_(unit.area) {
    unit::set_area(unit, parked);
  }
  ~lifted_t() { unit::set_area(unit_, area_); }
  lifted_t(const lifted_t&) = delete;
  lifted_t& operator=(const lifted_t&) = delete;
  const grid_rect_t& area() const { return area_; }

 private:
  unit::unit_t& unit_;
  grid_rect_t area_;
};

// Marks and hides the target for the action, but does not erase it from the system's unit map.
void take_off_target(act::action_t& action, const unit::unit_t& target) {
  target_record_for(action, target).result_value = act::subject_t::kTakenOff;
  append_erase_actors(action, {target.serial});
}

void append_sound(act::action_t& action, const std::string& name, float volume) {
  append_suborder(action,
                  std::make_shared<act::sound_so>(std::make_shared<const std::string>(name), volume, 1));
}

template <class Distance>
std::int32_t corner_distance(const grid_rect_t& a, const grid_rect_t& b, Distance distance) {
  // The far edges are exclusive, hence the minus one. The areas (0,0)-(2,2) and (4,1)-(5,2) have
  // nearest corner cells (1,1) and (4,1), so the Chebyshev distance is 3. Only corners are
  // compared: a single cell in the middle of a 3 x 3 area is at distance 1, not 0.
  const grid_point_t ca[4] = {{a.x0, a.z0}, {a.x1 - 1, a.z0}, {a.x0, a.z1 - 1}, {a.x1 - 1, a.z1 - 1}};
  const grid_point_t cb[4] = {{b.x0, b.z0}, {b.x1 - 1, b.z0}, {b.x0, b.z1 - 1}, {b.x1 - 1, b.z1 - 1}};
  std::int32_t best = std::numeric_limits<std::int32_t>::max();
  for (const grid_point_t& p : ca)
    for (const grid_point_t& q : cb)
      best = std::min(best, distance(std::abs(p.x - q.x), std::abs(p.z - q.z)));
  return best;
}

}  // namespace

// Creates the unit with the target's direction, level and key unit state. Returns null when the
// system places nothing, which callers treat as no room.
std::shared_ptr<unit::unit_t> make_from_target(system_t& system, const info::unitinf_t& kind,
                                               grid_point_t cell, const unit::unit_t& target) {
  const bool key_unit = (target.type & kKeyUnit) != 0;
  placed_unit_t placed = system.add_npc_unit(kind, cell, target.dir, 0, target.get_level(), key_unit, false,
                                             false, nullptr, 0, 0);
  if (!placed.unit) return nullptr;
  // The two bits are replaced, not merged: a new type of 0x201 from a target with 0x400 becomes
  // 0x401.
  placed.unit->type = (placed.unit->type & ~kHandedOnBits) | (target.type & kHandedOnBits);
  return placed.unit;
}

system_t* battle_of(const unit::unit_t& unit) {
  return unit.owner != nullptr ? unit.owner : current_system();
}

std::int32_t chebyshev_corner_distance(const grid_rect_t& a, const grid_rect_t& b) {
  return corner_distance(a, b, [](std::int32_t dx, std::int32_t dz) { return std::max(dx, dz); });
}

std::int32_t manhattan_corner_distance(const grid_rect_t& a, const grid_rect_t& b) {
  return corner_distance(a, b, [](std::int32_t dx, std::int32_t dz) { return dx + dz; });
}

bool any_key_unit_alive(const system_t& system) {
  return std::any_of(system.units.begin(), system.units.end(), [](const auto& entry) {
    // Alive means at least 1 raw HP, so a fallen key unit still present in the map does not count.
    return entry.second && (entry.second->type & kKeyUnit) != 0 && entry.second->get_raw_hp() >= 1.0;
  });
}

// Has two outcomes. While a key unit lives, only the reservations of the fallen units are
// cancelled; once none does, all enemy units in the map are marked as taken off, including those
// not in `fallen`.
void remove_fallen_units(act::action_t& action, unit::unit_t& unit,
                         const std::vector<std::shared_ptr<unit::unit_t>>& fallen,
                         const use_presentation_t& present) {
  system_t* system = battle_of(unit);
  if (system == nullptr) return;
  if (any_key_unit_alive(*system)) {
    std::unordered_set<std::int32_t> owners;
    for (const std::shared_ptr<unit::unit_t>& gone : fallen)
      if (gone) owners.insert(gone->serial);
    cancel_reservations_of(owners, action);
    return;
  }
  // Cleared first so that the list reflects who is alive now and not at an earlier point of the
  // action.
  action.living_units.clear();
  collect_living_units(*system, action);
  const std::vector<std::shared_ptr<unit::unit_t>> enemies = enemy_side_units(*system);
  // Gathered before the loop, which requests a record for each enemy; afterwards the subjects
  // could no longer show who was part of the action beforehand.
  std::unordered_set<std::int32_t> named{unit.serial};
  for (const act::subject_t& subject : action.subjects) named.insert(subject.serial);
  for (const std::shared_ptr<unit::unit_t>& enemy : enemies) {
    act::subject_t& record = target_record_for(action, *enemy);
    record.result_value = act::subject_t::kTakenOff;
    append_suborder(action,
                    std::make_shared<act::dead_to_hide_like_so>(enemy->serial, kind_id(*enemy), 1, 0));
    if (present) present(target_record_for(action, *enemy), *enemy, named.count(enemy->serial) != 0);
    drop_held_items(*system, *enemy,
                    [&](const unit::unit_t&, unit::litem_t& item, const system_t::command_handle_t& handle,
                        std::shared_ptr<void>& shared) {
                      append_discard_object<7>(
                          action, raise_dropped_item(*system, item, handle, shared, kDropDelay));
                    });
  }
}

// The counterpart for use outside a running action. It erases the enemies from the map at once,
// where the action form only marks them, and while a key unit lives it ends the reservations of
// `unit` alone.
void remove_fallen_units_orders(act::orders_t& orders, unit::unit_t& unit, double time,
                                const std::vector<std::int32_t>& serials) {
  system_t* system = battle_of(unit);
  if (system == nullptr) return;
  if (any_key_unit_alive(*system)) {
    end_reservations_of(*system, unit, orders);
    return;
  }
  for (const std::shared_ptr<unit::unit_t>& enemy : enemy_side_units(*system)) {
    drop_held_items(*system, *enemy,
                    [&](const unit::unit_t& dropper, unit::litem_t& item,
                        const system_t::command_handle_t& handle, std::shared_ptr<void>& shared) {
                      orders.push_back(std::make_shared<act::discard_t>(
                          dropper.serial, raise_dropped_item(*system, item, handle, shared, kDropDelay)));
                    });
    // The loop's shared pointer keeps the enemy alive past this erase, so its serial and kind can
    // still be read for the hide order.
    system->units.erase(enemy->serial);
    unit::note_unit_map_change();
    auto hide = std::make_shared<act::dead_to_hide_like_t>(enemy->serial, kind_id(*enemy),
                                                           serials.empty() ? 1 : 2, time);
    hide->units = serials;
    orders.push_back(std::move(hide));
  }
}

// Replaces the target with one unit of another kind that carries on with the target's current HP.
// False means nothing was created and the target stays.
bool split_target(act::action_t& action, target_entry_t& target) {
  if (target.transformation_record == nullptr || !target.unit || target.unit->owner == nullptr) return false;
  unit::unit_t& victim = *target.unit;
  system_t& system = *victim.owner;
  const info::unitinf_t& kind = *target.transformation_record;
  std::shared_ptr<unit::unit_t> made;
  {
    // The parked area has equal edges and so covers no cell, which lets the new unit stand where
    // the target stood.
    lifted_t lifted(victim, {victim.area.x0, victim.area.z0, victim.area.x0, victim.area.z0});
    const free_cell_t cell = find_free_grid_around({lifted.area().x0, lifted.area().z0}, behind(victim.dir),
                                                   unit_query(system, kind));
    if (cell.found) made = make_from_target(system, kind, {cell.x, cell.z}, victim);
    if (made) {
      set_new_unit_hp(*made, std::max(1.0, victim.get_raw_hp()));
      // Copied as a value before the new unit's record is requested, since adding a record could
      // move the target's.
      const std::int32_t hit_level = target_record_for(action, victim).hit_level;
      append_show_hp(action, *made, made->get_hp(), made->get_max_hp(), made->is_in_danger(), 0);
      present_new_unit(action, *made, hit_level);
    }
  }
  if (!made) return false;
  take_off_target(action, victim);
  append_show_log(action, unit_line(kSplitMessage, victim));
  return true;
}

// Replaces the target with several units, each at about half its HP. Kinds without a free cell are
// skipped, so fewer units than listed may appear; one is enough for success.
bool multiply_target(act::action_t& action, target_entry_t& target) {
  if (!target.reinforcement_record || !target.unit || target.unit->owner == nullptr) return false;
  unit::unit_t& victim = *target.unit;
  system_t& system = *victim.owner;
  // Half, rounded up for whole numbers: 7 gives 4, 8 gives 4 and 1 gives 1. The value is computed
  // once, so each new unit gets the same.
  const double hp = std::max(1.0, std::floor((std::max(1.0, victim.get_raw_hp()) + 1.0) * 0.5));
  std::int32_t largest = 0;
  {
    lifted_t lifted(victim, {victim.area.x0, victim.area.z0, victim.area.x0, victim.area.z0});
    const std::int32_t hit_level = target_record_for(action, victim).hit_level;
    for (const info::unitinf_t* kind : target.reinforcement_record->units) {
      if (kind == nullptr) continue;
      const free_cell_t cell = find_free_grid_around({lifted.area().x0, lifted.area().z0}, behind(victim.dir),
                                                     unit_query(system, *kind));
      if (!cell.found) continue;
      const std::shared_ptr<unit::unit_t> made = make_from_target(system, *kind, {cell.x, cell.z}, victim);
      if (!made) continue;
      set_new_unit_hp(*made, hp);
      // Conditions must be copied before the unit is presented, because the presentation reads
      // them to decide whether to show any.
      made->assign_conditions(victim);
      append_show_hp(action, *made, made->get_hp(), made->get_max_hp(), made->is_in_danger(), 0);
      present_new_unit(action, *made, hit_level);
      largest = std::max(largest, cell_size(*kind));
    }
  }
  // Sizes are at least 1, so 0 can only mean that no unit was made.
  if (largest == 0) return false;
  take_off_target(action, victim);
  append_show_log(action, unit_line(kMultiplyMessage, victim));
  if (largest > 1) append_shake(action, size_strength(largest), 1, kShakeLength);
  append_sound(action, "sc165", 1.0f);
  return true;
}

namespace {

// The start inside the old area for a first kind smaller than the target: of the origins where
// the kind fits, the one whose found cell lies nearest a corner of the old area, then nearest
// the focus area (Chebyshev, then Manhattan); the first in scan order among equals.
grid_point_t change_start(system_t& system, const info::unitinf_t& first, const grid_rect_t& old,
                          const grid_rect_t& focus, std::int32_t direction) {
  const std::int32_t size = cell_size(first);
  const placement_query_t query = unit_query(system, first);
  // The old area's corner is the answer when no origin leads to a free cell.
  grid_point_t best{old.x0, old.z0};
  bool found = false;
  std::int32_t best_rank[3] = {0, 0, 0};
  // The bounds keep the whole square inside the old area: size 2 in a 3 x 3 area leaves four
  // origins to try.
  for (std::int32_t z = old.z0; z + size <= old.z1; ++z) {
    for (std::int32_t x = old.x0; x + size <= old.x1; ++x) {
      const free_cell_t cell = find_free_grid_around({x, z}, direction, query);
      if (!cell.found) continue;
      const grid_rect_t square{cell.x, cell.z, cell.x + size, cell.z + size};
      const std::int32_t rank[3] = {chebyshev_corner_distance(square, old),
                                    chebyshev_corner_distance(square, focus),
                                    manhattan_corner_distance(square, focus)};
      // Ranks compare from the first number on, so 0, 3, 5 beats 1, 0, 0: closeness to the old
      // area outweighs any closeness to the focus.
      if (found && !std::lexicographical_compare(rank, rank + 3, best_rank, best_rank + 3)) continue;
      found = true;
      // The origin is kept, not the cell found from it, because the caller runs the search again
      // from this start.
      best = {x, z};
      std::copy(rank, rank + 3, best_rank);
    }
  }
  return best;
}

}  // namespace

// Replaces the target with the kinds of its change record. The first kind decides where the search
// starts, so the record is refused when that entry is null; later null entries are merely skipped.
bool change_target(act::action_t& action, target_entry_t& target) {
  if (!target.split_record || !target.unit || target.unit->owner == nullptr) return false;
  const split_record_t& change = *target.split_record;
  if (change.units.empty() || change.units.front() == nullptr) return false;
  unit::unit_t& victim = *target.unit;
  system_t& system = *victim.owner;
  const std::int32_t target_size = std::max(1, victim.area.x1 - victim.area.x0);
  const std::int32_t direction = behind(victim.dir);
  bool created = false;
  {
    lifted_t lifted(victim, {0, 0, 0, 0});
    const grid_rect_t& old = lifted.area();
    grid_point_t start{old.x0, old.z0};
    // Only a smaller first kind has a choice of places inside the old area. One of equal or
    // greater size starts from the corner.
    if (cell_size(*change.units.front()) < target_size)
      start = change_start(system, *change.units.front(), old, action.aim_area, direction);
    const std::int32_t hit_level = target_record_for(action, victim).hit_level;
    for (const info::unitinf_t* kind : change.units) {
      if (kind == nullptr) continue;
      const free_cell_t cell = find_free_grid_around(start, direction, unit_query(system, *kind));
      if (!cell.found) continue;
      const std::shared_ptr<unit::unit_t> made = make_from_target(system, *kind, {cell.x, cell.z}, victim);
      if (!made) continue;
      if (made->get_conditions() != victim.get_conditions()) made->assign_conditions(victim);
      // At a share of 1.0 or more the unit keeps the HP it was created with. Below that, 0.3 of a
      // maximum of 200 gives 60, and the result is at least 1.
      if (change.share < 1.0) {
        double hp = std::max(made->get_max_hp() * change.share, 1.0);
        // A share that comes to 99999 or more is replaced by the full maximum.
        if (hp >= 99999.0) hp = made->get_max_hp();
        made->set_hp(hp, false, made->get_max_hp());
      }
      present_new_unit(action, *made, hit_level);
      // Runs for the first unit made only. With size 3 and a step of (0, 1), a start of (10, 10)
      // moves to (10, 12), so the next searches begin at the far edge of that unit.
      if (!created) {
        const std::int32_t size = cell_size(*kind);
        const grid_point_t& step = dir_step(static_cast<std::uint32_t>(direction));
        if (size > 1) start = {start.x + step.x * (size - 1), start.z + step.z * (size - 1)};
      }
      created = true;
    }
  }
  if (created) {
    // Whether the actor is hidden now is the view's to know; the show goes with the action.
    append_shows(action, {{victim.serial, std::weak_ptr<void>(victim.shared_unit())}}, 0, 0, 0);
    take_off_target(action, victim);
    append_show_log(action, unit_line(kChangeMessage, victim));
  }
  // Shake and sound do not depend on `created`, and their strength follows the size of the old
  // target, not of the new units.
  if (target_size > 1) append_shake(action, size_strength(target_size), 1, kShakeLength);
  const std::int32_t sound = change.passive != nullptr ? int_at(change.passive, 20) : 0;
  if (sound != 0) {
    // Sound 7 becomes "sc007". The prefix, the longest 32-bit number with its sign and the
    // terminator take 14 characters, so the buffer is large enough.
    char name[16];
    std::snprintf(name, sizeof name, "sc%03d", sound);
    // Size 1 plays at 0.75, size 2 at 0.875 and size 3 or more at 1.0.
    const float volume = 0.75f + 0.25f * std::clamp((target_size - 1) * 0.5f, 0.0f, 1.0f);
    append_sound(action, name, volume);
  }
  return created;
}

}  // namespace velkor::battle::logic
