/*
 * Settles what follows from a unit's defeat: experience, money, companion rewards, devil points,
 * item drops, kotodama or youkon, and the conditions its passives hand out. process_defeat is the
 * entry point and fixes the order; the cause, the killer's side and the race's defeat record
 * decide which steps run. Results go straight into shared game data (stored variables, companion
 * records, the reserves) and into the system's units and items, while the hooks report them to the
 * caller. A hook that is needed but empty throws std::logic_error.
 */
#include "battle/logic/damage/defeat.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "battle_records/bt_config.h"
#include "battle/core/placement/free_cell.h"
#include "battle_records/drop_queries.h"
#include "battle/logic/conditions/conditions.h"
#include "battle/logic/context/floor_settings.h"
#include "battle/logic/context/kept_settings.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

// Indices of stored integer variables, read with get_signed and written with set_ivalue.
// kRescueFloorType is no index: it is compared with the low byte of a floor's flags.
constexpr std::int32_t kMoney = 3;
constexpr std::int32_t kBossX = 19;
constexpr std::int32_t kBossZ = 20;
constexpr std::int32_t kBossFacing = 21;
constexpr std::int32_t kRescueFloorType = 5;

bool is_boss(const unit::unit_t& unit) { return (side_byte_b(unit) & 0x02) != 0; }
bool second_mutation(const unit::unit_t& unit) { return (side_byte_b(unit) & 0x04) != 0; }
// The wider test: bits 2 and 3 of side byte A count as well as second_mutation. The narrower
// second_mutation alone decides the equal experience shares and the mutant item.
bool is_mutated(const unit::unit_t& unit) { return second_mutation(unit) || (side_byte_a(unit) & 0x0C) != 0; }

// Checks a hook at the moment its event happens, so a caller may leave out hooks for events that
// cannot occur. The name only serves the exception text.
template <class Hook>
const Hook& required(const Hook& hook, const char* name) {
  if (!hook) throw std::logic_error(std::string("defeat settlement: no ") + name + " hook");
  return hook;
}

// The base record wins over the current one, as in race_of_unit, so both describe the same race.
// Without a record or without the rule hook the result is a default record.
race_defeat_record_t race_record(const unit::unit_t& unit) {
  const info::unitinf_t* record = unit.base_info != nullptr ? unit.base_info : unit.info;
  if (record == nullptr || !rule_hooks().race_defeat_record) return {};
  return rule_hooks().race_defeat_record(*record);
}

// Returns 0 when the unit has neither record.
std::int32_t race_of_unit(const unit::unit_t& unit) {
  const info::unitinf_t* record = unit.base_info != nullptr ? unit.base_info : unit.info;
  return record != nullptr ? record->id : 0;
}

const info::floorinf_t* current_floor(const system_t& system) {
  return system.floor_state ? system.floor_state->floor : nullptr;
}

// The grid number of the player's cell, or of the unit's own without a player.
std::int32_t capture_cell(system_t& system, const unit::unit_t& unit) {
  const std::shared_ptr<unit::player_unit_t> player = system.get_player();
  const unit::unit_t& at = player ? static_cast<const unit::unit_t&>(*player) : unit;
  return static_cast<std::int32_t>(to_grid_no({at.area.x0, at.area.z0}));
}

