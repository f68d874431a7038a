/*
 * Carries out skills that call new units onto the floor and tells the AI whether to use them. The
 * apply methods settle records, level and cells, have the system create the units, then go through
 * finish, which queues the arrivals and logs a text if there were any. The ai_check methods answer
 * 0 to let the skill be used and 2 to hold it back. Random choices come from the AI's own
 * generators, a rule stream or the system's race pool, so the number and order of draws are part
 * of the behaviour.
 */
#include "battle/logic/summons/unit_calling.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "battle/act/orders/actors/called_units.h"
#include "battle_records/bt_config.h"
#include "battle_records/bt_param.h"
#include "battle_records/bt_text.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/core/unit_walk.h"
#include "battle_records/difficulty_records.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/conditions/conditions.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/logic/summons/new_units.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/summons/summon_rings.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "battle_records/weighted_choice.h"
#include "data/sections/dungeon_values.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/random/random_draws.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kUnitsCalledText = 89;
constexpr std::int32_t kCallEffectBit = 0x00800000;
constexpr std::int32_t kNoEnemyLimit = 0x7fffffff;
constexpr std::int32_t kSummonRecordKey = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kNoCalledCondition = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kCalledLevelConfig = 118;
constexpr std::size_t kSummonRaces = 16;
constexpr std::int32_t kMinCalledLevel = 1;
constexpr std::int32_t kMaxCalledLevel = 99;
constexpr std::int32_t kArrivalTiming = 4;
// The hit-point shares below which an enemy asks for help (ten decimals, not exact thirds).
constexpr double kHelpHighShare = 0.6666666666;
constexpr double kHelpLowShare = 0.3333333333;

bool special_by_record(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }
bool living_and_plain(const unit::unit_t& unit) {
  return unit.get_raw_hp() >= 1.0 && !special_by_record(unit);
}

std::int32_t battle_floor_level(const system_t& system) {
  return system.floor_state ? static_cast<std::int32_t>(system.floor_state->floor_level) : 0;
}

// A count read from a record: never more than the floor has cells.
std::int32_t capped_by_cells(std::int32_t count) {
  // The lower bound turns a negative count into 0, so callers can use the result as a size or loop
  // bound. z_summon_t relies on it when more enemies are present than it wants.
  const auto cells = static_cast<std::int64_t>(current_grid_size().cell_count);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, cells));
}

// A copy of the AI's third generator to draw from; the stored one moves on by one step.
Xorshift::xorshift_t<64> take_third_copy(ai_t& ai) {
  // However many numbers the caller draws from the copy, the stored generator advances by exactly
  // one step. Its later values therefore don't depend on how many units or cells this call
  // shuffled.
  const Xorshift::xorshift_t<64> copy = ai.skill_rng;
  ai.skill_rng.next();
  return copy;
}

template <class Value>
void shuffle_by_ai(Xorshift::xorshift_t<64>& generator, std::vector<Value>& values) {
  shuffle_forward(values.begin(), values.end(), generator);
}

placement_query_t called_unit_query(system_t& system, const info::unitinf_t& record) {
  placement_query_t query;
  query.move_mode = 1;
  query.size = unit::info_int(&record, 16);
  query.kind_id = record.id;
  query.system = &system;
  return query;
}

// A unit of the record near the cell, created there unless no free cell is found.
std::shared_ptr<unit::unit_t> spawn_called_near(system_t& system, const info::unitinf_t& record,
                                                grid_point_t cell, std::int32_t facing, std::int32_t level,
                                                system_t::command_handle_t& hold) {
  const std::int32_t direction = facing >= 0 && facing < 8 ? facing : 0;
  // The cell is a starting point for the search, so units given the same cell, as happens when
  // cells are reused, need not collide. Null means this one unit stays out; the callers carry on
  // with the rest.
  const free_cell_t found = find_free_grid_near(cell, direction, called_unit_query(system, record), 0);
  if (!found.found) return nullptr;
  return system.add_npc_unit(record, {found.x, found.z}, facing, 1, level, false, false, true, &hold, 0, 0)
      .unit;
}

