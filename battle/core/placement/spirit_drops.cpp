// Whether a defeated enemy leaves a kotodama, youkon or youriki: each asks its switch, the floor
// record's rates (the boss rates for bosses) and its own generator in the dungeon state.
#include <algorithm>
#include <cstring>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/core/stage_rank.h"
#include "battle/core/system.h"
#include "data/party/youriki.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_variables.h"
#include "lua/lua.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

namespace {

// In percent, like the floor's rates: 100 times 0.01 is 1, which spirit_chance grants without a
// draw.
constexpr float kBossRates[2] = {100.0f, 100.0f};

float floor_rate(const info::floorinf_t& floor, bool second) {
  float rate;
  // Copied bytewise from offset 76 or 80, which avoids reading the record through a pointer of the
  // wrong type.
  std::memcpy(&rate, reinterpret_cast<const std::uint8_t*>(&floor) + (second ? 80 : 76), sizeof rate);
  return rate;
}

// A chance on one of the dungeon state's spirit generators; the state is marked changed.
bool spirit_chance(std::size_t seeds, double p) {
  data::dungeon_state_t& state = data::dungeon_state_for_write();
  // Certain and impossible chances return before the generator is loaded, so they do not advance
  // the stored seeds.
  if (p >= 1.0) return true;
  if (p <= 0.0) return false;
  Xorshift::xorshift_t<64> generator = data::seed_pair_generator(state, seeds);
  const bool hit = p > generator.canonical_real();
  // The generator is a local copy; without storing it the next call would repeat the same draw.
  data::store_seed_pair_generator(state, seeds, generator);
  return hit;
}

}  // namespace

// The base is the race with its last digit cleared, so 1237 asks for 1230. A script answer of 0 or
// 1 becomes grade 1 or 2, and any other answer means no drop. The result is the kotodama's id, or
// 0.
std::int32_t system_t::kotodama_drop(std::int32_t race, bool boss) {
  const std::int32_t base = race / 10 * 10;
  std::int32_t grade = 0;
  {
    const lua::call_result_t result = call_opened_kotodama(static_cast<lua_State*>(live_lua_state()), base);
    if (!result.success || result.count < 1 || lua_type(result.state, result.index(1)) != LUA_TNUMBER) return 0;
    const lua_Number number = lua_tonumber(result.state, result.index(1));
    if (number != 0.0 && number != 1.0) return 0;
    grade = static_cast<std::int32_t>(number) + 1;
  }
  const std::int32_t id = kotodama_id(base, grade);
  if (id == 0 || get_bt_text(1, id).empty()) return 0;
  // A boss needs only its switch: there is no draw, and the dungeon state is not touched.
  if (boss) return boss_kotodama ? id : 0;
  if (!zako_kotodama) return 0;
  data::dungeon_state_t& state = data::dungeon_state_for_write();
  // Kept so that the draw can be undone when the record's flag forbids the drop: such a kill
  // leaves the seeds as they were.
  const Xorshift::xorshift_t<64> before = data::seed_pair_generator(state, data::kKotodamaSeeds);
  Xorshift::xorshift_t<64> generator = before;
  const bool hit = generator.test_probability(get_config_real(43, 0.0));
  data::store_seed_pair_generator(state, data::kKotodamaSeeds, generator);
  if (!hit) return 0;
  const info::unitinf_t* record = info::find_unitinf(base);
  if (record == nullptr) record = info::find_unitinf(race);
  if ((unit::info_byte(record, 74) & 0x40) != 0) {
    data::store_seed_pair_generator(state, data::kKotodamaSeeds, before);
    return 0;
  }
  return id;
}

// Gives 2 for a boss and 1 for others, the kinds youkon_amount expects. The count limit and the
// switch are tested first, so a refused drop makes no draw. A negative limit is raised to 0, which
// refuses every count from 0 up.
std::int32_t system_t::youkon_drop(bool boss, bool second) {
  if (data::get_signed(4) >= std::max(get_config_int(185, 999), 0)) return 0;
  if (!(boss ? boss_youkon : zako_youkon)) return 0;
  const info::floorinf_t* record = get_reward_floor_record();
  if (record == nullptr) return 0;
  const double p = (boss ? kBossRates[second ? 1 : 0] : floor_rate(*record, second)) * 0.01;
  return spirit_chance(data::kYoukonSeeds, p) ? (boss ? 2 : 1) : 0;
}

std::int32_t system_t::youkon_amount(std::int32_t kind) {
  if (kind == 0) return 0;
  const info::floorinf_t* record = get_reward_floor_record();
  if (record == nullptr) return 1;
  // Signed bytes, so the amount may be negative; add_reward_item turns anything not above 0 into
  // no youkon.
  return reinterpret_cast<const std::int8_t*>(record)[kind == 2 ? 85 : 84];
}

std::int32_t system_t::youriki_drop(std::int32_t race, const unit::unit_t& unit, bool second) {
  if (race == 0) return 0;
  const info::unitinf_t* record = info::find_unitinf(race);
  if (record == nullptr || (unit::info_byte(record, 73) & 0x04) != 0) return 0;
  if (data::get_valet_youriki(race) >= data::get_valet_youriki_limit()) return 0;
  // claim_unique_kill has a side effect and must stay last: it is reached only when the type bits
  // have not already made the unit special. It runs before the switch is read, so a group can be
  // claimed even when the switch then denies the drop.
  const bool special = (unit.type & 0x400) != 0 || (unit.type & 0x0C) != 0 || claim_unique_kill(lyriki, unit);
  if (!(special ? boss_youriki : zako_youriki)) return 0;
  const info::floorinf_t* floor = get_aux_floor_record();
  if (floor == nullptr) return 0;
  const double p = (special ? kBossRates[second ? 1 : 0] : floor_rate(*floor, second)) * 0.01;
  return spirit_chance(data::kYourikiSeeds, p) ? (special ? 2 : 1) : 0;
}

// Only a boss can claim, and one without the record's flag does so each time. A flagged boss
// claims once per group, and only when no other member lives. Ids are grouped without their last
// digit: 4121 and 4128 both belong to 4120.
bool system_t::claim_unique_kill(std::set<std::int32_t>& groups, const unit::unit_t& unit) {
  if ((unit.type & 0x200) == 0) return false;
  if ((unit::info_byte(unit.base_info, 71) & 0x20) == 0) return true;
  const std::int32_t group = unit::info_int(unit.base_info, 0) / 10 * 10;
  if (groups.contains(group)) return false;
  for (const auto& [serial, other] : units) {
    // The unit itself is skipped, so its own remaining hit points cannot block its claim. Units
    // with any of the low eight type bits set are not counted either.
    if (!other || other.get() == &unit || (other->type & 0xFF) != 0) continue;
    if (unit::info_int(other->base_info, 0) / 10 * 10 == group && other->get_raw_hp() >= 1.0) return false;
  }
  // Recorded only on success: a kill made while another member lives leaves the group open for a
  // later one.
  groups.insert(group);
  return true;
}

}  // namespace velkor::battle