// Clamps before the cast, because converting an out-of-range double to an integer is undefined.
// NaN fails the self-comparison and becomes 0; 3e9 becomes 2147483647.
std::int32_t saturated(double value) {
  if (!(value == value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A product's share: at least 1 when positive, else 0.
std::int32_t share_of(double x, double rate) {
  // For x = 40 and rate 0.25 the share is 10; for x = 3 the product 0.75 truncates to 0 and is
  // lifted to 1. A zero, negative or NaN product gives 0.
  const double product = x * rate;
  return product > 0.0 ? std::max(1, saturated(std::trunc(product))) : 0;
}

// Keeps the stored highest level from lagging behind the current one. Bit 0 of the type selects
// the player's progress; otherwise the unit must be a valet unit with a stored record, or nothing
// changes.
void raise_best_level(unit::unit_t& receiver) {
  if ((receiver.type & 0x01) != 0) {
    info::level_record_t& progress = data::player_progress_for_write();
    progress.highest = std::max(progress.highest, progress.level);
  } else if (auto* companion = dynamic_cast<unit::valet_unit_t*>(&receiver)) {
    if (data::valet_record_t* record = data::find_valet(companion->valet_id))
      record->level.highest = std::max(record->level.highest, record->level.level);
  }
}

// Reports the gain, adds it, then reports a level change. `first` is shared by the receivers of
// one defeat: the first level report sees it true, later ones false.
void receive_experience(unit::unit_t& receiver, const unit::unit_t& defeated, std::int32_t amount,
                        bool& first, const defeat_hooks_t& hooks) {
  if (amount < 1) return;
  // Reported before the cap test, so a receiver already at its cap still shows the gain although
  // nothing is added.
  required(hooks.experience, "experience")(receiver, defeated, amount);
  const std::int32_t cap = receiver.get_level_cap();
  const std::int32_t before = receiver.get_level();
  if (before >= cap) return;
  const info::level_result_t result = receiver.add_exp(amount);
  // Reaching the cap normalizes the experience and raises the best level before the level hook
  // runs, so the hook sees the settled state.
  if (receiver.get_level() >= cap) {
    receiver.normalize_exp(1);
    raise_best_level(receiver);
  }
  if (result.kind == 0) return;
  required(hooks.level, "level")(receiver, defeated, result, before, first);
  first = false;
}

// A companion away from the floor grows from its stored youriki, without a report.
void grow_offline_companion(std::int32_t race, std::int32_t offline_share, std::int32_t share, bool& first) {
  data::valet_record_t* record = data::find_valet(race);
  if (record == nullptr) return;
  const std::int32_t limit = data::get_valet_level_limit();
  if (record->level.level >= limit) return;
  const std::int64_t experience = record->level.experience;
  // The gain is held to the stored youriki plus the offline share, yet is at least 1. With
  // experience 100, offline share 5 and share 20, a youriki of 150 gives min(155, 120) = 120,
  // while a youriki of 90 gives min(95, 120) = 95, lifted to 101. The sums are 64-bit so they
  // cannot wrap before the clamp.
  const std::int64_t reachable =
      std::min<std::int64_t>(std::int64_t{data::get_valet_youriki(race)} + offline_share, experience + share);
  const std::int64_t grown =
      std::clamp<std::int64_t>(std::max(experience + 1, reachable), INT32_MIN, INT32_MAX);
  const std::int32_t before = record->level.level;
  info::level_result_t result;
  record->level.set_experience(result, static_cast<std::int32_t>(grown), limit);
  if (record->level.level == before) return;
  // A silent level change also uses up `first`, so a later receiver's level report is not marked
  // as the first.
  first = false;
  if (before < limit && record->level.level >= limit) {
    record->level.clamp_experience(1);
    record->level.highest = std::max(record->level.highest, record->level.level);
  }
}

// The reward record's amount for a roll's result: its small (1) or large (2) signed byte when
// positive; 1 without a record.
std::int32_t reward_amount(system_t& system, std::int32_t result) {
  const info::floorinf_t* record = system.get_aux_floor_record();
  if (record == nullptr) return 1;
  const std::int32_t amount = reinterpret_cast<const std::int8_t*>(record)[result == 2 ? 85 : 84];
  return amount > 0 ? amount : 0;
}

// Rolls for one race, adds up the successful rolls and pays them as a single youriki gain with a
// single report. Roll results other than 1 and 2 add nothing, and a total below 1 ends without a
// report.
void reward_race(system_t& system, std::int32_t race, const unit::unit_t& unit, bool flag,
                 const defeat_hooks_t& hooks) {
  std::int64_t total = 0;
  for (std::int32_t roll = 0; roll < boss_reward_rolls(); ++roll) {
    const std::int32_t result = system.youriki_drop(race, unit, flag);
    if (result == 1 || result == 2) total += reward_amount(system, result);
  }
  if (total < 1) return;
  const std::int32_t amount = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
  // Runs before the youriki is written, so the hook still finds the old value in the data.
  required(hooks.companion_reward, "companion reward")(race, unit, amount);
  const std::int32_t current = data::get_valet_youriki(race);
  data::set_valet_youriki(
      race, current,
      static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{current} + amount, INT32_MAX)));
}

}  // namespace

