// The room reveal of the object views alone: 100 units (enemies and companions) and 200 floor
// objects on a 40 x 12 floor of two rooms joined by a corridor, with the time and allocations of
// a call, revealed in a room and in a corridor then a room (every hide holder made and dropped).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/sight/object_view.h"
#include "battle/unit/enemy.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;

// Each row is 40 characters: 18 of room '1', four between the rooms, 18 of room '2'. Row 6 alone
// has '.' in columns 18 to 21, which makes the corridor one cell wide.
std::vector<std::string> TwoRooms() {
  std::vector<std::string> rows;
  for (int z = 0; z < 12; ++z)
    rows.push_back(std::string(18, '1') + std::string(4, z == 6 ? '.' : '#') + std::string(18, '2'));
  return rows;
}

// Builds the scene once and times just the reveals with the pending changes they fill. The fakes
// are declared first, so they are destroyed last, after the battle has been released.
void RevealRoom(benchmark::State& state, bool through_corridor) {
  scene_test::ScopedFakes fakes;
  ResetGameData();
  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  const std::vector<std::string> rows = TwoRooms();
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers,
      [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  velkor::info::unitinf_t info{};
  // Counts cells row by row, so n = 42 gives column 2 of row 1. Each call takes a new serial, the
  // key under which units are stored.
  const auto args_at = [&](std::int32_t n, std::int32_t type) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = {n % 40, (n / 40) % 12};
    args.type = type;
    return args;
  };
  auto viewer = std::make_shared<battle_test::TestUnit>(args_at(0, 0x0001));
  viewer->area = {4, 4, 5, 5};
  system.units[viewer->serial] = viewer;
  // n * 3 stays at or below 300, inside the 480 cells of the floor, so no two of these units share
  // a cell. The first 80 are enemies, the last 20 companions.
  for (std::int32_t n = 1; n <= 100; ++n) {
    std::shared_ptr<unit::unit_t> unit;
    if (n <= 80) {
      unit::enemy_args_t args;
      // Assigns the base part alone; the fields that enemy_args_t adds keep their defaults.
      static_cast<unit::object_args_t&>(args) = args_at(n * 3, 0x0100);
      unit = std::make_shared<unit::enemy_unit_t>(args);
    } else {
      unit = std::make_shared<battle_test::TestUnit>(args_at(n * 3, 0x0002));
    }
    const grid_point_t cell{(n * 3) % 40, (n * 3 / 40) % 12};
    unit->area = {cell.x, cell.z, cell.x + 1, cell.z + 1};
    system.units[unit->serial] = unit;
  }
  for (std::int32_t n = 0; n < 200; ++n) {
    unit::trap_args_t args;
    static_cast<unit::object_args_t&>(args) = args_at(n * 2 + 1, 0);
    auto trap = std::make_shared<unit::ltrap_t>(args);
    trap->point = args.cell;
    system.lowers.add(std::move(trap));
  }
  // Both outlive the loop, so each iteration after the first starts from what the earlier reveals
  // left in them.
  logic::marker_memory_t memory;
  std::unique_ptr<std::set<std::int32_t>> seen;
  long allocations = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    logic::pending_view_changes_t pending(memory);
    // Started after pending is built and read before it is destroyed, so neither step enters the
    // allocation sum.
    const test_support::AllocationCount count;
    if (through_corridor) sight::reveal_room(pending, system, *viewer, 2, seen, -1);
    sight::reveal_room(pending, system, *viewer, 2, seen, 0);
    allocations += count.count();
    listed += pending.markers.size();
  }
  benchmark::DoNotOptimize(listed);
  // The divisor is the number of iterations, so with the corridor the figure covers both reveals
  // of the pair.
  state.counters["allocations_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  // The units point to the local info, so the battle lets go of them while it still exists.
  system.units.clear();
  system.lowers.entries.clear();
  battle_process().release_body();
  ResetGameData();
}

void BM_RevealRoom(benchmark::State& state) { RevealRoom(state, false); }
BENCHMARK(BM_RevealRoom)->Unit(benchmark::kMicrosecond);

void BM_RevealCorridorThenRoom(benchmark::State& state) { RevealRoom(state, true); }
BENCHMARK(BM_RevealCorridorThenRoom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