// Up to 2n + 10 picks while fewer than n records are listed; picks without a record are skipped.
template <class Pick>
void pick_delivered(std::vector<const info::unitinf_t*>& list, std::int32_t wanted, Pick pick) {
  // The limit ends the loop when picks keep missing: for 3 wanted units there are at most 16
  // picks. The list can therefore come back shorter than wanted, or empty.
  const std::int64_t draws = 2LL * wanted + 10;
  for (std::int64_t k = 0; k < draws && static_cast<std::int64_t>(list.size()) < wanted; ++k)
    if (const info::unitinf_t* record = info::find_unitinf(pick(k))) list.push_back(record);
}

std::int32_t weighted_race(Xorshift::xorshift_t<64>& generator, const weighted_ids_t& ids) {
  const std::int32_t* picked = pick_weighted_xorshift64(generator, ids);
  return picked != nullptr ? *picked : 0;
}

// The called units' conditions: the ids at 44 and 48 that name a record.
std::vector<const info::conditioninf_t*> called_conditions(const info::skillinf_t& record) {
  std::vector<const info::conditioninf_t*> conditions;
  for (const std::int32_t id : {record.params[3], record.params[4]})
    if (id != 0 && id != kNoCalledCondition)
      if (const info::conditioninf_t* condition = info::find_conditioninf(id))
        conditions.push_back(condition);
  return conditions;
}

std::vector<std::int32_t> summon_record_races(std::int32_t wanted) {
  std::vector<std::int32_t> races;
  const info::floorinf_t* summon = info::find_floorinf(kSummonRecordKey);
  if (summon == nullptr) return races;
  const std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 0)), kSummonRaces);
  for (std::size_t column = 0; column < used; ++column) {
    // This record keeps race ids in its weight columns, not chances. Ids without a unit record
    // drop out, so fewer races than asked for may return.
    const std::int32_t race = truncate_to_int32(summon->weights[column]);
    if (info::find_unitinf(race) != nullptr) races.push_back(race);
  }
  return races;
}

// The facing from the area's centre toward the first anchor in a definite direction; 4 without.
std::int32_t facing_toward_anchors(const grid_rect_t& area, const std::vector<grid_rect_t>& anchors) {
  const float_point_t from = rect_center(area);
  for (const grid_rect_t& anchor : anchors) {
    const float_point_t to = rect_center(anchor);
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    if (dx == 0.0f && dz == 0.0f) continue;
    const std::int32_t dir = angle_to_dir(std::atan2(dz, dx) + 1.5707964f);
    if (dir >= 0 && dir < 8) return dir;
  }
  return 4;
}

// The cells where a unit of the record can stand among the anchor rings; when none, the cells
// of the user's area, facing the anchors.
std::vector<facing_cell_t> delivery_cells(system_t& system, const info::unitinf_t& record,
                                          const std::vector<grid_rect_t>& anchors, std::int32_t distance,
                                          const grid_rect_t& user_area) {
  std::vector<grid_point_t> origins;
  for (const grid_rect_t& anchor : anchors) origins.push_back({anchor.x0, anchor.z0});
  std::vector<facing_cell_t> cells = anchor_ring_cells(origins, distance);
  const std::int32_t size = unit::info_int(&record, 16);
  // Tested with the size and id of the given record. e_summon_t passes its first record, so later
  // units of another size depend on the search in spawn_called_near.
  std::erase_if(cells, [&](const facing_cell_t& cell) {
    return !system.can_enter(cell.cell, record.id, size, 1, false);
  });
  if (!cells.empty()) return cells;
  const std::int32_t facing = facing_toward_anchors(user_area, anchors);
  for (const grid_point_t& cell : cells_around(user_area, 0)) cells.push_back({cell, facing});
  return cells;
}

double hp_share_of(const unit::unit_t& unit) {
  const double maximum = std::max(1.0, unit.get_max_hp());
  return unit.cap_by_hp(maximum) / maximum;
}

// True when a uniform real of the AI's fourth generator falls below the chance.
bool roll_fourth(unit::unit_t& user, double chance) {
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&user);
  if (npc == nullptr) return false;
  // Each call uses up one number, so the wants_help methods settle chances of 0 and 1 beforehand
  // and leave the generator where it was.
  return npc->get_ai()->search_rng.canonical_real() < chance;
}

}  // namespace