// Moves the money an enemy unit holds to the stored total, within the configured maximum. Other
// unit types are ignored.
void settle_money(const unit::unit_t& unit, const defeat_hooks_t& hooks) {
  const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&unit);
  if (enemy == nullptr) return;
  unit::npc_status_t& status = enemy->get_npc_status();
  if (!status.money_set || status.money < 1) return;
  const std::int64_t amount = status.money;
  // Cleared before the payment, so a second call for the same unit pays nothing.
  status.money = 0;
  status.money_set = false;
  // A negative stored total counts as 0. With 900 held, 300 gained and a maximum of 1000, the
  // total becomes 1000 and the hook reports 100, the part really received.
  const std::int64_t old = std::max(data::get_signed(kMoney), 0);
  const std::int64_t now = std::min<std::int64_t>(std::max(get_config_int(9, 99999999), 0), old + amount);
  if (now == data::get_signed(kMoney)) return;
  data::set_ivalue(kMoney, static_cast<std::int32_t>(now));
  if (now - old >= 1) required(hooks.money, "money")(unit, static_cast<std::int32_t>(now - old));
}

namespace {

// Places an item near the unit (on its own cell when nothing near is free) and reports it.
bool drop_item(system_t& system, const unit::unit_t& unit, const data::item_t& item, std::int32_t kind,
               const defeat_hooks_t& hooks) {
  if (item.info == nullptr) return false;
  placement_query_t query;
  query.move_mode = item.info->kind;
  query.kind_id = item.info->id;
  query.system = &system;
  const free_cell_t cell = find_free_grid_around({unit.area.x0, unit.area.z0}, unit.dir, query);
  const grid_point_t point =
      cell.found ? grid_point_t{cell.x, cell.z} : grid_point_t{unit.area.x0, unit.area.z0};
  const system_t::added_item_t added = system.add_item(*item.info, point, kind, item);
  if (!added.item) return false;
  std::shared_ptr<void> shared;
  required(hooks.item_drop, "item drop")(unit, added.item, added.handle, shared);
  return true;
}

}  // namespace

// Empties the enemy's carried items onto the floor in queue order. Calling it again is harmless,
// since the queue is then empty.
void drop_carried(system_t& system, const unit::unit_t& unit, const defeat_hooks_t& hooks) {
  const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&unit);
  if (enemy == nullptr) return;
  std::deque<data::item_t>& carried = enemy->get_npc_status().carried;
  while (!carried.empty()) {
    // Copied, because pop_front destroys the element. The item leaves the queue whether or not it
    // can be placed.
    const data::item_t item = carried.front();
    carried.pop_front();
    drop_item(system, unit, item, 5, hooks);
  }
}

