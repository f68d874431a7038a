// Companion units and the chain they form behind the player.
#include "battle/unit/valet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle_records/bt_config.h"
#include "battle/core/unit_walk.h"
#include "battle/unit/player.h"
#include "data/sections/game_sections.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::battle::unit {

namespace {

// A stored 0 would read as "no HP recorded"; the smallest normal double is down all the same.
constexpr double kStoredZeroHp = 2.2250738585072014e-308;

// A function-local static, so get_conditions can hand out a pointer that stays valid even for a
// companion with no party entry.
const data::condition_map_t& shared_empty_conditions() {
  static const data::condition_map_t empty;
  return empty;
}

// Read-only lookup that leaves the map as it is; a missing id and an empty stored pointer both
// give null. party_entry_for_write is the counterpart that can add an entry.
data::valet_status_t* find_party_entry(std::int32_t id) {
  data::player_status_t& status = data::player_status().get();
  auto found = status.valets.find(id);
  return found != status.valets.end() && found->second ? &found->second->get() : nullptr;
}

data::valet_status_t& party_entry_for_write(std::int32_t id) {
  data::player_status_t& status = data::player_status().get_for_write();
  return status.valet(id).get_for_write();
}

// A missing owner or difficulty counts as flag off, so store_valet_hp then lets HP fall below 1.
bool difficulty_keeps_alive(const system_t* owner) {
  return owner != nullptr && owner->difficulty != nullptr && (owner->difficulty->flags & 0x04) != 0;
}

// The player: the system's cached one, else the unit that carries the player's type bit.
std::shared_ptr<unit_t> find_player(const system_t* owner) {
  if (owner == nullptr) return nullptr;
  if (std::shared_ptr<unit_t> player = owner->player_cache.lock()) return player;
  for (const auto& [serial, unit] : owner->units)
    if (unit && (unit->type & 1) != 0) return unit;
  return nullptr;
}

// With alive false any existing unit passes, even a fallen one. The limit is 1.0 and not 0, so a
// unit at 0.5 HP already counts as down.
bool qualifies(const std::shared_ptr<unit_t>& unit, bool alive) { return unit && (!alive || unit->get_raw_hp() >= 1.0); }

using order_map_t = std::map<valet_order_key, std::weak_ptr<npc_unit_t>>;

bool leads_to(const std::weak_ptr<npc_unit_t>& weak, const unit_t* unit) {
  std::shared_ptr<npc_unit_t> locked = weak.lock();
  return locked && locked.get() == unit;
}

// Tries the companion's own key first and accepts the entry only if it really holds this unit. If
// the slot holds another or an expired unit, a scan by identity finds the companion under whatever
// key it sits; end() means it is not in the order at all.
order_map_t::iterator find_entry(order_map_t& order, const valet_unit_t& valet) {
  auto at = order.lower_bound(valet.order_key);
  if (at != order.end() && !(valet.order_key < at->first) && !(at->first < valet.order_key) && leads_to(at->second, &valet))
    return at;
  for (at = order.begin(); at != order.end(); ++at)
    if (leads_to(at->second, &valet)) return at;
  return order.end();
}

// Compares only the x0/z0 corners, at most one cell apart on each axis, so diagonals and a shared
// cell count: (3,5) touches (4,6) but not (5,5). The 64-bit cast keeps the subtraction from
// overflowing.
bool adjacent(const unit_t& a, const unit_t& b) {
  const grid_rect_t first = a.get_area();
  const grid_rect_t second = b.get_area();
  return std::abs(static_cast<std::int64_t>(first.x0) - second.x0) <= 1 &&
         std::abs(static_cast<std::int64_t>(first.z0) - second.z0) <= 1;
}

// Lines up the living player and then the living companions, and cuts out the unbroken run of
// neighbours around the asking unit. A unit that is down or not in the line gets the empty chain
// with index -1.
unit_chain_t chain_around(system_t* owner, const unit_t& asking) {
  unit_chain_t chain;
  if (owner == nullptr) return chain;
  std::vector<std::shared_ptr<unit_t>> units;
  if (std::shared_ptr<unit_t> player = find_player(owner); player && player->get_raw_hp() >= 1.0)
    units.push_back(player);
  for_each_companion(*owner, [&units](const std::shared_ptr<npc_unit_t>& unit) {
    if (unit->get_raw_hp() >= 1.0) units.push_back(unit);
    return false;
  });
  const auto found = std::find_if(units.begin(), units.end(), [&asking](const auto& unit) { return unit.get() == &asking; });
  if (found == units.end()) return chain;
  std::size_t index = static_cast<std::size_t>(found - units.begin());
  // Grows the run both ways from the asking unit. With A, B, C, D where only A and B are apart,
  // asking for C gives first 1 and last 3: the chain is B, C, D and index is 1.
  std::size_t first = index;
  while (first > 0 && adjacent(*units[first - 1], *units[first])) --first;
  std::size_t last = index;
  while (last + 1 < units.size() && adjacent(*units[last], *units[last + 1])) ++last;
  chain.units.assign(units.begin() + static_cast<std::ptrdiff_t>(first), units.begin() + static_cast<std::ptrdiff_t>(last + 1));
  chain.index = static_cast<std::int32_t>(index - first);
  return chain;
}

}  // namespace