// Counts units with type bit 0x100 that have at least 1 HP and are not special by record. The
// ai_check methods of e_summon_t and z_summon_t compare the count with their limits, and
// z_summon_t::apply subtracts it from its wanted total, so a change here shifts all three.
std::int32_t count_enemy_units(system_t& system) {
  std::int32_t count = 0;
  for (const auto& [serial, unit] : system.units)
    if (unit && living_and_plain(*unit) && (unit->type & 0x100) != 0) ++count;
  return count;
}

// Returns a reference to one shared function object, so the sight update can be installed by
// assigning to it. While it is empty, present_called_units skips the update.
arrival_sight_t& update_sight_for_unit() {
  static arrival_sight_t sight;
  return sight;
}

// Gate shared by the apply methods here. The unit pointer must be tested before living_and_plain,
// which dereferences it.
bool base_call_t::may_call(const act::subject_t& subject, const target_entry_t& target) {
  return subject.hit_level >= 2 && target.unit && living_and_plain(*target.unit);
}

// The callers need the AI's generators or counter, so they stop on null before changing any state.
// The id in the log falls back to 0 when the user or its record is absent.
ai_t* base_call_t::npc_ai_or_log(const char* action) const {
  unit::unit_t* unit = user != nullptr ? user->unit.get() : nullptr;
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(unit)) return npc->get_ai();
  LogPrintf("%s::apply: error. the user is not an NPC unit (%08x); nothing is called.", action,
            unit != nullptr && unit->base_info != nullptr ? static_cast<unsigned>(unit->base_info->id) : 0u);
  return nullptr;
}

// Works in two passes. The first gathers the view changes for the whole group and flushes them
// together; the second queues the arrivals. The order matters: the second pass needs the objects
// noted in the first to choose an arrival's timing.
bool base_call_t::present_called_units(const called_units_t& units, bool keep_ai_state, std::int32_t timing,
                                       std::uint8_t actor_flag, const std::shared_ptr<void>& hold) {
  if (units.empty()) return false;
  std::map<const unit::unit_t*, std::shared_ptr<void>> noted;
  const std::shared_ptr<unit::player_unit_t> player = world != nullptr ? world->get_player() : nullptr;
  pc_t* pc = player ? player->get_pc() : nullptr;
  if (pc != nullptr && pc->sight) {
    pending_view_changes_t pending(pc->seen);
    for (const std::shared_ptr<unit::unit_t>& unit : units) {
      if (update_sight_for_unit()) update_sight_for_unit()(pending, *player, pc->sight.get(), *unit);
      for (const auto& [serial, opacity, owner] : pending.hides)
        if (serial == unit->serial)
          if (std::shared_ptr<void> object = owner.lock()) noted[unit.get()] = std::move(object);
    }
    flush_pending_view_changes(*act, pending, 1, 0, false);
  }

  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get())) {
      ai_t& ai = *npc->get_ai();
      if (!keep_ai_state) ai.acted = ai.idle = ai.waited = ai.halted = true;
      ai.interrupted = true;
    }
    const double max_hp = unit->get_max_hp();
    const auto found = noted.find(unit.get());
    auto arrival = act::make_add_actor(unit, unit->serial, unit->cap_by_hp(max_hp), max_hp, unit->get_passive32_ids(),
                                       unit->get_passive95_skills(),
                                       found != noted.end() ? kArrivalTiming : timing, actor_flag, hold);
    if (found != noted.end()) arrival->noted = found->second;
    append_suborder(*act, std::move(arrival));
    act->called_races.push_back(unit::info_int(unit->base_info, 0));
    new_units().push_back(unit);
  }
  return true;
}

void base_call_t::finish(const called_units_t& units, bool keep_ai_state, std::int32_t timing,
                         const std::shared_ptr<void>& hold) {
  if (present_called_units(units, keep_ai_state, timing, 1, hold))
    append_show_log(*act, std::make_shared<const std::string>(
                              to_narrow_text(get_bt_message(kUnitsCalledText, 0)).c_str()));
}

