// One whole use through the skill execution: a standard attack on one target, and an area use
// of a condition record on 20 targets, with the allocations of a use counted. The tables are
// written to a program folder of their own; the targets are handed to the use.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/execution/skill_execution.h"
#include "battle/logic/targets/skill_targets.h"
#include "bench/support/battle_bench.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace velkor::battle;
using bench_support::Zeroed;

constexpr std::int32_t kAttack = 0x100000d0;
constexpr std::int32_t kArea = 0x100000d1;
constexpr std::int32_t kCondition = 0x24000040;

// Zeroed apart from the id and the motion key; the effect itself sits in a second record.
velkor::info::skillinf_t Head(std::int32_t id) {
  auto record = Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  record.motion_key = 0x23ffffff;
  return record;
}

// The tables are written first, since the battle reads them as it starts. Then one user and
// target_count targets are placed, and the same use is repeated on them.
void RunUses(benchmark::State& state, std::int32_t skill_id, int target_count) {
  test_support::TempFolder folder;
  auto condition = Zeroed<velkor::info::conditioninf_t>();
  condition.id = kCondition;
  for (auto& slot : condition.durations)
    for (auto& side : slot) {
      side[0] = 2;
      side[1] = 6;
    }
  auto passive = Zeroed<velkor::info::passiveinf_t>();
  passive.owner_id = kCondition;
  passive.kind = 99;
  auto attack = Zeroed<velkor::info::skillinf_t>();
  // An effect record takes its head's id with bit 0x800000 set, here 0x108000d0, and is written
  // directly after that head in btSkill.dat.
  attack.id = kAttack | 0x800000;
  attack.effect_kind = 2;
  auto poison = Zeroed<velkor::info::skillinf_t>();
  poison.id = kArea | 0x800000;
  poison.effect_kind = 4;
  poison.params[0] = kCondition;
  for (int side = 1; side <= 3; ++side) poison.params[side] = static_cast<std::int32_t>(0x80000000u);
  poison.factors[0] = 0.5f;
  poison.factors[1] = std::numeric_limits<float>::quiet_NaN();
  poison.factors[2] = 2.0f;
  const velkor::info::skillinf_t heads[2] = {Head(kAttack), Head(kArea)};
  folder.write("data/btCondition.dat", test_support::FldFile(std::vector{condition}));
  folder.write("data/btPassive.dat", test_support::FldFile(std::vector{passive}));
  folder.write("data/btSkill.dat", test_support::FldFile(std::vector{heads[0], attack, heads[1], poison}));
  // Declared after folder, so the battle is released and the tables are reset before the folder
  // object is destroyed.
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  const std::vector<std::string> rows(12, std::string(24, '1'));
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers,
      [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  // The units receive this record's address, so static storage keeps it valid however long they
  // live.
  static velkor::info::unitinf_t info{};
  info.id = 0x21000101;
  std::vector<std::shared_ptr<battle_test::TestUnit>> units;
  // Unit 0 uses the skill and the rest are its targets, hence the <=. Twelve stand in a row, with
  // rows six cells apart: unit 20 gets cell (8, 6) and the one-cell area {8, 6, 9, 7}.
  for (int i = 0; i <= target_count; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = {i % 12, i / 12 * 6};
    args.type = i == 0 ? 0x0100 : 0x0001;
    auto unit = std::make_shared<battle_test::TestUnit>(args);
    unit->area = {args.cell.x, args.cell.z, args.cell.x + 1, args.cell.z + 1};
    system.units[unit->serial] = unit;
    units.push_back(std::move(unit));
  }
  auto given = std::make_shared<logic::skill_targets_t>();
  logic::skill_target_t entry;
  entry.rect = {0, 0, 12, 12};
  entry.area.push_back({1, 0});
  // Skips units[0], so the user is not among its own targets.
  entry.units.assign(units.begin() + 1, units.end());
  given->targets.push_back(std::move(entry));
  const velkor::info::skillinf_t& head = skill_id == kAttack ? heads[0] : heads[1];

  long allocations = 0;
  for (auto _ : state) {
    // These objects are fresh for each use, so they carry nothing over from the last one. They are
    // made before the counter, which keeps their own construction out of the allocation count.
    act::orders_t orders;
    std::shared_ptr<act::action_t> act;
    logic::use_context_t context(&head, 0, {}, 0);
    std::uint8_t redirected = 0;
    const std::uint8_t options = 0;
    const logic::use_flags_t flags;
    test_support::AllocationCount count;
    benchmark::DoNotOptimize(logic::execute_skill(orders, act, *units[0], redirected, context, &flags, 0, 0,
                                                  nullptr, &options, nullptr, nullptr, given, nullptr, 2, 2));
    // Read before the reset below, whose own allocations would otherwise be added.
    allocations += count.count();
    state.PauseTiming();
    // Puts conditions, hit points and registration back with the clock stopped, so that what one
    // use did to them does not carry over into the next.
    for (auto& unit : units) {
      unit->conditions.clear();
      unit->raw_hp = 50.0;
      system.units[unit->serial] = unit;
    }
    state.ResumeTiming();
  }
  // The lower bound of 1 keeps the division defined when no iteration ran.
  state.counters["allocations_per_use"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  units.clear();
}

void BM_StandardAttackOneTarget(benchmark::State& state) { RunUses(state, kAttack, 1); }
BENCHMARK(BM_StandardAttackOneTarget)->Unit(benchmark::kMicrosecond);

void BM_AreaUseTwentyTargets(benchmark::State& state) { RunUses(state, kArea, 20); }
BENCHMARK(BM_AreaUseTwentyTargets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