// Joining revives: an existing party entry is raised to at least 1 HP, a new one starts at
// DBL_MAX, meaning full HP. Conditions already stored for the id then decide the starting form.
valet_unit_t::valet_unit_t(const valet_args_t& args)
    : npc_unit_t(args),
      valet_id(info_int(base_info, 0)),
      stored_value(args.stored_value),
      order_key{args.order, args.late},
      record_allowed((info_byte(base_info, 73) & 0x04) != 0) {
  // Moves whenever the set of living companions may change: here, in the destructor, and in
  // store_valet_hp when HP crosses 1.
  ++companion_generation();
  if (find_party_entry(valet_id) != nullptr) {
    data::valet_status_t& written = party_entry_for_write(valet_id);
    // NaN is taken as 0 and so ends as 1 HP; a stored 0.3 also becomes 1, while 250 stays.
    const double hp = std::isnan(written.hp) ? 0.0 : written.hp;
    written.hp = std::max(1.0, hp);
  } else {
    data::valet_status_t& created = party_entry_for_write(valet_id);
    if (data::valet_record_t* record = data::find_valet(valet_id)) record->level.clamp_experience(0);
    created.hp = DBL_MAX;
  }
  party_entry_for_write(valet_id).value = stored_value;
  data::set_valet_active(valet_id, true);
  // Arms the one-time check in sync_party_record that settles dead_on_join.
  joined = true;

  if (has_condition(kFormCondition)) {
    // The form bit is set before the call, so set_info finds the form already in place and skips
    // its own flip and cache reset.
    type |= 0x08;
    set_info(base_info, true, has_condition(kInactiveCondition), 0);
  } else {
    type &= ~0x08;
    if (has_condition(kInactiveCondition)) set_info(base_info, false, true, 0);
  }
  setup_awareness();
}

// The party record is synced first, while the unit's HP, conditions and id can still be read.
valet_unit_t::~valet_unit_t() {
  sync_party_record();
  ++companion_generation();
  noticed_enemy.reset();
  passive_cache.reset();
}

// Adds the three values that valet_args_t carries for a companion, as an array without names, so
// their order is part of the format.
void valet_unit_t::write_properties(tree_writer_t& properties) const {
  unit_t::write_properties(properties);
  properties.put_string("valet");
  auto values = tree_array_writer_t::open_nested(properties);
  values.write_uint(order_key.order);
  values.write_bool(order_key.late);
  values.write_int(stored_value);
}

std::int32_t valet_unit_t::check_awareness(bool force) {
  if (!aware_enabled) return 0;
  if (looks_now()) {
    // The remembered unit counts whatever its side now is; the scan takes only the others.
    if (const std::shared_ptr<unit_t> remembered = noticed_enemy.lock(); remembered && notices(*remembered))
      return 1;
    for (const auto& [serial, unit] : battle_of()->units) {
      // Any bit in the low type byte rules a unit out, which covers the player (bit 0x01). The
      // first unit noticed in map order wins and is remembered for the next check.
      if (!unit || (unit->type & 0xFF) != 0 || (info_byte(unit->info, 70) & 0x02) != 0) continue;
      if (notices(*unit)) {
        noticed_enemy = unit;
        return 1;
      }
    }
  }
  return unnoticed_result(force);
}

// The largest addend among the passives of kind 91. Starting from 0 means negative addends have no
// effect; passive 29 on the player cancels the value altogether.
double valet_unit_t::get_hide_value() const {
  if (!aware_enabled) return 0.0;
  if (system_t* system = battle_of()) {
    const std::shared_ptr<player_unit_t> player = system->get_player();
    if (player && player->has_passive(29)) return 0.0;
  }
  float value = 0.0f;
  each_passive(91, [&value](const info::passiveinf_t& record) {
    value = std::max(value, record.addend);
    return false;
  });
  return value;
}

// The sync comes first, so dead_on_join is settled before the base class update runs.
void valet_unit_t::update_actor() {
  sync_party_record();
  clear_conditions();
  unit_t::update_actor();
}