bool call_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (world == nullptr || !may_call(subject, target)) return false;
  const unit::unit_t& unit = *target.unit;
  const called_units_t called =
      world->spawn_units({unit.area.x0, unit.area.z0}, 1, capped_by_cells(record->params[0]), unit.dir, true,
                         record->factors[0]);
  finish(called, record->params[1] != 0, 1, nullptr);
  // Reached even when no unit was created: the code 13 depends on the context's mark, and the
  // result is true whatever the number of arrivals.
  if (context != nullptr && context->call_mark != 0) subject.codes.push_back(13);
  return true;
}

// A base of 0 or less is an offset from the floor level: base -2 on floor level 30 gives 28, and a
// factor of 1.5 makes it 42. A positive base is taken as it is, so 80 with factor 1.5 gives 120
// and is cut to 99.
std::int32_t e_summon_t::delivered_level(std::int32_t base, float factor, std::int32_t floor_level) {
  const std::int64_t level = base <= 0 ? static_cast<std::int64_t>(base) + floor_level : base;
  const double scaled = round_half_even(static_cast<double>(level) * static_cast<double>(factor));
  // The negated test also sends NaN to the minimum level, so it cannot reach the integer cast.
  if (!(scaled >= kMinCalledLevel)) return kMinCalledLevel;
  return scaled > kMaxCalledLevel ? kMaxCalledLevel : static_cast<std::int32_t>(scaled);
}

// params[0] selects the source: a positive value is one race repeated, -1 a weighted set chosen by
// the AI's call count, -2 a sequence of weighted sets, and other values draw from the system's
// race pool. For -1 and -2 the user must be an NPC unit, which apply has checked; the reference
// cast below throws otherwise.
std::vector<const info::unitinf_t*> e_summon_t::delivery_list(unit::unit_t& user_unit, std::int32_t wanted) {
  std::vector<const info::unitinf_t*> list;
  const std::int32_t source = record->params[0];
  if (source > 0) {
    if (const info::unitinf_t* race = info::find_unitinf(source))
      list.assign(static_cast<std::size_t>(wanted), race);
    return list;
  }
  if (source != -1 && source != -2) {
    system_t::race_distributer_t& races = world->get_race_distributer();
    pick_delivered(list, wanted, [&](std::int64_t) { return races.pick(); });
    return list;
  }
  ai_t& ai = *dynamic_cast<unit::npc_unit_t&>(user_unit).get_ai();
  const packed_node_t& entry = find_bt_param(record->id & ~kCallEffectBit);
  if (source == -1) {
    const weighted_ids_t ids = param_weighted_ids(entry, ai.summons_made, true);
    // Leaving before take_third_copy means an entry with nothing to choose from doesn't move the
    // AI's generator.
    if (ids.entries.empty()) return list;
    Xorshift::xorshift_t<64> drawn = take_third_copy(ai);
    pick_delivered(list, wanted, [&](std::int64_t) { return weighted_race(drawn, ids); });
    return list;
  }
  const packed_node_t* deliverable = entry.find("deliverable");
  const packed_node_t::array_t* elements = deliverable != nullptr ? deliverable->array() : nullptr;
  if (elements == nullptr || elements->empty()) return list;
  const auto last = static_cast<std::int64_t>(elements->size()) - 1;
  Xorshift::xorshift_t<64> drawn = take_third_copy(ai);
  weighted_ids_t ids;
  std::int64_t loaded = -1;
  pick_delivered(list, wanted, [&](std::int64_t k) {
    // Pick k uses element k, and the last element serves the rest: with 3 elements, picks 0 to 4
    // use 0, 1, 2, 2, 2. A pick without a record still uses up its turn, since k counts picks and
    // not listed units.
    const std::int64_t element = std::min(k, last);
    if (element != loaded) {
      ids = param_weighted_ids(entry, static_cast<unsigned>(element), true);
      loaded = element;
    }
    return weighted_race(drawn, ids);
  });
  return list;
}

