// The delivery summon placing ten units on the rings around the player and two companions of a
// 24 x 24 floor, with the time and allocations of one use; the units leave again between uses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/summons/new_units.h"
#include "battle/logic/summons/unit_calling.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "bench/support/battle_bench.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using bench_support::Race;
using bench_support::Zeroed;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kCalledRace = 0x21000080;

// Each iteration applies the summon once to the same floor. The units it adds are taken out again
// with the clock stopped, since otherwise they would fill the cells around the player and later
// uses would have to search further.
void BM_DeliverySummonPlacesTenUnits(benchmark::State& state) {
  test_support::TempFolder folder;
  // Both races are written before the battle opens the folder. The called race also serves for the
  // user and the crowd, so two records are enough.
  folder.write("data/btUnit.dat", test_support::FldFile(std::vector<velkor::info::unitinf_t>{
                                      Race(kPlayerRace), Race(kCalledRace)}));
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  const std::vector<std::string> rows(24, std::string(24, '1'));
  // The floor is 24 rows of 24 room cells with no walls, so units are the obstacles placed here.
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers,
      [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  auto player =
      rules_test::AddNpc<unit::player_unit_t, unit::object_args_t>(system, kPlayerRace, {12, 12}, 0x0001);
  player->store_hp(30.0);
  auto user =
      rules_test::AddNpc<unit::enemy_unit_t, unit::enemy_args_t>(system, kCalledRace, {20, 20}, 0x0100);
  std::vector<std::shared_ptr<unit::unit_t>> crowd;
  // Twelve more units stand in a line from {2, 4} to {13, 4}, away from the player at {12, 12}.
  for (std::int32_t n = 0; n < 12; ++n)
    crowd.push_back(
        rules_test::AddNpc<unit::enemy_unit_t, unit::enemy_args_t>(system, kCalledRace, {2 + n, 4}, 0x0100));

  // Two records are used: this one describes the effect and goes to the action, while the skill
  // below goes to the use context. Both start zeroed, so fields not set here are 0.
  auto record = Zeroed<velkor::info::skillinf_t>();
  record.id = 0x10800501;
  record.effect_kind = 41;
  // The race to call must be one of those written to the unit table above.
  record.params[0] = kCalledRace;
  record.params[1] = 5;
  record.params[2] = 10;
  record.params[3] = 0x7fffffff;
  record.params[4] = 2;
  record.factors[0] = 1.0f;
  auto skill = Zeroed<velkor::info::skillinf_t>();
  skill.id = 0x10000501;
  // Taken after the player, user and crowd exist, so it marks how much of the shared list belongs
  // to the fixed scene.
  const std::size_t aware = unit::npc_unit_t::aware_npcs().size();

  long allocations = 0;
  long placed = 0;
  for (auto _ : state) {
    // Declared outside the counted block because its list of called races is read after that block
    // ends.
    act::action_t act;
    {
      // The counter comes first in the block, so allocations made in building the context, the
      // target entry and the action count as part of a use.
      test_support::AllocationCount count;
      logic::use_context_t context(&skill, 0, {}, 0);
      logic::touched_items_t touched;
      logic::target_entry_t entry(user);
      logic::e_summon_t action(&act, &entry, &touched, &context, &record, nullptr);
      act::subject_t subject;
      subject.hit_level = 2;
      benchmark::DoNotOptimize(action.apply(subject, entry));
      allocations += count.count();
    }
    state.PauseTiming();
    placed += static_cast<long>(act.called_races.size());
    // The list of new units holds its own references, so each serial can still be read while the
    // unit is erased from the battle. The list is cleared afterwards, or the next use would find
    // these units in it again.
    for (const std::shared_ptr<unit::unit_t>& called : logic::new_units()) system.units.erase(called->serial);
    logic::new_units().clear();
    // Cuts the list back to its length before the loop, which relies on the summon adding its
    // units at the end.
    unit::npc_unit_t::aware_npcs().resize(aware);
    state.ResumeTiming();
  }
  // At least 1, so both averages stay defined without iterations.
  const double uses = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["allocations_per_use"] = static_cast<double>(allocations) / uses;
  state.counters["units_per_use"] = static_cast<double>(placed) / uses;
  // The units are released while the battle is still alive, ahead of its own teardown.
  system.units.clear();
}
BENCHMARK(BM_DeliverySummonPlacesTenUnits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
