// The battle core's hot paths: building the floor structure of a 100 x 100 maze, has_passive
// over 50 units (with the allocations of a pass counted) and the placement test on that maze.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

// A perfect maze of corridors carved by a depth-first walk over the odd cells, with four 7 x 7
// rooms cut into it.
std::vector<std::string> Maze(int size) {
  // The grid starts as solid wall, and in the walk below '#' also means not yet visited. Rows are
  // indexed by z first, then x.
  std::vector<std::string> rows(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '#'));
  velkor::Xorshift::xorshift_t<64> rng;
  std::vector<std::pair<int, int>> stack{{1, 1}};
  rows[1][1] = '.';
  // Steps of two keep the walk on odd cells and leave a wall between neighbouring corridors until
  // it is opened on purpose.
  static constexpr int kSteps[4][2] = {{0, -2}, {2, 0}, {0, 2}, {-2, 0}};
  while (!stack.empty()) {
    const auto [x, z] = stack.back();
    int options[4];
    int count = 0;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kSteps[d][0];
      const int nz = z + kSteps[d][1];
      // The bounds keep the outer border as wall. With size 100, the largest odd coordinate
      // reached is 97.
      if (nx > 0 && nz > 0 && nx < size - 1 && nz < size - 1 && rows[nz][nx] == '#') options[count++] = d;
    }
    // At a dead end the walk goes back one cell and tries again from there. This check also
    // guarantees a nonzero divisor for the modulo below.
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    const int d = options[rng.next() % static_cast<std::uint32_t>(count)];
    // The wall between the two cells is opened as well as the target: going from (1, 1) by {2, 0}
    // clears (2, 1) and then (3, 1).
    rows[z + kSteps[d][1] / 2][x + kSteps[d][0] / 2] = '.';
    rows[z + kSteps[d][1]][x + kSteps[d][0]] = '.';
    stack.push_back({x + kSteps[d][0], z + kSteps[d][1]});
  }
  // With size 100 the rooms cover 10 to 16 and 80 to 86 on each axis. They overwrite corridors and
  // walls alike, and each gets its own digit from '1' to '4'. Sizes below 37 would make them
  // overlap.
  const int corners[4][2] = {{10, 10}, {size - 20, 10}, {10, size - 20}, {size - 20, size - 20}};
  for (int room = 0; room < 4; ++room)
    for (int z = 0; z < 7; ++z)
      for (int x = 0; x < 7; ++x) rows[corners[room][1] + z][corners[room][0] + x] = static_cast<char>('1' + room);
  return rows;
}

void BM_FloorStructureOfAMaze(benchmark::State& state) {
  const std::vector<std::string> rows = Maze(100);
  velkor::draw::container_t draws;
  velkor::advancer::container_t advancers;
  std::size_t corridors = 0;
  // The maze text is made once, while the structure is built and destroyed in each iteration. The
  // draw and advancer containers are shared by all iterations.
  for (auto _ : state) {
    velkor::stratum::floor_structure_t floor(velkor::battle::seed_block_t{}, draws, advancers,
                                             [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
    corridors = floor.corridors.size();
    benchmark::DoNotOptimize(floor.exit_links.size());
  }
  state.counters["corridors"] = static_cast<double>(corridors);
}
BENCHMARK(BM_FloorStructureOfAMaze)->Unit(benchmark::kMillisecond);

using BenchUnit = battle_test::TestUnit;

void BM_HasPassiveOverFiftyUnits(benchmark::State& state) {
  static velkor::info::unitinf_t info{};
  // The unit tables store pointers to these records, so they are static and outlive the units.
  static velkor::info::passiveinf_t records[8]{};
  std::vector<std::shared_ptr<BenchUnit>> units;
  std::int32_t counter = 1;
  for (int i = 0; i < 50; ++i) {
    velkor::battle::unit::object_args_t args;
    args.serial = velkor::battle::unit::take_serial(counter);
    args.info = &info;
    auto unit = std::make_shared<BenchUnit>(args);
    for (int k = 0; k < 8; ++k) {
      records[k].kind = 10 + k;
      // Each unit gets two or three of the eight kinds: unit 0 has 10, 13 and 16, unit 1 has 12
      // and 15.
      if ((i + k) % 3 == 0)
        unit->table->append(velkor::data::passive_kind(records[k].kind), {velkor::data::passive_t{0, 0, &records[k]}, 1u});
    }
    units.push_back(std::move(unit));
  }
  for (const auto& unit : units) unit->has_passive(1);  // the appended conditions, made once
  long allocations = 0;
  for (auto _ : state) {
    test_support::AllocationCount count;
    // A pass makes 600 queries, 12 kinds for each of 50 units. Kinds 8, 9, 18 and 19 are in no
    // table, so misses are measured along with hits.
    int found = 0;
    for (const auto& unit : units)
      for (int kind = 8; kind < 20; ++kind) found += unit->has_passive(kind);
    benchmark::DoNotOptimize(found);
    allocations += count.count();
  }
  // This is the total over all passes, not an average, so a single stray allocation shows up.
  state.counters["allocations"] = static_cast<double>(allocations);
  // The cache belongs to the class and not to these units, so it is cleared before another
  // benchmark runs.
  velkor::battle::unit::unit_t::reset_append_cache();
}
BENCHMARK(BM_HasPassiveOverFiftyUnits);

void BM_CanEnterOnAMaze(benchmark::State& state) {
  scene_test::ScopedFakes fakes;
  const std::vector<std::string> rows = Maze(100);
  auto& process = velkor::battle::battle_process();
  process.start([] { return velkor::battle::make_system(true, false); });
  velkor::battle::system_t& system = *velkor::battle::current_system();
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers, [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  static velkor::info::unitinf_t info{};
  for (int i = 0; i < 30; ++i) {
    velkor::battle::unit::object_args_t args;
    args.owner = &system;
    args.serial = velkor::battle::unit::take_serial(*system.next_serial);
    args.info = &info;
    // The units stand on the odd cells x = 1 to 59 of row 1, which the maze walk has carved.
    args.cell = {1 + 2 * i, 1};
    auto unit = std::make_shared<BenchUnit>(args);
    system.units[unit->serial] = unit;
  }
  std::int32_t accepted = 0;
  for (auto _ : state) {
    // Steps of 3 from 0 to 99 give 34 positions per axis, hence the 34 * 34 tests per iteration in
    // the rate below. The last argument alternates with the parity of the cell, so both of its
    // values are timed.
    for (int z = 0; z < 100; z += 3)
      for (int x = 0; x < 100; x += 3) accepted += system.can_enter({x, z}, 0, 1, 1, (x + z) % 2 == 0);
  }
  benchmark::DoNotOptimize(accepted);
  state.counters["tests"] = benchmark::Counter(static_cast<double>(state.iterations()) * 34 * 34,
                                               benchmark::Counter::kIsRate);
  process.release_body();
}
BENCHMARK(BM_CanEnterOnAMaze)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
