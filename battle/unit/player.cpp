// The player's battle unit and the player's gauges MP, TP and DP.
#include "battle/unit/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle_records/bt_config.h"
#include "battle_records/devil_skills.h"
#include "data/camp/camp_status.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/equipment.h"
#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/party/level_cap.h"
#include "data/party/player_status_record.h"

namespace velkor::battle::unit {

namespace {

// Doubles as the "no special attack" answer: special_attack stores it when no passive 58 record
// matches, which keeps 0 free to mean "not worked out yet".
constexpr std::int32_t kStandardAttack = 0x22FFFFFF;
constexpr std::int32_t kSpecialCommand = 0x220000F0;
constexpr std::int32_t kFloorEventCondition = 0x2400001E;

// Copies the field out by its byte offset, which avoids an unaligned or mistyped read. Unlike
// info_int it checks neither null nor range, so offset + 4 must stay within the record.
std::int32_t passive_int(const info::passiveinf_t& record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

data::player_status_t& status() { return data::player_status().get(); }
// Every write to the player's status in this unit goes through here, including the answers that
// const methods store for later calls.
data::player_status_t& status_for_write() { return data::player_status().get_for_write(); }

// The stored value, or the maximum when that is smaller, never below 0.
template <class Value>
Value capped(Value maximum, Value stored) {
  // With a maximum of 50, a stored 80 gives 50, a stored 20 gives 20 and a stored -3 gives 0.
  if (maximum < stored) return maximum;
  return stored < 0 ? Value{0} : stored;
}

// The worn item of a slot (0 for kind 7) of the race, or null.
const data::item_t* worn_item(std::int32_t race, int slot) {
  // The result points into the bag's own records, so use it before anything changes the bag.
  data::item_list_t& bag = data::bag();
  const std::int32_t at = data::find_worn_in_slot(bag, race, slot);
  return at == data::item_list_t::npos ? nullptr : &bag.records()[static_cast<std::size_t>(at)];
}

}  // namespace

void player_unit_t::update_actor() {
  if (pc && pc->sight) add_actor_entry(pc->sight);
  object_t::update_actor();
}

player_unit_t::player_unit_t(const object_args_t& args) : unit_t(args) {
  // The conditions live in the player's status record, so they may already hold a changed form
  // when the unit is made. The form bit is set before set_info, which therefore sees no change of
  // form and skips its cache reset.
  if (has_condition(kFormCondition)) {
    type |= 0x04;
    set_info(base_info, true, has_condition(kInactiveCondition), 0);
  } else {
    type &= ~0x04;
    if (has_condition(kInactiveCondition)) set_info(base_info, false, true, 0);
  }
  get_controller();
}

player_unit_t::~player_unit_t() = default;

std::int32_t player_unit_t::get_level() const { return data::player_progress().level; }
std::int32_t player_unit_t::get_peak_level() const { return data::player_progress().highest; }
std::int32_t player_unit_t::get_level_cap() const { return info::level_cap(0); }

info::level_result_t player_unit_t::add_exp(std::int32_t amount) {
  if (amount == 0) return {};
  info::level_record_t& progress = data::player_progress_for_write();
  // Summed in 64 bits and clamped before narrowing: 2147483000 + 1000 becomes 2147483647 instead
  // of wrapping, and a loss larger than the stored experience stops at 0.
  const std::int64_t sum = static_cast<std::int64_t>(progress.experience) + amount;
  info::level_result_t result;
  progress.set_experience(result, static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX)),
                          info::level_cap(0));
  // Kind 2 is the one result after which the cached values are dropped; change_level follows the
  // same rule.
  if (result.kind == 2) reset_caches();
  return result;
}

void player_unit_t::normalize_exp(std::int32_t mode) { data::player_progress_for_write().clamp_experience(mode); }

std::int32_t player_unit_t::get_display_race() const {
  // An item worn in slot 0 decides the race shown, through the field at offset 4 of its
  // information record. The slot is looked up under the current form's id, not the base record's.
  const data::item_t* worn = worn_item(wearer_key(*this), 0);
  if (worn != nullptr && worn->info != nullptr) return info_int(worn->info, 4);
  return get_race();
}

double player_unit_t::get_raw_hp() const { return status().hp; }

// The clamp flag and the maximum are ignored: the value is stored raw, and clamp_player_gauges
// limits it when the gauges are read.
bool player_unit_t::set_hp(double value, bool, double) {
  store_hp(value);
  return false;
}

bool player_unit_t::add_hp(double value, bool) {
  store_hp(value);
  return false;
}