std::int32_t valet_unit_t::get_level_cap() const { return data::get_valet_level_limit(); }

info::level_result_t valet_unit_t::set_level(std::int32_t level) {
  data::valet_record_t* record = data::find_valet(valet_id);
  if (record == nullptr) return {};
  info::level_result_t result;
  // The last argument is 1 only when the level goes down; it is worked out from the record's level
  // before the call changes it.
  record->level.set_level(result, level, data::get_valet_level_limit(), level < record->level.level ? 1 : 0);
  if (result.kind == 2) reset_caches();
  return result;
}

info::level_result_t valet_unit_t::add_exp(std::int32_t amount) {
  if (amount == 0) return {};
  data::valet_record_t* record = data::find_valet(valet_id);
  if (record == nullptr) return {};
  info::level_result_t result;
  // Summed in 64 bits and clamped: 2147483000 plus 1000 becomes 2147483647 instead of overflowing.
  const std::int64_t sum = static_cast<std::int64_t>(record->level.experience) + amount;
  const std::int32_t experience = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
  record->level.set_experience(result, experience, data::get_valet_level_limit());
  if (result.kind == 2) reset_caches();
  // Only a gain can raise this value, and only up to the experience actually stored after the cap:
  // 40 with experience now 55 passes 40 and 55. A loss leaves it alone.
  if (amount > 0) {
    const std::int32_t current = data::get_valet_youriki(valet_id);
    if (current < record->level.experience) data::set_valet_youriki(valet_id, current, record->level.experience);
  }
  return result;
}

void valet_unit_t::normalize_exp(std::int32_t mode) {
  if (data::valet_record_t* record = data::find_valet(valet_id)) record->level.clamp_experience(mode);
}

double valet_unit_t::get_raw_hp() const {
  // Overrides the stored HP, because sync_party_record may refill the entry of a fallen companion
  // to DBL_MAX; without this the unit would read as full.
  if (dead_on_join) return 0.0;
  const data::valet_status_t* entry = find_party_entry(valet_id);
  return entry != nullptr ? std::max(0.0, entry->hp) : 0.0;
}

// The clamp flag and the maximum are ignored; store_valet_hp alone adjusts the value.
bool valet_unit_t::set_hp(double value, bool, double) {
  store_valet_hp(value);
  return false;
}

bool valet_unit_t::add_hp(double value, bool) {
  store_valet_hp(value);
  return false;
}

vision_t valet_unit_t::get_vision() const {
  if (has_passive(29)) return {0, true};
  // 0 means not yet read, so reset_caches forces a fresh read by zeroing it.
  if (vision_cache == 0) vision_cache = get_config_int(95, 2);
  return {vision_cache, false};
}

status_t valet_unit_t::compute_equipment_bonus(const status_t&) const { return {}; }
void valet_unit_t::apply_equipment_bonus(status_t&, const status_t&) const {}

// Flips the form bit before the base class call and reports a change if either step made one. The
// caches must go with the flip, since bit 0x08 is part of the 0x40C mask that get_passive_table
// passes on.
bool valet_unit_t::set_info(const info::unitinf_t* new_info, std::int32_t form, bool new_inactive, std::int32_t reserved) {
  bool changed = false;
  if ((form != 0) != ((type & 0x08) != 0)) {
    type = form != 0 ? (type | 0x08) : (type & ~0x08);
    reset_caches();
    changed = true;
  }
  // The base call stands on the left of the || so that it runs even when changed is already true.
  return unit_t::set_info(new_info, form, new_inactive, reserved) || changed;
}

data::shared_passive_table_t valet_unit_t::get_passive_table() const {
  if (passive_cache || info == nullptr) return passive_cache;
  const std::shared_ptr<const skill_list_t> skills = get_skill_list();
  // Checked again because fetching the skill list may itself have filled the cache.
  if (passive_cache) return passive_cache;
  return data::unit_passives(passive_cache, *info, skills->skills, (type & 0x40C) != 0);
}

// The pointer belongs to passive_cache, so do not keep it across reset_caches. It is null while
// the unit has no info.
const data::passive_table_t* valet_unit_t::held_passive_table() const {
  if (!passive_cache) get_passive_table();
  return passive_cache.get();
}

data::condition_map_t* valet_unit_t::get_conditions_mut() { return &party_entry_for_write(valet_id).passives; }

// Reading must not create a party entry, so a missing one yields the shared empty map;
// get_conditions_mut goes through the writing path instead.
const data::condition_map_t* valet_unit_t::get_conditions() const {
  const data::valet_status_t* entry = find_party_entry(valet_id);
  return entry != nullptr ? &entry->passives : &shared_empty_conditions();
}

