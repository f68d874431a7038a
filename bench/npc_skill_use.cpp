// One NPC skill choice: an enemy with eight candidates (seven skills of a one-cell range and a
// standard attack) on a 64 x 64 floor with 50 units. The execution is a stand-in that answers 1,
// so that the battle stays as it was; the generators are put back before each call. The
// allocations of a call are counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/npc_skill_use.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle_records/range_table.h"
#include "battle/unit/controllers.h"
#include "bench/support/battle_bench.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/battle_records/range_writer.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace velkor::battle;
using bench_support::Zeroed;

// Times npc::use_npc_skill on its own, one call per iteration. The setup writes three record
// tables, opens a battle on them, lays an open floor, installs the range entry that the skills
// name and registers 50 units, in that order. A lambda then rewinds the chooser and makes the call
// with new output objects. Each iteration moves the seed on, so the choices vary while the battle
// stays put. The executor hook and the range table live outside the benchmark function, so both
// are undone at its end.
constexpr std::int32_t kRace = 0x21000101;
constexpr std::int32_t kFirstSkill = 0x100000e0;
constexpr std::int32_t kFront = 0x22000300;
constexpr std::int32_t kSide = 64;

// Fields not set here stay zero from Zeroed. The attack_id is kFront, the same id under which the
// range entry is installed later; change one and the skills lose their range.
velkor::info::skillinf_t Skill(std::int32_t id, std::uint8_t flags_84) {
  auto record = Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  record.attack_id = kFront;
  record.area_id = static_cast<std::int32_t>(0x220000f1);
  record.flags_84 = flags_84;
  // NaN differs from 0.0f, which Zeroed would leave here, and compares unequal even to itself, so
  // only a NaN test can recognise these factors.
  for (float& factor : record.factors) factor = std::numeric_limits<float>::quiet_NaN();
  return record;
}

void BM_UseNpcSkill(benchmark::State& state) {
  test_support::TempFolder folder;
  std::vector<velkor::info::skillinf_t> skills;
  auto master = Zeroed<velkor::info::masterinf_t>();
  master.id = kRace;
  for (std::int32_t i = 0; i < 8; ++i) {
    // The last of the eight, i = 7 with id 0x100000e7, is the attack: it gets the extra 0x80 flag
    // bit and 100 where the seven skills get 25.
    const bool attack = i == 7;
    skills.push_back(Skill(kFirstSkill + i, attack ? 0xA0 : 0x20));
    master.entries[i] = {kFirstSkill + i, 0, 100, attack ? 100.0f : 25.0f};
  }
  auto passive = Zeroed<velkor::info::passiveinf_t>();
  passive.owner_id = 1;
  folder.write("data/btSkill.dat", test_support::FldFile(skills));
  folder.write("data/btMaster.dat", test_support::FldFile(std::vector{master}));
  folder.write("data/btPassive.dat", test_support::FldFile(std::vector{passive}));
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  const std::vector<std::string> rows(kSide, std::string(kSide, '1'));
  // The callback holds rows by reference, so rows must still exist whenever the callback runs.
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers,
      [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  battle_test::RangeWriter().entry(kFront, 1, 0, {{0, -1}, {1, -1}}).install();

  // Units receive the address of this record, so it is static and outlasts them; each run sets the
  // same values again.
  static velkor::info::unitinf_t info{};
  info.id = kRace;
  const std::int32_t one = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&info) + 16, &one, sizeof one);
  std::vector<std::shared_ptr<battle_test::TestUnit>> units;
  for (int i = 0; i < 50; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    // The chooser at (30, 30) with companions on its eight sides; the rest spread out.
    static const grid_point_t kAround[8] = {{30, 29}, {31, 29}, {31, 30}, {31, 31},
                                            {30, 31}, {29, 31}, {29, 30}, {29, 29}};
    // Units from 9 on are spread by multiplication: unit 9 lands on (63, 53), unit 10 on (6, 2).
    // As 7 and 64 share no factor, no two of them share a column. Only unit 41 falls in columns 29
    // to 31, at (31, 21), clear of the block round the chooser.
    args.cell = i == 0   ? grid_point_t{30, 30}
                : i <= 8 ? kAround[i - 1]
                         : grid_point_t{(i * 7) % kSide, (i * 13) % kSide};
    // Gives 28 units of type 0x0002 (the eight neighbours and the even numbers from 10) and 22 of
    // type 0x0100.
    args.type = i == 0 ? 0x0100 : i <= 8 || i % 2 == 0 ? 0x0002 : 0x0100;
    auto made = std::make_shared<battle_test::TestUnit>(args);
    made->area = {args.cell.x, args.cell.z, args.cell.x + 1, args.cell.z + 1};
    made->dir = 0;
    system.units[made->serial] = made;
    if (args.type == 0x0002) {
      // The loop index makes each key unique. Both maps must hold the same key, one leading to the
      // unit and the other from its serial.
      const valet_order_key key{static_cast<std::uint32_t>(i), false};
      system.valet_order[key] = made;
      system.valet_key_by_serial[made->serial] = key;
    }
    units.push_back(std::move(made));
  }
  battle_test::TestUnit& enemy = *units.front();
  logic::ai_t& ai = *enemy.get_ai();

  npc::skill_executor_t saved = npc::npc_skill_executor();
  npc::npc_skill_executor() = [](npc::skill_execution_t&) { return 1; };
  std::uint64_t seed = 0x0123456789abcdefull;
  auto call = [&] {
    // The seed is captured by reference, so the loop's changes reach both generators; the XOR
    // keeps their states apart. Resetting last_skill and dir stops one call from influencing the
    // next.
    ai.skill_rng.set_state(seed);
    ai.search_rng.set_state(seed ^ 0x5555aaaa5555aaaaull);
    ai.last_skill = 0;
    enemy.dir = 0;
    act::orders_t orders;
    std::shared_ptr<act::action_t> action;
    logic::warpable_t warp;
    npc::relocation_slot_t relocation;
    return npc::use_npc_skill(orders, action, enemy, nullptr, 0, warp, false, relocation, -1, 3);
  };
  // These calls run before counting starts, so storage set up once on first use stays out of the
  // average.
  for (int warm = 0; warm < 3; ++warm) call();

  long allocations = 0;
  std::int64_t calls = 0;
  std::int64_t used = 0;
  for (auto _ : state) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Counting starts before call(), so allocations made by its local orders, action, warp and
    // relocation objects are included.
    test_support::AllocationCount count;
    const std::int32_t result = call();
    allocations += count.count();
    used += result != 0 ? 1 : 0;
    ++calls;
  }
  state.counters["allocations_per_call"] = calls > 0 ? static_cast<double>(allocations) / calls : 0.0;
  state.counters["used_share"] = calls > 0 ? static_cast<double>(used) / calls : 0.0;
  // Google Benchmark may enter this function several times while it settles the iteration count,
  // so the hook must not stay replaced.
  npc::npc_skill_executor() = saved;
  units.clear();
  logic::drop_range_table();
}
BENCHMARK(BM_UseNpcSkill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