void player_unit_t::store_hp(double value) {
  data::player_status_t& record = status_for_write();
  record.hp = value;
  // With difficulty flag 0x04 the stored HP never falls below 1. The negated test also catches
  // NaN, which a plain value < 1.0 would let through.
  if (owner != nullptr && owner->difficulty != nullptr && (owner->difficulty->flags & 0x04) != 0 && !(value >= 1.0))
    record.hp = 1.0;
}

info::level_result_t player_unit_t::change_level(std::int32_t level) {
  info::level_result_t result;
  data::player_progress_for_write().set_level(result, level, info::level_cap(0), 0);
  if (result.kind == 2) reset_caches();
  return result;
}

std::int32_t player_unit_t::special_attack() const {
  // A non-zero id is an earlier answer and is returned without looking at the passives or worn
  // items again.
  if (status().kind58_id != 0) return status().kind58_id;
  std::int32_t id = kStandardAttack;
  if (has_passive(58)) {
    std::int32_t worn[3];
    // Worn items are looked up under the base record's id, so the answer does not depend on the
    // current form.
    worn_item_ids(info_int(base_info, 0), worn);
    for (const auto& [record, count] : collect_passives(58)) {
      const std::int32_t conditions[3] = {passive_int(*record, 16), passive_int(*record, 20), passive_int(*record, 24)};
      // The first record whose three signed conditions accept the worn ids wins, so the order of
      // collect_passives matters.
      if (test_signed_conditions3(worn, conditions)) {
        id = passive_int(*record, 28);
        break;
      }
    }
  }
  status_for_write().kind58_id = id;
  return id;
}

void player_unit_t::get_attack_profile(attack_profile_t& profile, std::int32_t& command) const {
  const std::int32_t id = special_attack();
  if (id == kStandardAttack) {
    unit_t::get_attack_profile(profile, command);
    return;
  }
  command = kSpecialCommand;
  profile = {false, id, collect_passives(86), false, false};
}

bool player_unit_t::has_custom_attack() const {
  const std::int32_t chosen = status().kind58_id;
  // Once special_attack has stored an id, comparing it is enough and no profile need be built.
  if (chosen != 0) return chosen != kStandardAttack;
  return !query_attack_profile().is_standard;
}

vision_t player_unit_t::get_vision() const {
  // Tested before the stored range and never stored itself, so a range kept from earlier cannot
  // hide it.
  if (has_passive(29)) return {0, true};
  if (status().vision != 0) return {status().vision, false};
  // The range starts at 2 or the floor's higher value, and passives 65 can only raise it: a floor
  // of 3 with records of 4 and 2 gives 4. As it is at least 2, a stored 0 can mean "not worked out
  // yet".
  std::int32_t range = std::max(2, owner != nullptr ? owner->conditions.vision_floor : 0);
  for (const auto& [record, count] : collect_passives(65)) range = std::max(range, record->value_id);
  status_for_write().vision = range;
  return {range, false};
}

status_t player_unit_t::get_passive_status_bonus(const status_t& base) const {
  status_t bonus = unit_t::get_passive_status_bonus(base);
  // Element 0 is the HP value, the one get_player_gauge_max reports as the HP maximum; the
  // dungeon's bonus touches no other element.
  bonus[0] += data::hp_bonus(data::dungeon_state());
  return bonus;
}

status_t player_unit_t::compute_equipment_bonus(const status_t& values) const {
  const std::int32_t stamp = data::player_passives_change_count();
  // The single cached bonus holds only for the same passive change count and exactly equal input
  // values; a difference in either replaces it.
  if (equipment_bonus_cache_ && equipment_bonus_cache_->stamp == stamp && equipment_bonus_cache_->status == values)
    return equipment_bonus_cache_->bonus;
  data::status_values_t base{};
  std::copy(values.begin(), values.end(), base.begin());
  const data::status_values_t bonus = data::equipment_status(info_int(info, 0), nullptr, true, base);
  auto cache = std::make_unique<equipment_bonus_cache_t>();
  cache->stamp = stamp;
  cache->status = values;
  std::copy(bonus.begin(), bonus.end(), cache->bonus.begin());
  equipment_bonus_cache_ = std::move(cache);
  return equipment_bonus_cache_->bonus;
}

void player_unit_t::apply_equipment_bonus(status_t& values, const status_t& base) const {
  // The bonus is worked out from base, not from the running totals in values, so amounts already
  // added there do not feed into it.
  const status_t bonus = compute_equipment_bonus(base);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] += bonus[i];
}

bool player_unit_t::set_info(const info::unitinf_t* new_info, std::int32_t form, bool new_inactive, std::int32_t reserved) {
  bool changed = false;
  if ((form != 0) != ((type & 0x04) != 0)) {
    type = form != 0 ? (type | 0x04) : (type & ~0x04);
    reset_caches();
    changed = true;
  }
  // The base call must stay on the left of the ||: on the right it would be skipped whenever the
  // form bit had changed.
  return unit_t::set_info(new_info, form, new_inactive, reserved) || changed;
}