namespace {

// Builds a fresh item from its record: kinds 7 to 9 are flagged as equipment, other kinds start as
// a stack of one. The item keeps a pointer to the record, which must outlive it.
data::item_t item_of(const info::unitinf_t& record) {
  data::item_t item;
  item.id = record.id;
  item.info = &record;
  if (record.kind == 7 || record.kind == 8 || record.kind == 9)
    item.flags |= data::item_t::kEquipment;
  else
    item.stack_count = 1;
  return item;
}

// A summoned unit's drop: a chance, then one candidate by weight, both on the dungeon state's
// chance generator. A list of total weight 0 drops nothing.
void drop_summoned_item(system_t& system, const unit::unit_t& unit, const defeat_hooks_t& hooks) {
  if (!data::chance_test(get_config_real(161, 0.1))) return;
  const std::int32_t level =
      system.floor_state ? static_cast<std::int32_t>(system.floor_state->floor_level) : 0;
  // Without floor state or difficulty, level 0 and difficulty id 0 choose the candidates.
  const weighted_ids_t candidates = dropped_candidates(level, system.difficulty ? system.difficulty->id : 0);
  weighted_ids_t droppable;
  const double type6_factor = get_config_real(162, 1.0);
  // Keeps known records of kinds 6 to 12 and rebuilds the total from the kept weights, so the pick
  // is spread over droppable entries only. Kind 6 has its weight scaled by a configured factor.
  for (const auto& entry : candidates.entries) {
    const info::unitinf_t* record = info::find_unitinf(entry.value);
    if (record == nullptr || record->kind < 6 || record->kind > 12) continue;
    droppable.add(record->kind == 6 ? entry.weight * type6_factor : entry.weight, entry.value);
  }
  if (!(droppable.total > 0.0)) return;
  data::dungeon_state_t& state = data::dungeon_state_for_write();
  Xorshift::xorshift_t<64> generator = data::chance_generator(state);
  const std::int32_t* id = data::pick_weighted(generator, droppable.span(), droppable.total);
  // The draw works on a local generator, so its state is written back before the early return;
  // otherwise the next roll would repeat this one.
  data::store_chance_generator(state, generator);
  if (id == nullptr) return;
  if (const info::unitinf_t* record = info::find_unitinf(*id))
    drop_item(system, unit, item_of(*record), 4, hooks);
}

// Stores position and facing for a boss, or for any unit handled here on a rescue floor. Without a
// current floor only a boss qualifies.
void record_boss_cell(system_t& system, const unit::unit_t& unit) {
  const info::floorinf_t* floor = current_floor(system);
  const bool rescue = floor != nullptr && (floor->floor_flags & 0xFF) == kRescueFloorType;
  if (!is_boss(unit) && !rescue) return;
  // The middle of the area, shifted by 2: x0 = 10 and x1 = 12 give 11 - 2 = 9.
  data::set_ivalue(kBossX, (unit.area.x0 + unit.area.x1) / 2 - 2);
  data::set_ivalue(kBossZ, (unit.area.z0 + unit.area.z1) / 2 - 2);
  data::set_ivalue(kBossFacing, unit.dir);
}

}  // namespace

// Adds one entry per youkon, all with the same cell. The cell is that of the player when there is
// one, not of the defeated unit. A count below 1 adds nothing.
void queue_youkon(system_t& system, const unit::unit_t& unit, std::int32_t count) {
  if (count < 1) return;
  const std::int32_t cell = capture_cell(system, unit);
  std::deque<std::int32_t>& queue = data::reserves().id_queue;
  for (std::int32_t i = 0; i < count; ++i) queue.push_back(cell);
}