bool e_summon_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (world == nullptr || user == nullptr || !user->unit || !may_call(subject, target)) return false;
  unit::unit_t& caller = *user->unit;
  const std::int32_t source = record->params[0];
  ai_t* ai = nullptr;
  if (source == -1 || source == -2) {
    ai = npc_ai_or_log("e_summon_t");
    if (ai == nullptr) return false;
  } else if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&caller)) {
    ai = npc->get_ai();
  }
  const std::vector<const info::unitinf_t*> delivered =
      delivery_list(caller, capped_by_cells(record->params[2]));
  // Raised after delivery_list, which for source -1 reads it as the index of the set: a call that
  // finds 2 uses set 2, the next one set 3. It rises even if the list is empty.
  if (ai != nullptr) ++ai->summons_made;
  if (delivered.empty()) return false;

  std::vector<grid_rect_t> anchors;
  if (const std::shared_ptr<unit::player_unit_t> player = world->get_player())
    anchors.push_back(player->area);
  visit_each_companion(*world, [&anchors](const std::shared_ptr<unit::npc_unit_t>& companion) {
    if (companion->get_raw_hp() >= 1.0) anchors.push_back(companion->area);
  });
  const std::vector<facing_cell_t> base =
      delivery_cells(*world, *delivered.front(), anchors, record->params[4], caller.area);
  // With no base cells the loop below would add nothing in a round and never end.
  if (base.empty()) return false;
  std::vector<facing_cell_t> cells = base;
  shuffle_from(rule_stream_t::cell_shuffle, cells);
  // Cells are reused when there are more units than places: with 3 base cells and 7 units the list
  // grows to 6 and then 9. Each round is a fresh shuffle of the whole set, so a cell comes up
  // again only after the others have had their turn.
  while (cells.size() < delivered.size()) {
    std::vector<facing_cell_t> again = base;
    shuffle_from(rule_stream_t::cell_shuffle, again);
    cells.insert(cells.end(), again.begin(), again.end());
  }

  const std::int32_t level =
      delivered_level(record->params[1], record->factors[0], battle_floor_level(*world));
  system_t::command_handle_t hold;
  called_units_t called;
  for (std::size_t i = 0; i < delivered.size(); ++i)
    if (auto unit = spawn_called_near(*world, *delivered[i], cells[i].cell, cells[i].facing, level, hold))
      called.push_back(std::move(unit));
  finish(called, false, 1, hold);
  return true;
}

std::int32_t e_summon_t::ai_check(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                                  std::int32_t) {
  const std::int32_t limit = record.params[3];
  if (limit == kNoEnemyLimit) return 0;
  system_t* system = user.owner;
  const std::int32_t living = system != nullptr ? count_enemy_units(*system) : 0;
  // Standing exactly at the limit still allows a call: with limit 5, 5 living enemies give 0 and 6
  // give 2.
  return living > limit ? 2 : 0;
}

// Takes the difficulty offset off the user's level, and a configured amount too for types with a
// 0xC00 bit. The result is no lower than 1: level 10 with an offset of 12 gives -2, raised to 1.
std::int32_t y_summon_t::called_level(system_t& system, const unit::unit_t& user) {
  std::int64_t level = user.get_level();
  level -=
      info::difficulty_level_offset(system.difficulty, (user.type & 0x200) != 0, battle_floor_level(system));
  if ((user.type & 0xC00) != 0) level -= get_config_int(kCalledLevelConfig, 0);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(level, 1, INT32_MAX));
}

