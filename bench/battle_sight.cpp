// The player's step from a corridor into a 40 x 12 room holding 100 units and 200 floor objects:
// the time and allocations of the sight update that gives up the sight hole and reveals the room.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/sight/object_view.h"
#include "battle/sight/player_sight.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "bench/support/battle_bench.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace velkor::battle;
using bench_support::Race;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kEnemyRace = 0x21000200;
constexpr std::int32_t kObjectId = 0x21000900;
// Cell indices are computed as x + z * kWidth, so this must match the length of the strings that
// RoomAndCorridor() builds.
constexpr std::int32_t kWidth = 48;

// The room on x 0..39, the corridor from its exit at (40, 6) to the east edge.
std::vector<std::string> RoomAndCorridor() {
  // Each row holds 40 room cells and 48 - 40 = 8 wall cells. Row 6 is then replaced, which opens x
  // 40..47 as the corridor.
  std::vector<std::string> rows(12, std::string(40, '1') + std::string(kWidth - 40, '#'));
  rows[6] = std::string(40, '1') + std::string(kWidth - 40, '.');
  return rows;
}

// The scene is built once. Each iteration then puts the player back in the corridor off the clock
// and times the single step to the doorway. Without that reset, later iterations would measure an
// update for a player who already sees the room.
void BM_UpdateSightEnteringACrowdedRoom(benchmark::State& state) {
  test_support::TempFolder folder;
  // The table has to be on disk before BattleOnTables is built on this folder, because the units
  // and objects below take their records by these three ids.
  folder.write("data/btUnit.dat", test_support::FldFile(std::vector<velkor::info::unitinf_t>{
                                      Race(kPlayerRace), Race(kEnemyRace), Race(kObjectId)}));
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  const std::vector<std::string> rows = RoomAndCorridor();
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers,
      [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  sight::install_object_view();
  auto player =
      rules_test::AddNpc<unit::player_unit_t, unit::object_args_t>(system, kPlayerRace, {42, 6}, 0x0001);
  player->store_hp(30.0);
  // Enemies fill rows 0, 4 and 8 from the west, the last one (n = 99) at {19, 8}. The objects
  // below take the odd rows 1 to 9, so no object shares a cell with an enemy.
  for (std::int32_t n = 0; n < 100; ++n)
    rules_test::AddNpc<unit::enemy_unit_t, unit::enemy_args_t>(system, kEnemyRace, {n % 40, n / 40 * 4}, 0x0300);
  for (std::int32_t n = 0; n < 200; ++n) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = velkor::info::find_unitinf(kObjectId);
    // For n = 199 this gives {39, 9}, so five full rows of 40 hold the 200 objects.
    args.cell = {n % 40, 1 + n / 40 * 2};
    auto object = std::make_shared<unit::lower_t>(args);
    // The point is set before the move below, which leaves the local pointer empty.
    object->point = args.cell;
    system.lowers.add(std::move(object));
  }
  // With a width of 48 this is 41 + 288 = 329, and the doorway is 39 + 288 = 327.
  const std::int32_t corridor = 41 + 6 * kWidth;
  const std::int32_t doorway = 39 + 6 * kWidth;

  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    player->area = {41, 6, 42, 7};
    act::orders_t corridor_orders;
    // This call sets up the starting sight. Its orders go to a separate list, so they add nothing
    // to the one that is measured.
    sight::update_sight(corridor_orders, *player, corridor, corridor + 1, false, false);
    player->area = {39, 6, 40, 7};
    // A new, empty list each time means that any growth of its storage during the call is part of
    // the count.
    act::orders_t orders;
    state.ResumeTiming();
    {
      const test_support::AllocationCount count;
      sight::update_sight(orders, *player, doorway, corridor, false, false);
      allocations += count.count();
    }
    benchmark::DoNotOptimize(orders.data());
  }
  // The floor of 1 keeps the division defined when no iteration has run.
  state.counters["allocations_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  // The applier is reached through a reference to state outside this function, so it is reset by
  // hand. Units and floor objects are emptied while the battle they belong to still exists.
  logic::visibility_applier() = nullptr;
  system.units.clear();
  system.lowers.entries.clear();
}
BENCHMARK(BM_UpdateSightEnteringACrowdedRoom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
