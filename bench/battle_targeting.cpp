// Target resolution on a 64 x 64 floor with 100 units: a standard attack one cell ahead and a
// whole-floor range; and the attack range lookup with its tables loaded (warm) and read again
// from the tree's bytes before each lookup (cold).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/targets/skill_targets.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/battle_records/range_writer.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kAttackRange = 0x22000001;
constexpr std::int32_t kSide = 64;

// Serialises 200 range entries: the one the benchmarks look up, then 199 fillers under the ids
// that follow it. The fillers carry more offsets, which gives the cold lookup a realistic amount
// to read.
std::vector<std::uint8_t> RangeBytes() {
  battle_test::RangeWriter writer;
  writer.entry(kAttackRange, 1, 0x200, {{0, -1}, {1, -1}});
  // Filler entries, as a data file holds many ranges.
  for (std::int32_t id = 1; id < 200; ++id)
    writer.entry(kAttackRange + id, 1, 0x200, {{0, -1, 0, -2}, {1, -1, 2, -2}});
  return writer.bytes();
}

// The battle, its floor and units for the resolution benchmarks, made once per benchmark.
class Battle {
 public:
  // The order matters: game data is reset before the range table is installed, and the battle must
  // be running before current_system() can supply the floor and the unit serials.
  Battle() {
    SetProgramFolder(folder_.path().wstring());
    ResetGameData();
    const std::vector<std::uint8_t> bytes = RangeBytes();
    logic::replace_range_table(logic::load_range_table(bytes.data(), bytes.data() + bytes.size()));
    battle_process().start([] { return make_system(true, false); });
    system_t& system = *current_system();
    const std::vector<std::string> rows(kSide, std::string(kSide, '1'));
    system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
        system.seeds, *system.draws, *system.advancers,
        [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
    info_.id = 0x21000101;
    const std::int32_t one = 1;
    // Writes the 32-bit value 1 at byte 16 of the record, by memcpy so that no misaligned or
    // mistyped access is made. All 100 units point to this one record.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&info_) + 16, &one, sizeof one);
    for (int i = 0; i < 100; ++i) {
      unit::object_args_t args;
      args.owner = &system;
      args.serial = unit::take_serial(*system.next_serial);
      args.info = &info_;
      // Unit 0, the user, stands at {0, 0}, and unit 1 is put at {1, 0} to be the target of the
      // standard attack; the formula would have sent it to {7, 13}. The pattern repeats after 64
      // units, so unit 66 shares {14, 26} with unit 2.
      args.cell = i == 1 ? grid_point_t{1, 0} : grid_point_t{(i * 7) % kSide, (i * 13) % kSide};
      args.type = i == 0 ? 0x0001 : 0x0100;
      auto made = std::make_shared<battle_test::TestUnit>(args);
      made->area = {args.cell.x, args.cell.z, args.cell.x + 1, args.cell.z + 1};
      made->dir = 2;
      // The map gets a copy and units_ takes the original, so both own the unit.
      system.units[made->serial] = made;
      units_.push_back(std::move(made));
    }
  }
  // The references held here go first, so that releasing the battle can free the units. The range
  // table is global and would otherwise stay loaded for the next benchmark.
  ~Battle() {
    units_.clear();
    battle_process().release_body();
    logic::drop_range_table();
    SetProgramFolder(L"");
    ResetGameData();
  }
  unit::unit_t& user() { return *units_.front(); }

 private:
  test_support::TempFolder folder_;
  scene_test::ScopedFakes fakes_;
  // Declared before units_, so it is destroyed after them; the units point to it.
  velkor::info::unitinf_t info_{};
  std::vector<std::shared_ptr<battle_test::TestUnit>> units_;
};

// Shared body of the two resolution benchmarks. The area id goes into both the skill record and
// the selector, so the two agree. Building the battle lies outside the timed loop.
void Resolve(benchmark::State& state, std::int32_t range_id, std::int32_t area_id) {
  Battle battle;
  velkor::info::skillinf_t head{};
  head.id = 0x22000500;
  head.attack_id = range_id;
  head.area_id = area_id;
  head.flags_84 = 0x20;
  head.flags_80 = 0x04;
  logic::area_selector_t selector;
  selector.area_id = area_id;
  std::size_t units = 0;
  for (auto _ : state) {
    // A new result for each pass, so targets do not pile up from one pass to the next and its
    // allocations are part of the time.
    logic::skill_targets_t targets;
    logic::compute_skill_targets(targets, head, logic::range_key_t{}, false, battle.user(), 2, true, false,
                                 false, selector);
    // Counts the units of the first target group, or 0 if there is none. The input does not change
    // between passes, so the value of the last one is reported.
    units = targets.targets.empty() ? 0 : targets.targets.front().units.size();
    benchmark::DoNotOptimize(targets);
  }
  state.counters["units_hit"] = static_cast<double>(units);
}

// Area id 0 leaves the attack range as the one range named, whereas the whole-floor case passes
// its constant for both.
void BM_StandardAttackTargets(benchmark::State& state) { Resolve(state, kAttackRange, 0); }
BENCHMARK(BM_StandardAttackTargets)->Unit(benchmark::kMicrosecond);

void BM_WholeFloorTargets(benchmark::State& state) {
  Resolve(state, logic::kRangeWholeFloor, logic::kRangeWholeFloor);
}
BENCHMARK(BM_WholeFloorTargets)->Unit(benchmark::kMicrosecond);

// The table is loaded once before the loop, so the time covers finding the entry and its direction
// offsets. No battle is needed for this.
void BM_RangeLookupWarm(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = RangeBytes();
  logic::replace_range_table(logic::load_range_table(bytes.data(), bytes.data() + bytes.size()));
  logic::range_key_t key;
  key.id = kAttackRange;
  for (auto _ : state) {
    const logic::rangeinf_t* entry = logic::range_cells(key, 1, 1);
    benchmark::DoNotOptimize(logic::direction_offsets(entry, 0, 5));
  }
  // Drops the global table so that it does not carry over into the next benchmark.
  logic::drop_range_table();
}
BENCHMARK(BM_RangeLookupWarm)->Unit(benchmark::kNanosecond);

// The same lookup as the warm case, but with the table rebuilt in each pass. The bytes are made
// before the loop, so writing them is not timed, while parsing all 200 entries and discarding the
// previous table are.
void BM_RangeLookupCold(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = RangeBytes();
  logic::range_key_t key;
  key.id = kAttackRange;
  for (auto _ : state) {
    logic::replace_range_table(logic::load_range_table(bytes.data(), bytes.data() + bytes.size()));
    // The entry has to be looked up again after each replacement, as a pointer from the previous
    // pass would refer to the discarded table.
    const logic::rangeinf_t* entry = logic::range_cells(key, 1, 1);
    benchmark::DoNotOptimize(logic::direction_offsets(entry, 0, 5));
  }
  logic::drop_range_table();
}
BENCHMARK(BM_RangeLookupCold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