bool y_summon_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (world == nullptr || user == nullptr || !user->unit || !may_call(subject, target)) return false;
  ai_t* ai = npc_ai_or_log("y_summon_t");
  if (ai == nullptr) return false;
  unit::unit_t& caller = *user->unit;
  data::dungeon_state_t& state = data::dungeon_state_for_write();
  // Written before any unit is created, so the use counts even when none finds a place. wants_help
  // reads both values and answers false while the count is 1 or more.
  ++data::summon_count(state);
  data::companions_recalled(state) = false;

  const std::int32_t wanted = capped_by_cells(record->params[0]);
  std::vector<std::int32_t> races = summon_record_races(record->params[1]);
  if (races.empty()) {
    std::vector<const info::unitinf_t*> records;
    system_t::race_distributer_t& pool = world->get_race_distributer();
    pick_delivered(records, wanted, [&](std::int64_t) { return pool.pick(); });
    for (const info::unitinf_t* picked : records) races.push_back(picked->id);
  }
  const std::int32_t level = called_level(*world, caller);
  const std::vector<const info::conditioninf_t*> conditions = called_conditions(*record);
  Xorshift::xorshift_t<64> drawn = take_third_copy(*ai);
  // The order works like a deck: its entries are dealt once before a reshuffle. With 2 races and 5
  // wanted units the rounds hold 2, 2 and 1.
  std::vector<std::int32_t> order = races;
  shuffle_by_ai(drawn, order);

  system_t::command_handle_t hold;
  called_units_t called;
  std::vector<ring_cell_t> ring;
  std::size_t next_race = 0;
  std::size_t next_cell = 0;
  for (std::int32_t i = 0; i < wanted && !races.empty(); ++i) {
    if (next_race == order.size()) {
      order = races;
      shuffle_by_ai(drawn, order);
      next_race = 0;
    }
    // The first cells dealt lie in front of the caller. After a full lap, 8 cells for a one-cell
    // caller, the ring starts again at the front and the free-cell search has to find room nearby.
    if (next_cell == ring.size()) {
      ring = front_first_ring(caller.area, caller.dir);
      next_cell = 0;
    }
    const info::unitinf_t* race = info::find_unitinf(order[next_race++]);
    const ring_cell_t& cell = ring[next_cell++];
    if (race == nullptr) continue;
    // Turns the relative direction into an absolute one: with caller.dir 6, the cell ahead gives 6
    // and the one behind gives (4 + 6) % 8 = 2.
    const std::int32_t facing =
        caller.dir >= 0 && caller.dir < 8 ? (cell.relative + caller.dir) % 8 : caller.dir;
    std::shared_ptr<unit::unit_t> unit = spawn_called_near(*world, *race, cell.cell, facing, level, hold);
    if (!unit) continue;
    for (const info::conditioninf_t* condition : conditions)
      add_condition(*unit, *condition, 0, record->params[2], 0, &caller);
    target_record_for(*act, *unit).hit_level = 2;
    called.push_back(std::move(unit));
  }
  finish(called, true, 2, hold);
  return true;
}

// The order of the tests matters: an earlier summon rules help out, then recalled companions grant
// it whatever the user's HP, and after that the HP share picks the chance. With 50 of 100 points
// the chance is factors[0], with 20 it is factors[1], and with 70 no help is asked for.
bool y_summon_t::wants_help(unit::unit_t& user, const info::skillinf_t& record) {
  data::dungeon_state_t& state = data::dungeon_state();
  if (game_mode_state().floor_flag || data::summon_count(state) >= 1) return false;
  if (data::companions_recalled(state)) return true;
  const double share = hp_share_of(user);
  if (share >= kHelpHighShare) return false;
  const double chance = share >= kHelpLowShare ? record.factors[0] : record.factors[1];
  if (chance <= 0.0) return false;
  if (chance >= 1.0) return true;
  return roll_fourth(user, chance);
}

std::int32_t y_summon_t::ai_check(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                                  std::int32_t) {
  return wants_help(user, record) ? 0 : 2;
}

