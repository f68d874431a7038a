// The rules' phase driver: one use of four condition records and a warp on 20 targets, with
// the allocations of a use counted; and one theft from a bag of 100 items. The tables are
// written to a program folder of their own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/movement/knockback.h"
#include "battle/logic/belongings/steal_action.h"
#include "battle/logic/movement/warp.h"
#include "battle/unit/enemy.h"
#include "bench/support/battle_bench.h"
#include "data/items/item_list.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace velkor::battle;

using RulesUnit = battle_test::TestUnit;

using bench_support::Zeroed;

// Measures a complete use, from building the context, entries and actions to running the phases.
// The tables, floor, units and skill records are made once and shared by all iterations.
void BM_PhaseDriverTwentyTargets(benchmark::State& state) {
  test_support::TempFolder folder;
  std::vector<velkor::info::conditioninf_t> conditions;
  std::vector<velkor::info::passiveinf_t> passives;
  for (std::int32_t k = 0; k < 4; ++k) {
    auto condition = Zeroed<velkor::info::conditioninf_t>();
    condition.id = 0x24000040 + k;
    for (auto& slot : condition.durations)
      for (auto& side : slot) {
        side[0] = 2;
        side[1] = 6;
      }
    conditions.push_back(condition);
    auto passive = Zeroed<velkor::info::passiveinf_t>();
    // Ties the passive to its condition by id, so each of the four conditions has one passive
    // record.
    passive.owner_id = condition.id;
    passive.kind = 99;
    passives.push_back(passive);
  }
  // Both tables are on disk before the battle is opened on the folder. The folder is declared
  // before the battle, so it is removed after the battle is gone.
  folder.write("data/btCondition.dat", test_support::FldFile(conditions));
  folder.write("data/btPassive.dat", test_support::FldFile(passives));
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  const std::vector<std::string> rows(12, std::string(24, '1'));
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers, [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  // Static, so the record to which the units point keeps its address after this function returns.
  static velkor::info::unitinf_t info{};
  info.id = 0x21000101;
  std::vector<std::shared_ptr<RulesUnit>> units;
  // Unit 0 is the user and the other 20 are the targets. Twelve stand on row 0 and nine on row 6:
  // i = 13 gives column 1, and 13 / 12 * 6 = 6 for the row.
  for (int i = 0; i < 21; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = {i % 12, i / 12 * 6};
    args.type = i == 0 ? 0x0001 : 0x0100;
    auto unit = std::make_shared<RulesUnit>(args);
    unit->area = {args.cell.x, args.cell.z, args.cell.x + 1, args.cell.z + 1};
    system.units[unit->serial] = unit;
    units.push_back(std::move(unit));
  }
  // Holds the four condition records at 0 to 3 and the warp at 4. The actions keep pointers to
  // these elements, so the vector must be complete before the loop and must not grow afterwards.
  std::vector<velkor::info::skillinf_t> records;
  for (std::int32_t k = 0; k < 4; ++k) {
    auto record = Zeroed<velkor::info::skillinf_t>();
    record.id = 0x108000c0;
    record.effect_kind = 4;
    record.flags_85 = 0x10;
    // Names the condition by the id written to the table above, so record k applies condition k.
    record.params[0] = 0x24000040 + k;
    // These three parameters and the NaN below replace zeros left by Zeroed, so the fields do not
    // read as an ordinary 0.
    for (int side = 1; side <= 3; ++side) record.params[side] = static_cast<std::int32_t>(0x80000000u);
    record.factors[0] = 0.5f;
    record.factors[1] = std::numeric_limits<float>::quiet_NaN();
    record.factors[2] = 2.0f;
    records.push_back(record);
  }
  auto warp = Zeroed<velkor::info::skillinf_t>();
  warp.id = 0x108000c0;
  warp.effect_kind = 7;
  warp.target_mask = 0x09;  // marked units only
  records.push_back(warp);
  auto skill = Zeroed<velkor::info::skillinf_t>();
  skill.id = 0x100000c0;

  long allocations = 0;
  for (auto _ : state) {
    // Declared first, so it counts everything the use allocates. It is read before the locals are
    // destroyed; their destruction is timed but adds nothing to the count.
    test_support::AllocationCount count;
    logic::use_context_t context(&skill, 0, {}, 0);
    act::action_t act;
    logic::touched_items_t touched;
    logic::target_entry_t user(units[0]);
    std::vector<std::unique_ptr<logic::target_entry_t>> entries;
    // Holds raw pointers to act, user, context and the entries. All of them are declared earlier
    // in the iteration and so outlive it.
    logic::use_t use;
    use.act = &act;
    use.user = &user;
    use.context = &context;
    for (std::size_t i = 1; i < units.size(); ++i) {
      // Each entry has its own allocation, so the pointer put in use.targets stays valid when the
      // entries vector grows.
      entries.push_back(std::make_unique<logic::target_entry_t>(units[i]));
      use.targets.push_back(entries.back().get());
    }
    for (std::size_t k = 0; k < 4; ++k)
      use.actions.push_back(
          std::make_unique<logic::condition_t>(&act, &user, &touched, &context, &records[k], nullptr));
    // Comes after the four conditions in the list. All five actions share one act, user, touched
    // list and context, and differ in their record.
    use.actions.push_back(std::make_unique<logic::warp_t>(&act, &user, &touched, &context, &records[4], nullptr));
    benchmark::DoNotOptimize(logic::run_phases(use));
    allocations += count.count();
  }
  state.counters["allocations_per_use"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  // Drops the local references while the battle that owns the units is still standing.
  units.clear();
}
BENCHMARK(BM_PhaseDriverTwentyTargets)->Unit(benchmark::kMicrosecond);

// An enemy robs the player of one of 100 items of ten categories; the bag is filled again and
// the thief's hands emptied between rounds, outside the timing.
void BM_StealFromABagOfHundredItems(benchmark::State& state) {
  // No table is written to this folder: the item kinds and the race are records built in memory
  // and reached by pointer.
  test_support::TempFolder folder;
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  static const std::int32_t categories[] = {0x21000020, 0x21000021, 0x21000030, 0x21000040, 0x21000050,
                                            0x21000060, 0x21000061, 0x21000062, 0x21000063, 0x21000070};
  static std::vector<velkor::info::unitinf_t> kinds;
  // The library may call this function several times while it settles the iteration count. Without
  // the clear, the static vector would gain ten more kinds on each call.
  kinds.clear();
  for (std::int32_t k = 0; k < 10; ++k) {
    auto kind = Zeroed<velkor::info::unitinf_t>();
    kind.id = 0x21100000 + k;
    kind.kind = 6;
    kind.family_id = categories[k];
    kinds.push_back(kind);
  }
  std::vector<velkor::data::item_t> bag;
  // Made after kinds is full, because each item points into that vector. Item 14 is of kind 14 %
  // 10 = 4 with a stack of 1 + 14 % 3 = 3; each kind occurs ten times.
  for (std::int32_t i = 0; i < 100; ++i) {
    velkor::data::item_t item;
    item.id = kinds[static_cast<std::size_t>(i % 10)].id;
    item.info = &kinds[static_cast<std::size_t>(i % 10)];
    item.stack_count = 1 + i % 3;
    bag.push_back(item);
  }
  static velkor::info::unitinf_t race{};
  race.id = 0x21000101;
  // Generic so that it fills the plain arguments of the player and the enemy arguments of the
  // thief, which have these fields in common.
  auto unit_args = [&](auto& args, std::int32_t type, velkor::battle::grid_point_t cell) {
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &race;
    args.cell = cell;
    args.type = type;
  };
  unit::object_args_t player_args;
  unit_args(player_args, 0x0001, {0, 0});
  auto player = std::make_shared<RulesUnit>(player_args);
  unit::enemy_args_t thief_args;
  unit_args(thief_args, 0x0100, {1, 0});
  auto thief = std::make_shared<unit::enemy_unit_t>(thief_args);

  velkor::info::skillinf_t record = Zeroed<velkor::info::skillinf_t>();
  record.effect_kind = 37;
  auto skill = Zeroed<velkor::info::skillinf_t>();
  logic::use_context_t context(&skill, 0, {}, 0);
  act::action_t act;
  logic::touched_items_t touched;
  // Neither unit is entered in system.units; the theft reaches them through these two entries.
  logic::target_entry_t user(thief);
  logic::target_entry_t target(player);
  // Built once and reused, with the bag step called directly, so neither the phase driver nor the
  // making of the action is in the timing.
  logic::steal_t theft(&act, &user, &touched, &context, &record, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    // Assigns a copy, so the local bag stays whole for the next round. The thief's hands and the
    // log are emptied too, so that neither grows from round to round.
    velkor::data::bag_section().modify() = bag;
    thief->clear_carried();
    act.log_suborders.clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(theft.steal_from_bag(target));
  }
}
BENCHMARK(BM_StealFromABagOfHundredItems)->Unit(benchmark::kMicrosecond);

// A knockback of the front unit of a line of eight: each passes the push on to the next, and
// every position is put back between iterations.
void BM_KnockbackLineOfEight(benchmark::State& state) {
  test_support::TempFolder folder;
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  const std::vector<std::string> rows(1, std::string(24, '1'));
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers,
      [&rows](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  static velkor::info::unitinf_t info{};
  info.id = 0x21000102;
  std::vector<std::shared_ptr<RulesUnit>> units;
  // Unit 0 is the user at column 0; units 1 to 8 form the line in columns 1 to 8. The row has 24
  // cells, so columns 9 to 23 are free behind the last one.
  for (int i = 0; i < 9; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = {i, 0};
    args.type = i == 0 ? 0x0001 : 0x0100;
    auto unit = std::make_shared<RulesUnit>(args);
    unit->area = {i, 0, i + 1, 1};
    system.units[unit->serial] = unit;
    units.push_back(std::move(unit));
  }
  auto record = Zeroed<velkor::info::skillinf_t>();
  record.id = 0x108000c1;
  record.effect_kind = 21;
  record.params[1] = 3;
  auto skill = Zeroed<velkor::info::skillinf_t>();
  skill.id = 0x100000c1;
  for (auto _ : state) {
    logic::use_context_t context(&skill, 0, {}, 0);
    act::action_t act;
    logic::touched_items_t touched;
    logic::target_entry_t user(units[0]);
    logic::target_entry_t target(units[1]);
    // after_compute is called below without the phases that come before it, so the subject for the
    // struck unit is entered by hand, under the serial of the target.
    act::subject_t& subject = act.subjects.emplace_back();
    subject.serial = units[1]->serial;
    subject.hit_level = 2;
    logic::knockback_t knockback(&act, &user, &touched, &context, &record, nullptr);
    knockback.after_compute({&target}, 2);
    benchmark::DoNotOptimize(act.collision_damages.size());
    state.PauseTiming();
    // Covers the whole line and the user, since the push travels from unit to unit. The areas
    // follow the same formula as at placement, so the next iteration meets the line unmoved.
    for (int i = 0; i < 9; ++i) {
      units[static_cast<std::size_t>(i)]->area = {i, 0, i + 1, 1};
      units[static_cast<std::size_t>(i)]->raw_hp = 50.0;
    }
    state.ResumeTiming();
  }
  units.clear();
}
BENCHMARK(BM_KnockbackLineOfEight)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
