// The companion repositioning search with five companions on a crowded 24 x 24 room (every
// other cell around the player taken by an enemy): by the player's facing over the whole floor,
// as a chain, and back to saved places, with the time and allocations of a call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/summons/companion_formation.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kSide = 24;
constexpr std::int32_t kCompanions = 5;

// The record starts zeroed, so only id and the four bytes at offset 16 differ from zero. The copy
// goes through memcpy because the offset is addressed as raw bytes, not as a named field.
velkor::info::unitinf_t Kind(std::int32_t id) {
  velkor::info::unitinf_t info{};
  info.id = id;
  const std::int32_t one = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&info) + 16, &one, sizeof one);
  return info;
}

class CrowdedFloor {
 public:
  // The battle has to be running before the system is fetched, and the floor structure is in place
  // before a unit is put on it.
  CrowdedFloor() {
    SetProgramFolder(folder_.path().wstring());
    ResetGameData();
    battle_process().start([] { return make_system(true, false); });
    system_t& system = *current_system();
    const std::vector<std::string> rows(kSide, std::string(kSide, '1'));
    system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
        system.seeds, *system.draws, *system.advancers,
        [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
    // The order is player at 0, companions at 1 to 5 and the enemy kind last. All seven records
    // are pushed before a unit takes an address into the vector, since a later push could
    // reallocate it and leave the info pointers dangling.
    kinds_.push_back(Kind(0x21000101));
    for (std::int32_t i = 0; i < kCompanions; ++i) kinds_.push_back(Kind(0x21000201 + i));
    kinds_.push_back(Kind(0x21000301));

    unit::object_args_t player_args;
    player_args.owner = &system;
    player_args.serial = unit::take_serial(*system.next_serial);
    player_args.info = &kinds_[0];
    player_args.type = 1;
    player_args.cell = {12, 12};
    player_ = std::make_shared<unit::player_unit_t>(player_args);
    player_->area = {12, 12, 13, 13};
    player_->dir = 3;
    system.units[player_->serial] = player_;
    for (std::int32_t i = 0; i < kCompanions; ++i) {
      unit::valet_args_t args;
      args.owner = &system;
      args.serial = unit::take_serial(*system.next_serial);
      args.info = &kinds_[1 + static_cast<std::size_t>(i)];
      args.type = 0x02;
      // The companions stand on row 2 at x = 2, 6, 10, 14 and 18, clear of the enemy square that
      // begins at row 6.
      args.cell = {2 + 4 * i, 2};
      args.order = static_cast<std::uint32_t>(i);
      auto valet = std::make_shared<unit::valet_unit_t>(args);
      valet->area = {args.cell.x, args.cell.z, args.cell.x + 1, args.cell.z + 1};
      system.units[valet->serial] = valet;
      // The two maps must agree: one leads from the key {order, false} to the valet, the other
      // from its serial back to the same key.
      system.valet_order[{args.order, false}] = valet;
      system.valet_key_by_serial[valet->serial] = {args.order, false};
      units_.push_back(valet);
    }
    for (std::int32_t z = 6; z < 19; ++z) {
      for (std::int32_t x = 6; x < 19; ++x) {
        // Cells with an even coordinate sum are filled: (6, 6) gets an enemy and (7, 6) stays
        // free. The player's cell sums to 24 and would be filled too, so it is left out by name.
        // Of the 85 even cells in the 13 x 13 square, 84 get an enemy.
        if ((x + z) % 2 != 0 || (x == 12 && z == 12)) continue;
        unit::object_args_t args;
        args.owner = &system;
        args.serial = unit::take_serial(*system.next_serial);
        args.info = &kinds_.back();
        args.type = 0x100;
        args.cell = {x, z};
        auto enemy = std::make_shared<battle_test::TestUnit>(args);
        enemy->area = {x, z, x + 1, z + 1};
        system.units[enemy->serial] = enemy;
        units_.push_back(enemy);
      }
    }
  }
  // The references held here go before the battle body is released. The members are destroyed
  // after this body runs, so the records in kinds_ are still there while the battle lets go of its
  // units.
  ~CrowdedFloor() {
    units_.clear();
    player_.reset();
    battle_process().release_body();
    SetProgramFolder(L"");
    ResetGameData();
  }
  unit::unit_t& player() { return *player_; }

 private:
  test_support::TempFolder folder_;
  scene_test::ScopedFakes fakes_;
  // Units keep raw pointers to these elements, so the vector must not grow once the first unit
  // exists.
  std::vector<velkor::info::unitinf_t> kinds_;
  std::shared_ptr<unit::player_unit_t> player_;
  std::vector<std::shared_ptr<unit::unit_t>> units_;
};

// The floor is built once, outside the timing, and the same placements container is handed to each
// call. The placed counter therefore shows what the last call left in it.
void Reposition(benchmark::State& state, std::int32_t mode, std::int32_t rule) {
  CrowdedFloor floor;
  velkor::info::skillinf_t record{};
  record.id = 0x10000d01;
  record.effect_kind = 55;
  record.params[0] = mode;
  record.params[1] = rule;
  logic::companion_placements_t placements;
  long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationCount count;
    logic::reposition_companions(placements, floor.player(), record);
    allocations += count.count();
    benchmark::DoNotOptimize(placements);
  }
  state.counters["placed"] = static_cast<double>(placements.size());
  // The lower bound of 1 keeps the division defined if no iteration ran.
  state.counters["allocations_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void BM_RepositionByFacing(benchmark::State& state) { Reposition(state, logic::kRangeWholeFloor, 0); }
BENCHMARK(BM_RepositionByFacing)->Unit(benchmark::kMicrosecond);

// Only the rule differs from the facing run, so the gap between the two times is the cost of the
// rule.
void BM_RepositionAsChain(benchmark::State& state) { Reposition(state, logic::kRangeWholeFloor, 1); }
BENCHMARK(BM_RepositionAsChain)->Unit(benchmark::kMicrosecond);

void BM_RepositionToSavedPlaces(benchmark::State& state) { Reposition(state, logic::kRestoreSavedPlaces, 0); }
BENCHMARK(BM_RepositionToSavedPlaces)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