bool z_summon_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (world == nullptr || user == nullptr || !user->unit || !may_call(subject, target)) return false;
  ai_t* ai = npc_ai_or_log("z_summon_t");
  if (ai == nullptr) return false;
  // Fills up to a total instead of calling a fixed number: with params[1] at 10 and 7 enemies
  // living, 3 are wanted; with 10 or more living the count is 0 and the call fails.
  const std::int32_t wanted = capped_by_cells(record->params[1] - count_enemy_units(*world));
  if (wanted < 1) return false;
  const info::unitinf_t* race = info::find_unitinf(record->params[0]);
  if (race == nullptr) return false;
  const std::int32_t level = target.unit->get_level();

  std::vector<grid_point_t> party;
  std::vector<grid_point_t> guard;
  for (const auto& [serial, unit] : world->units) {
    if (!unit || !living_and_plain(*unit)) continue;
    // A margin of 3 round a one-cell unit gives 7 x 7 = 49 cells, its own included. A unit whose
    // type has bits of both kinds feeds both lists.
    const std::vector<grid_point_t> around = cells_around(unit->area, 3);
    if ((unit->type & 0xFF) != 0) party.insert(party.end(), around.begin(), around.end());
    if ((unit->type & 0x200) != 0) guard.insert(guard.end(), around.begin(), around.end());
  }
  const auto point_less = [](const grid_point_t& a, const grid_point_t& b) {
    return a.x != b.x ? a.x < b.x : a.z < b.z;
  };
  const auto point_equal = [](const grid_point_t& a, const grid_point_t& b) {
    return a.x == b.x && a.z == b.z;
  };
  // Neighbouring units share cells, and a duplicate would be tried more than once. The sorted
  // order is also what the binary search below needs.
  for (std::vector<grid_point_t>* cells : {&party, &guard}) {
    std::sort(cells->begin(), cells->end(), point_less);
    cells->erase(std::unique(cells->begin(), cells->end(), point_equal), cells->end());
  }
  std::erase_if(guard, [&](const grid_point_t& cell) {
    return std::binary_search(party.begin(), party.end(), cell, point_less);
  });

  Xorshift::xorshift_t<64> drawn = take_third_copy(*ai);
  shuffle_by_ai(drawn, party);
  shuffle_by_ai(drawn, guard);
  std::vector<grid_point_t> cells = guard;
  // Cells are taken from the back, so those near the party are used up before those near the
  // guard.
  cells.insert(cells.end(), party.begin(), party.end());
  std::vector<std::int32_t> facings;
  while (static_cast<std::int32_t>(facings.size()) < wanted)
    for (std::int32_t facing = 0; facing < 8; ++facing) facings.push_back(facing);
  shuffle_by_ai(drawn, facings);

  const unit::unit_t& caller = *user->unit;
  const std::int32_t size = unit::info_int(race, 16);
  system_t::command_handle_t hold;
  called_units_t called;
  for (std::int32_t i = 0; i < wanted && !cells.empty(); ++i) {
    grid_point_t cell = cells.back();
    cells.pop_back();
    // Cells are tested when they are taken, after earlier newcomers were added. The loop can also
    // stop because the list ran out with the last cell still unusable, so the test is repeated
    // below.
    while (!world->can_enter(cell, race->id, size, 1, false) && !cells.empty()) {
      cell = cells.back();
      cells.pop_back();
    }
    if (!world->can_enter(cell, race->id, size, 1, false)) break;
    std::int32_t facing = caller.dir;
    if (!facings.empty()) {
      facing = facings.back();
      facings.pop_back();
    }
    std::shared_ptr<unit::unit_t> unit =
        world->add_npc_unit(*race, cell, facing, 1, level, false, false, true, &hold, 0, 0).unit;
    // The cell and the turn are already spent, so fewer units than wanted may come.
    if (!unit) continue;
    target_record_for(*act, *unit).hit_level = 2;
    called.push_back(std::move(unit));
  }
  finish(called, true, 5, hold);
  return true;
}

// With no enemy living the answer is yes, above the limit it is no, and between them the chance
// runs in a straight line from near factors[1] down to factors[0]. With limit 4, 1 living and
// factors 0.2 and 0.8, the share is 0.75 and the chance 0.2 + 0.6 * 0.75 = 0.65; with 4 living it
// is 0.2.
bool z_summon_t::wants_help(unit::unit_t& user, const info::skillinf_t& record) {
  system_t* system = user.owner;
  const std::int32_t living = system != nullptr ? count_enemy_units(*system) : 0;
  if (living < 1) return true;
  const std::int32_t limit = record.params[2];
  if (living > limit) return false;
  const double share = limit == 0 ? 1.0 : 1.0 - static_cast<double>(living) / static_cast<double>(limit);
  const double at_limit = record.factors[0];
  const double chance = at_limit + (static_cast<double>(record.factors[1]) - at_limit) * share;
  if (chance >= 1.0) return true;
  if (chance > 0.0) return roll_fourth(user, chance);
  return false;
}

std::int32_t z_summon_t::ai_check(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                                  std::int32_t) {
  return wants_help(user, record) ? 0 : 2;
}

}  // namespace velkor::battle::logic
