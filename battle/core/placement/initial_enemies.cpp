// The enemies a floor starts with: how many, which become special (the first in mode 1, all on a
// lucky floor in mode 2, now and then a mutant of a companion's race) and which start hidden.
#include <algorithm>
#include <cmath>
#include <memory>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/unit/controllers.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle {

namespace {

constexpr auto kCountFromFloor = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kHiddenCondition = 0x24000019;
constexpr std::int32_t kSpawnPassive = 84;

std::int32_t count_in_range(Xorshift::xorshift_t<64>& rng, std::int32_t lo, std::int32_t hi) {
  return lo < hi ? draw_uniform_int_from(rng, lo, hi) : lo;
}

// The mutant chance: 1 / v^(n + 1), v running from config 123 at floor level config 121 to
// config 124 at config 122, held between the two.
double mutant_chance(std::uint32_t met, std::int32_t floor_level) {
  const double lo = get_config_real(124, 6.0);
  const double hi = get_config_real(123, 12.0);
  const double a = get_config_int(122, 55);
  const double b = get_config_int(121, 1);
  const double t = a == b ? 1.0 : (floor_level - b) / (a - b);
  double v = lo != hi ? hi + (lo - hi) * t : hi;
  v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
  return 1.0 / std::pow(v, static_cast<double>(met) + 1.0);
}

// A plain NPC with passive 84 may start hidden, drawn on its own spawn pick's generator.
void maybe_hide(system_t& system, const placed_unit_t& placed) {
  unit::unit_t& unit = *placed.unit;
  if ((unit.type & 0x60C) != 0 || !placed.handle) return;
  if (!unit.has_passive(kSpawnPassive)) return;
  const info::conditioninf_t* hidden = info::find_conditioninf(kHiddenCondition);
  if (hidden == nullptr) return;
  double p = 0.0;
  unit.each_passive(kSpawnPassive, [&](const info::passiveinf_t& record) {
    p = std::max(p, static_cast<double>(record.addend));
    return false;
  });
  unit.get_controller();
  if (!unit.ai) return;
  if (!unit.ai->spawn_pick)
    unit.ai->spawn_pick = std::make_unique<logic::spawn_pick_t>(logic::get_npc_spawn_passive(unit));
  if (!unit.ai->spawn_pick->generator.test_probability(p)) return;
  unit.add_condition(*hidden, 2147483647.0);
  unit.set_info(unit.info, (unit.type & 0x400) != 0 ? 1 : 0, unit.inactive, 0);
  unit.reset_caches();
  if (system.view) {
    const auto init = system.make_unit_actor_init(unit);
    system.view->modify_actor(*placed.handle, unit.serial, init->race, init->scale, init->opacity, 0, init->kind);
    system.view->footer_text(*placed.handle, unit.serial);
  }
}

}  // namespace

bool system_t::add_initial_enemies(std::int32_t mode, std::int32_t count) {
  const std::int32_t floor_level = floor_state ? static_cast<std::int32_t>(floor_state->floor_level) : 0;
  if (count == kCountFromFloor) {
    const info::floorinf_t* record = floor_state ? floor_state->floor : nullptr;
    if (record != nullptr) {
      count = count_in_range(rng_trap, record->enemy_count[0], record->enemy_count[1]);
    } else {
      const std::uint32_t rooms = stratum && stratum->structure ? stratum->structure->room_count : 0;
      count = std::max<std::int32_t>(static_cast<std::int32_t>(std::min<std::uint32_t>(rooms, 0x7FFFFFFF)) - 1, 1);
    }
  }
  if (count < 1) return false;

  candidate_list_t candidates;
  if (mode == 2) candidates = collect_place_cells(data::get_signed(22) != 0 ? 3 : 1, false, false, false);
  // A script may ask for any number: more enemies than the cells they may stand on cannot be
  // placed, and each try beyond them costs a pick and a search.
  if (!candidates) candidates = collect_place_cells(6, false, false, true);
  const std::size_t cells = candidates->size();
  if (static_cast<std::size_t>(count) > cells) {
    LogPrintf("battle\\btSystem(-1): error: add_initial_enemies: count %d cut to the floor's %zu free cells.", count,
              cells);
    count = static_cast<std::int32_t>(cells);
  }
  if (count < 1) return false;

  bool mutant = mode != 1 && general.mutant_reserved != 0;
  std::int32_t specials = 0;
  if (mode == 1) specials = 1;
  if (mode == 2 && data::chance_test(get_config_real(85, 0.1))) specials = 0x7FFFFFFF;

  std::int32_t target = count;
  const special_filter_t special = [&](const info::unitinf_t& record) {
    if (specials > 0) {
      --specials;
      return true;
    }
    if (!mutant || data::active_valets().count(record.id) == 0) return false;
    mutant = false;
    data::dungeon_state_t& state = data::dungeon_state_for_write();
    const auto met = static_cast<std::uint32_t>(data::mutant_counter(state));
    if (!data::chance_test(mutant_chance(met, floor_level)) || info::find_captureinf(record.id) == nullptr) return false;
    ++target;
    data::mutant_counter(data::dungeon_state_for_write()) = static_cast<std::int32_t>(met + 1u);
    return true;
  };

  std::int32_t created = 0;
  const std::int64_t attempts = 5 + static_cast<std::int64_t>(1.5 * count);
  for (std::int64_t attempt = 0; attempt < attempts && created < target; ++attempt) {
    const placed_unit_t placed =
        add_random_enemy(kInvalidPoint, candidates, special, std::sqrt(static_cast<double>(created) / count));
    if (!placed.unit) continue;
    ++created;
    maybe_hide(*this, placed);
  }
  return created > 0;
}

}  // namespace velkor::battle