void valet_unit_t::reset_caches() {
  passive_cache.reset();
  vision_cache = 0;
  unit_t::reset_caches();
}

std::int32_t valet_unit_t::get_bond() const {
  const auto& youriki = data::valet_youriki();
  const auto found = youriki.find(valet_id);
  return found != youriki.end() ? found->second : 0;
}

// Never returns null, which lets the level getters dereference the result directly.
const info::level_record_t* valet_unit_t::get_data() const {
  static const info::level_record_t kDefault;
  const data::valet_record_t* record = data::peek_valet(valet_id);
  return record != nullptr ? &record->level : &kDefault;
}

// Takes the up or down state before writing, so the comparison at the end sees a real crossing. A
// negative value is stored as given and reads back as 0 through get_raw_hp.
void valet_unit_t::store_valet_hp(double value) {
  const bool was_up = get_raw_hp() >= 1.0;
  data::valet_status_t& entry = party_entry_for_write(valet_id);
  entry.hp = value == 0.0 ? kStoredZeroHp : value;
  // The negated test also catches NaN, which would fail a plain "less than 1". With the flag set,
  // 0.4 is stored as 1.
  if (difficulty_keeps_alive(owner) && !(std::max(value, 0.0) >= 1.0)) entry.hp = 1.0;
  if ((get_raw_hp() >= 1.0) != was_up) ++companion_generation();
}

// Settles dead_on_join once after joining, drops the form condition, and takes a fallen companion
// off the active list. Id 0 is never deactivated.
void valet_unit_t::sync_party_record() {
  if (joined) {
    joined = false;
    dead_on_join = get_raw_hp() < 1.0;
  }
  // Asking for a missing entry would create one at full HP and keep a fallen companion active.
  if (find_party_entry(valet_id) != nullptr) data::erase_entries_of(*get_conditions_mut(), kFormCondition);
  if (get_raw_hp() < 1.0 && valet_id != 0) data::set_valet_active(valet_id, false);
  // The refill has to stay last: done earlier, it would hide the low HP that the check above looks
  // for.
  if (data::get_valet_hp(valet_id) < 1.0) data::set_valet_hp(valet_id, DBL_MAX);
}

// The value is held once in the player status and not per companion, hence static.
void valet_unit_t::set_tp(std::int32_t value) { data::player_status().get_for_write().tp = value; }

// Starts one past the companion's own entry and skips expired units and, with alive set, fallen
// ones. Null means nobody qualifies behind it or it is not in the order.
std::shared_ptr<unit_t> valet_unit_t::chain_next(bool alive) const {
  if (owner == nullptr) return nullptr;
  walk_depth_guard_t walk(owner->walk_depth);
  auto at = find_entry(owner->valet_order, *this);
  if (at == owner->valet_order.end()) return nullptr;
  for (++at; at != owner->valet_order.end(); ++at) {
    std::shared_ptr<unit_t> unit = at->second.lock();
    if (qualifies(unit, alive)) return unit;
  }
  return nullptr;
}

// Walks back towards the front and falls back to the player, who is not part of valet_order. With
// A, B, C in order and B down, C asking for living units gets A, and A gets the player.
// leader_alive applies to the player only, alive to the companions.
std::shared_ptr<unit_t> valet_unit_t::chain_prev(bool leader_alive, bool alive) const {
  if (owner == nullptr) return nullptr;
  {
    // The inner block ends the guard before the player is looked up, since only the walk over
    // valet_order needs it.
    walk_depth_guard_t walk(owner->walk_depth);
    auto at = find_entry(owner->valet_order, *this);
    if (at != owner->valet_order.end()) {
      while (at != owner->valet_order.begin()) {
        --at;
        std::shared_ptr<unit_t> unit = at->second.lock();
        if (qualifies(unit, alive)) return unit;
      }
    }
  }
  std::shared_ptr<unit_t> player = find_player(owner);
  return qualifies(player, leader_alive) ? player : nullptr;
}

unit_chain_t valet_unit_t::get_chain() const { return chain_around(owner, *this); }

unit_chain_t get_chain_of(const unit_t& unit) { return chain_around(unit.owner, unit); }

// The player has no entry to start from, so the search begins at the front of the order.
std::shared_ptr<unit_t> player_chain_next(const unit_t& player, bool alive) {
  system_t* owner = player.owner;
  if (owner == nullptr) return nullptr;
  walk_depth_guard_t walk(owner->walk_depth);
  for (const auto& [key, weak] : owner->valet_order) {
    std::shared_ptr<unit_t> unit = weak.lock();
    if (qualifies(unit, alive)) return unit;
  }
  return nullptr;
}

}  // namespace velkor::battle::unit