namespace {

// Needs bit 0 of side byte B or a mutation. A kotodama excludes the youkon: once one drops, the
// youkon roll is not made.
void kotodama_or_capture(system_t& system, const unit::unit_t& unit) {
  const bool mutated = is_mutated(unit);
  if ((side_byte_b(unit) & 0x01) == 0 && !mutated) return;
  const std::int32_t kotodama = system.kotodama_drop(race_of_unit(unit), mutated);
  if (kotodama != 0) {
    data::reserves().pairs.emplace_back(kotodama, capture_cell(system, unit));
    return;
  }
  const std::int32_t result = system.youkon_drop(mutated, false);
  if (result == 1 || result == 2) queue_youkon(system, unit, system.youkon_amount(result));
}

void drop_mutant_item(system_t& system, const unit::unit_t& unit, const defeat_hooks_t& hooks) {
  const info::floorinf_t* floor = current_floor(system);
  const double chance = floor_drop_chance(floor_settings(), floor != nullptr ? floor->floor_id : 0);
  // The roll comes first in the condition, so the item generator is used even when no mutant_drop
  // hook is set.
  if (!system.rng_item.test_probability(chance) || !rule_hooks().mutant_drop) return;
  if (const info::unitinf_t* record = info::find_unitinf(rule_hooks().mutant_drop()))
    drop_item(system, unit, item_of(*record), 4, hooks);
}

// The experience passives (kind 15) of every unit of the battle.
double experience_passives(system_t& system) {
  double sum = 0.0;
  for (const auto& [serial, unit] : system.units)
    if (unit) sum += passive_value_sum(*unit, 15);
  return sum;
}

}  // namespace

// Computes the experience a defeat is worth before passives, rate and shares. Returns 0 when the
// floor forbids level changes or the base experience is NaN.
std::int32_t defeat_experience_value(system_t& system, const unit::unit_t& unit) {
  const floor_settings_t& settings = floor_settings();
  if ((settings.flags & floor_settings_t::kNoLevelChanges) != 0) return 0;
  const race_defeat_record_t race = race_record(unit);
  const double e = race.base_experience;
  if (std::isnan(e)) return 0;
  const info::floorinf_t* floor = current_floor(system);
  const std::int32_t floor_level =
      system.floor_state ? static_cast<std::int32_t>(system.floor_state->floor_level) : 0;
  // How far the unit's level lies above the reference level; only a lead of 2 or more earns the
  // level bonus.
  const std::int64_t d =
      std::int64_t{unit.get_level()} - reference_level(settings, is_boss(unit), floor_level);
  double v;
  if (d > 1) {
    const std::span<const info::levelinf_t> table = fld_table<info::levelinf_t>().records();
    double t = 0.0;
    if (!table.empty()) {
      // A lead beyond the table uses its last record; an empty table leaves the addend at 0.
      const std::size_t index =
          static_cast<std::size_t>(std::min<std::int64_t>(d, std::int64_t(table.size()) - 1));
      // The addend is the first eight bytes of the level record, copied out as a double.
      std::memcpy(&t, &table[index], sizeof t);
    }
    // With d = 5, e = 10 and an addend of 3 this is ceil(2 + 10 + 3) = 15; a halving of 2 then
    // gives 3.75, floored to 3.
    v = std::ceil(static_cast<double>(d) * e * 0.04 + e + t);
  } else {
    v = std::fabs(e) + 1.0;
  }
  if (race.halving > 0) v /= std::ldexp(1.0, race.halving);
  if (e < 0.0) v = -v;
  // The lower bound follows the sign change: with e = -10, no halving and d at most 1, the value
  // goes 11, -11 and ends at 1. The floor factors below come after this bound, so a factor under 1
  // can still bring the result to 0.
  v = std::floor(std::max(v, 1.0));
  const std::int32_t floor_id = floor != nullptr ? floor->floor_id : 0;
  if (floor_id == 0x25100008 || floor_id == 0x25100009)
    v *= get_config_real(164, 1.0);
  else if (floor_id == 0x2510000A)
    v *= get_config_real(165, 1.0);
  return saturated(v);
}

