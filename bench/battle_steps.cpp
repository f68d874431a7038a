// The step test of every unit in every direction on a 64 x 64 floor with 100 units: the player
// (mode 1), the enemies (mode 0 through the blocking-unit search) and the diagonal corner rule
// against a wall pattern.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kSide = 64;
constexpr int kUnits = 100;

// Room cells with a wall on every fifth cell of every third row.
std::vector<std::string> Rows() {
  std::vector<std::string> rows(kSide, std::string(kSide, '1'));
  for (std::int32_t z = 1; z < kSide; z += 3)
    for (std::int32_t x = 2; x < kSide; x += 5)
      rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] = '#';
  return rows;
}

class Battle {
 public:
  Battle() {
    SetProgramFolder(folder_.path().wstring());
    ResetGameData();
    battle_process().start([] { return make_system(true, false); });
    system_t& system = *current_system();
    const std::vector<std::string> rows = Rows();
    system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
        system.seeds, *system.draws, *system.advancers,
        [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
    info_.id = 0x21000101;
    const std::int32_t one = 1;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&info_) + 16, &one, sizeof one);
    for (int i = 0; i < kUnits; ++i) {
      unit::object_args_t args;
      args.owner = &system;
      args.serial = unit::take_serial(*system.next_serial);
      args.info = &info_;
      args.cell = grid_point_t{(i * 7 + 1) % kSide, (i * 13) % kSide};
      args.type = i == 0 ? 0x0001 : 0x0100;
      auto made = std::make_shared<battle_test::TestUnit>(args);
      made->area = {args.cell.x, args.cell.z, args.cell.x + 1, args.cell.z + 1};
      system.units[made->serial] = made;
      units_.push_back(std::move(made));
    }
  }
  ~Battle() {
    units_.clear();
    battle_process().release_body();
    SetProgramFolder(L"");
    ResetGameData();
  }
  const std::vector<std::shared_ptr<battle_test::TestUnit>>& units() const { return units_; }

 private:
  test_support::TempFolder folder_;
  scene_test::ScopedFakes fakes_;
  velkor::info::unitinf_t info_{};
  std::vector<std::shared_ptr<battle_test::TestUnit>> units_;
};

// One pass: every unit asks all eight directions; the time is per call.
void BM_CanStepDir(benchmark::State& state) {
  Battle battle;
  std::int64_t allowed = 0;
  for (auto _ : state) {
    allowed = 0;
    for (const auto& unit : battle.units())
      for (std::int32_t dir = 0; dir < 8; ++dir) allowed += logic::can_step_dir(*unit, dir, 0) ? 1 : 0;
    benchmark::DoNotOptimize(allowed);
  }
  state.SetItemsProcessed(state.iterations() * kUnits * 8);
  state.counters["allowed"] = static_cast<double>(allowed);
}
BENCHMARK(BM_CanStepDir)->Unit(benchmark::kMicrosecond);

// The player's step with its wall slide, toward the pointer, in every direction.
void BM_ResolvePlayerStep(benchmark::State& state) {
  Battle battle;
  const unit::unit_t& player = *battle.units().front();
  for (auto _ : state)
    for (std::int32_t dir = 0; dir < 8; ++dir)
      benchmark::DoNotOptimize(logic::resolve_player_step(player, dir, 0.3f));
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ResolvePlayerStep)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