data::shared_passive_table_t player_unit_t::get_passive_table() const { return data::player_passives(); }

// The unit keeps no condition map of its own; this points into the player's status record.
data::condition_map_t* player_unit_t::get_conditions_mut() { return &status_for_write().passives; }
const data::condition_map_t* player_unit_t::get_conditions() const { return &status().passives; }

void player_unit_t::collect_passive32(std::vector<std::int32_t>& out) const {
  unit_t::collect_passive32(out);
  if (owner != nullptr && owner->floor_event && (*owner->floor_event & 0x400) != 0) out.push_back(kFloorEventCondition);
}

// Reached from a level result of kind 2 and from a change of form. It also invalidates the
// player's shared passive table, not just what this unit holds.
void player_unit_t::reset_caches() {
  equipment_bonus_cache_.reset();
  data::invalidate_player_passives();
  unit_t::reset_caches();
}

std::int32_t player_unit_t::get_passive16_mask() const {
  // Here -1 marks "not worked out yet", because 0 is a real answer: no passive 16 applies. Records
  // of 1 and 4 combine to 5.
  if (status().kind16_mask != -1) return status().kind16_mask;
  std::int32_t mask = 0;
  for (const auto& [record, count] : collect_passives(16)) mask |= record->value_id;
  status_for_write().kind16_mask = mask;
  return mask;
}

std::int32_t get_player_raw_mp() { return status().mp; }
std::int32_t get_player_raw_tp() { return status().tp; }
float get_player_raw_dp() { return status().dp; }
void set_player_mp(std::int32_t value) { status_for_write().mp = value; }
void set_player_tp(std::int32_t value) { status_for_write().tp = value; }
void set_player_dp(float value) { status_for_write().dp = value; }

std::int32_t get_player_max_mp() {
  const std::vector<std::int32_t>& values = data::ivalues();
  // A list too short to have the entry gives a maximum of 0, so get_player_mp then reads 0 as
  // well.
  return values.size() > 14 ? values[14] : 0;
}

std::int32_t get_player_max_tp() {
  const std::int32_t a = get_config_int(4, 1);
  // The bonus raises only this limit, so the other still caps the result: limits of 100 and 80
  // with a bonus of 30 give 100. The 64-bit sum cannot overflow, and a negative result becomes 0.
  const std::int64_t b = static_cast<std::int64_t>(get_config_int(3, 1)) + data::tp_bonus(data::dungeon_state());
  const std::int64_t smaller = a < b ? a : b;
  return static_cast<std::int32_t>(std::max<std::int64_t>(smaller, 0));
}

// Read from the devil-skill table each time: the table changes when game data is loaded again.
float get_player_max_dp() { return static_cast<float>(info::devil_highest(99)); }

std::int32_t get_player_mp() { return capped(get_player_max_mp(), status().mp); }
std::int32_t get_player_tp() { return capped(get_player_max_tp(), status().tp); }
float get_player_dp() { return capped(get_player_max_dp(), status().dp); }
// These three take the caller's value as the maximum: with 12 MP stored, asking for 30 gives 12
// and asking for 5 gives 5.
std::int32_t cap_by_player_mp(std::int32_t value) { return capped(value, status().mp); }
std::int32_t cap_by_player_tp(std::int32_t value) { return capped(value, status().tp); }
float cap_by_player_dp(float value) { return capped(value, status().dp); }

player_gauges_t get_player_gauge_max(const player_unit_t& player) {
  return {player.get_status()[0], get_player_max_mp(), get_player_max_tp(), get_player_max_dp()};
}

player_gauges_t clamp_player_gauges(const player_unit_t& player, const player_gauges_t& maxima) {
  const double raw = player.get_raw_hp();
  // HP below 1 counts as none, so a raw 0.6 gives 0.0. The maxima come from the caller, normally
  // from get_player_gauge_max.
  return {raw < 1.0 ? 0.0 : std::min(raw, maxima.hp), capped(maxima.mp, status().mp), capped(maxima.tp, status().tp),
          capped(maxima.dp, status().dp)};
}

// The id of the record the unit currently uses, which can differ from base_info's; 0 when it has
// none.
std::int32_t wearer_key(const unit_t& unit) { return info_int(unit.info, 0); }

// Fills all three entries, with 0 for an empty slot, so ids needs room for three.
void worn_item_ids(std::int32_t wearer, std::int32_t ids[3]) {
  for (int slot = 0; slot < 3; ++slot) {
    const data::item_t* item = worn_item(wearer, slot);
    ids[slot] = item != nullptr ? item->id : 0;
  }
}

}  // namespace velkor::battle::unit