// Splits the value into three shares: for the player, for companions on the floor and for
// companions away from it. The player is served first, then the companions in the order of the
// valet list.
void distribute_experience(system_t& system, const unit::unit_t* killer, const unit::unit_t& unit,
                           double value, const defeat_hooks_t& hooks) {
  const double x = value * floor_settings().experience_rate;
  if (!(x > 0.0)) return;
  std::int32_t player_share, companion_share, offline_share;
  if (is_boss(unit) || second_mutation(unit)) {
    // A boss or second mutation gives everyone the full truncated amount, whoever made the kill.
    player_share = companion_share = offline_share = std::max(1, saturated(std::trunc(x)));
  } else {
    const bool by_player = killer != nullptr && (killer->type & 0x01) != 0;
    const bool by_companion = killer != nullptr && (killer->type & 0x02) != 0;
    // The killer's own kind uses share 21. Without a killer the player falls to 22 and companions
    // to 23.
    player_share = share_of(x, experience_share(by_player ? 21 : 22));
    companion_share = share_of(x, experience_share(by_companion ? 21 : 23));
    offline_share = share_of(x, experience_share(24));
  }
  bool first = true;
  const std::shared_ptr<unit::player_unit_t> player = system.get_player();
  // A player below 1 HP receives nothing; companions are not tested for HP here.
  if (player && player->get_raw_hp() >= 1.0) receive_experience(*player, unit, player_share, first, hooks);
  // The ids are copied first, so the loop does not iterate over the valet list while hooks run and
  // records change.
  std::vector<std::int32_t> races;
  for (const auto& [race, record] : data::valets()) races.push_back(race);
  for (std::int32_t race : races) {
    if (const std::shared_ptr<unit::npc_unit_t> companion = system.find_valet_by_id(race, false))
      receive_experience(*companion, unit, companion_share, first, hooks);
    else
      grow_offline_companion(race, offline_share, companion_share, first);
  }
}

// Chooses the races that roll for youriki, then rewards them. A boss rewards the owned companions,
// on the floor or not, except those with bit 2 of info byte 73 set. Other defeats need at least
// one active companion and take the race of each unit with 1 HP or more.
void grant_companion_rewards(system_t& system, const unit::unit_t& unit, bool flag,
                             const defeat_hooks_t& hooks) {
  std::vector<std::int32_t> races;
  if (is_boss(unit)) {
    for (const auto& [race, record] : data::valets()) {
      const info::unitinf_t* info = info::find_unitinf(race);
      if (info != nullptr && (unit::info_byte(info, 73) & 0x04) == 0) races.push_back(race);
    }
  } else if (!data::active_valets().empty()) {
    // Races are gathered per unit without removing duplicates, so two living units of one race
    // make it roll twice.
    for (const auto& [serial, other] : system.units)
      if (other && other->get_raw_hp() >= 1.0) races.push_back(race_of_unit(*other));
  }
  for (std::int32_t race : races) reward_race(system, race, unit, flag, hooks);
}

// Gives the conditions of the unit's kind 125 passives to the units of the race each passive
// names. Reports wait until all conditions are added, so a target gets one report covering them
// all.
void apply_defeat_passives(system_t& system, const unit::unit_t& unit, const defeat_hooks_t& hooks) {
  if (!unit.has_passive(125)) return;
  struct given_t {
    std::vector<std::int32_t> before;
    std::vector<std::int32_t> ids;
  };
  // Keyed by serial, so the reports come in the same order in every run.
  std::map<std::int32_t, given_t> given;
  for (const auto& [passive, count] : unit.collect_passives(125)) {
    const std::int32_t race = passive->value_id;
    std::int32_t condition_id;
    // The condition id lies at byte 20 of the passive record; memcpy reads it without alignment or
    // aliasing trouble.
    std::memcpy(&condition_id, reinterpret_cast<const std::uint8_t*>(passive) + 20, sizeof condition_id);
    const info::conditioninf_t* condition = info::find_conditioninf(condition_id);
    if (condition == nullptr) continue;
    for (const auto& [serial, target] : system.units) {
      if (!target || race_of_unit(*target) != race) continue;
      const std::vector<std::int32_t> before = target->get_condition_ids();
      if (!add_condition(*target, *condition, 0, kConditionUnset, 0, nullptr).added) continue;
      // try_emplace keeps an existing entry, so `before` stays the list from ahead of the target's
      // first new condition, even when several passives reach it.
      given_t& entry = given.try_emplace(serial, given_t{before, {}}).first->second;
      entry.ids.push_back(condition_id);
    }
  }
  for (auto& [serial, entry] : given) {
    // Looked up again by serial, since an earlier hook may have changed the unit list.
    const auto found = system.units.find(serial);
    if (found == system.units.end() || !found->second) continue;
    std::sort(entry.ids.begin(), entry.ids.end());
    // std::unique removes only neighbouring duplicates, hence the sort above.
    entry.ids.erase(std::unique(entry.ids.begin(), entry.ids.end()), entry.ids.end());
    required(hooks.conditions, "conditions")(unit, *found->second, entry.ids, entry.before,
                                             found->second->get_condition_ids());
  }
}

// Runs the whole settlement for one defeated unit. A summoned unit gets at most its own item drop
// and skips everything after it, the defeat passives included. Cause 6 grants no rewards but still
// records the boss cell and applies the defeat passives.
void process_defeat(system_t& system, const unit::unit_t* killer, unit::unit_t& unit,
                    const info::skillinf_t* skill, std::int32_t cause, const defeat_hooks_t& hooks) {
  if (unit.has_passive(131)) required(hooks.special_passive, "special passive")();
  const race_defeat_record_t race = race_record(unit);
  if (race.summoned) {
    if (cause != 6 && !race.no_reward) drop_summoned_item(system, unit, hooks);
    return;
  }
  record_boss_cell(system, unit);
  if (cause != 6) {
    if (!is_boss(unit)) {
      system.enemy_fell = 1;
      data::kill_section().modify().insert(race_of_unit(unit));
    }
    const bool killer_side = killer != nullptr && side_byte_a(*killer) != 0;
    // Only causes 0 to 2 pay experience, companion rewards and money; the devil points and drops
    // below apply to any cause but 6.
    if (cause >= 0 && cause <= 2) {
      double value = defeat_experience_value(system, unit);
      // The passives add up before they multiply: 0.25 and 0.5 on two units turn 100 into 175.
      if (value > 0.0) value *= 1.0 + experience_passives(system);
      distribute_experience(system, killer, unit, value, hooks);
      if (killer_side) grant_companion_rewards(system, unit, false, hooks);
      settle_money(unit, hooks);
    }
    const bool no_dp = skill != nullptr && (reinterpret_cast<const std::uint8_t*>(skill)[0x52] & 0x01) != 0;
    // Bit 0 of the skill's byte 0x52 suppresses devil points. A defeat without a killer still pays
    // them, while companion rewards need a killer with a nonzero side byte A.
    if (!no_dp && side_byte_b(unit) != 0 && (killer == nullptr || killer_side) && !race.no_reward) {
      // The unique kill is claimed only for a boss, because && stops earlier for others. A boss
      // whose claim fails is paid as mutated (49) or ordinary (48).
      const std::int32_t id = is_boss(unit) && system.claim_unique_kill(system.lyki, unit) ? 50
                              : is_mutated(unit)                                           ? 49
                                                                                           : 48;
      const std::int32_t amount = system.config_amount(id);
      if (amount != 0) required(hooks.devil_points, "devil points")(amount);
    }
    drop_carried(system, unit, hooks);
    // This flag of the unit's AI holds back only the kotodama, youkon and mutant item; carried
    // items have already dropped.
    const bool gives_nothing_more = unit.ai && unit.ai->no_reward != 0;
    if (!gives_nothing_more) {
      kotodama_or_capture(system, unit);
      if (!race.no_item_drop) {
        drop_carried(system, unit, hooks);
        if (second_mutation(unit)) drop_mutant_item(system, unit, hooks);
      }
    }
  }
  apply_defeat_passives(system, unit, hooks);
}

}  // namespace velkor::battle::logic
