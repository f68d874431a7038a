// One turn step over 100 units (a player, 49 companions, 50 enemies) whose NPC turns do
// nothing: the start of both sides, the candidate passes and their sorts, the turn's end. Then
// one turn step with the player, 3 companions and 100 enemies on a 64 x 64 floor of four rooms
// joined by corridors, with the NPC turns at work and, beside it, with the NPC runner answering
// 0; the enemies move from call to call, so those figures are those of a floor in motion, and
// the runs with NPC turns take a fixed number of calls so that two builds measure the same
// turns. Last, the same floor read from tables in which every race knows seven skills of a
// one-cell and a three-cell range beside its standard attack, so that the NPC turns go through
// the skill path (the candidates' targets, the aim and the direction search); the execution is a
// stand-in that answers 1, so that the floor stays as it was. The allocations of a call after
// the first are counted; each turn's list of orders is given back, as the game does once it has
// played them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/npc_turn.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle/stratum/grid.h"
#include "battle/turn/turn_services.h"
#include "battle/turn/turn_step.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/latest_result.h"
#include "battle_records/range_table.h"
#include "bench/support/battle_bench.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/battle_records/range_writer.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace velkor::battle;

template <class Unit, class Args>
std::shared_ptr<Unit> AddUnit(system_t& system, const velkor::info::unitinf_t& info, grid_point_t cell,
                              std::int32_t type) {
  Args args;
  args.owner = &system;
  args.serial = unit::take_serial(*system.next_serial);
  args.info = &info;
  args.cell = cell;
  args.type = type;
  auto made = std::make_shared<Unit>(args);
  made->area = {cell.x, cell.z, cell.x + 1, cell.z + 1};
  system.units[made->serial] = made;
  return made;
}

// Three turns to warm up, then one turn per iteration with its allocations counted.
void MeasureSteps(benchmark::State& state, system_t& system, unit::unit_t& player) {
  auto step = [&] {
    system.companions_pending = true;
    system.enemies_pending = true;
    act::orders_t orders = turn::step_turn(player, {}, false, false);
    benchmark::DoNotOptimize(orders.data());
    act::give_back_orders(std::move(orders));
  };
  for (int warm = 0; warm < 3; ++warm) step();

  long allocations = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    test_support::AllocationCount count;
    step();
    allocations += count.count();
    ++calls;
  }
  state.counters["allocations_per_call"] = calls > 0 ? static_cast<double>(allocations) / calls : 0.0;
}

void BM_StepTurn100Units(benchmark::State& state) {
  scene_test::ScopedFakes fakes;
  ResetGameData();
  velkor::data::latest_result().result = -1;
  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  set_grid_size(64, 64);
  turn::install_turn_services({});

  velkor::info::unitinf_t info{};
  reinterpret_cast<std::uint8_t*>(&info)[16] = 1;  // one cell
  auto player = AddUnit<unit::player_unit_t, unit::object_args_t>(system, info, {10, 10}, 1);
  player->store_hp(50.0);
  for (std::int32_t i = 0; i < 99; ++i) {
    const grid_point_t cell{i % 60, 20 + i / 60};
    if (i < 49) {
      AddUnit<unit::valet_unit_t, unit::valet_args_t>(system, info, cell, 0x02)->set_hp(30.0, false, 30.0);
    } else {
      AddUnit<unit::enemy_unit_t, unit::enemy_args_t>(system, info, cell, 0x200)->set_hp(30.0, false, 30.0);
    }
  }
  system.player_cache.reset();

  MeasureSteps(state, system, *player);

  battle_process().release_body();
  ResetGameData();
}
BENCHMARK(BM_StepTurn100Units)->Unit(benchmark::kMicrosecond);

constexpr std::int32_t kSide = 64;

// Rooms 1 to 4 in the four quarters (cells 1..30 of each half), a corridor between each pair of
// neighbours.
std::vector<std::string> FourRooms() {
  std::vector<std::string> rows(kSide, std::string(kSide, '#'));
  for (std::int32_t z = 1; z < kSide - 1; ++z) {
    for (std::int32_t x = 1; x < kSide - 1; ++x) {
      if (x == 31 || x == 32 || z == 31 || z == 32) continue;
      const char room = static_cast<char>('1' + (x > 31 ? 1 : 0) + (z > 31 ? 2 : 0));
      rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)] = room;
    }
  }
  for (std::int32_t i : {31, 32}) {
    rows[15][static_cast<std::size_t>(i)] = '.';
    rows[48][static_cast<std::size_t>(i)] = '.';
    rows[static_cast<std::size_t>(i)][15] = '.';
    rows[static_cast<std::size_t>(i)][48] = '.';
  }
  return rows;
}

velkor::info::unitinf_t Kind(std::int32_t id) {
  velkor::info::unitinf_t info{};
  info.id = id;
  const std::int32_t one = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&info) + 16, &one, sizeof one);
  return info;
}

// The unit kinds of a four-room floor's player, companions and enemies; the units point at them.
struct FourRoomKinds {
  velkor::info::unitinf_t player_kind;
  velkor::info::unitinf_t companion_kind;
  velkor::info::unitinf_t enemy_kind;
};

// The four-room floor, the player at (10, 10) with three companions beside it, and 100 enemies
// spread over the rooms; with `crowd`, the first 25 of them stand close around the party instead.
std::shared_ptr<unit::player_unit_t> FillFourRooms(system_t& system, const FourRoomKinds& kinds, bool crowd) {
  static const std::vector<std::string> rows = FourRooms();
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers, [](ROGUE::CRogueMap& map) { battle_test::DrawMap(map, rows); });
  const auto& [player_kind, companion_kind, enemy_kind] = kinds;
  auto player = AddUnit<unit::player_unit_t, unit::object_args_t>(system, player_kind, {10, 10}, 1);
  player->store_hp(50.0);
  for (std::int32_t i = 0; i < 3; ++i) {
    auto valet = AddUnit<unit::valet_unit_t, unit::valet_args_t>(system, companion_kind, {9 + i, 11}, 0x02);
    valet->set_hp(30.0, false, 30.0);
    system.valet_order[{static_cast<std::uint32_t>(i), false}] = valet;
    system.valet_key_by_serial[valet->serial] = {static_cast<std::uint32_t>(i), false};
  }
  for (std::int32_t i = 0; i < 100; ++i) {
    const std::int32_t quarter = i % 4;
    const grid_point_t cell = crowd && i < 25 ? grid_point_t{4 + i % 13, 13 + 2 * (i / 13)}
                                              : grid_point_t{3 + (i / 4) % 25 + (quarter % 2) * 32,
                                                             5 + 5 * ((i / 4) / 25) + (quarter / 2) * 32};
    AddUnit<unit::enemy_unit_t, unit::enemy_args_t>(system, enemy_kind, cell, 0x100)->set_hp(30.0, false, 30.0);
  }
  system.player_cache.reset();
  return player;
}

void BM_StepTurnNpcTurns(benchmark::State& state) {
  const bool with_npc_turns = state.range(0) != 0;
  scene_test::ScopedFakes fakes;
  test_support::TempFolder folder;
  SetProgramFolder(folder.path().wstring());
  ResetGameData();
  velkor::data::latest_result().result = -1;
  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  turn::install_turn_services({});
  if (with_npc_turns) npc::install_npc_turns();
  const FourRoomKinds kinds{Kind(0x21000001), Kind(0x21000002), Kind(0x21000101)};
  const std::shared_ptr<unit::player_unit_t> player = FillFourRooms(system, kinds, false);

  MeasureSteps(state, system, *player);

  turn::install_turn_services({});
  battle_process().release_body();
  ResetGameData();
}
BENCHMARK(BM_StepTurnNpcTurns)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("npc_turns")
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

constexpr std::int32_t kFirstSkill = 0x100000e0;
constexpr std::int32_t kFront = 0x22000300;
constexpr std::int32_t kLine = 0x22000301;

velkor::info::skillinf_t UsableSkill(std::int32_t id, std::int32_t range, std::uint8_t flags_84) {
  auto record = bench_support::Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  record.attack_id = range;
  record.area_id = static_cast<std::int32_t>(0x220000f1);
  record.flags_84 = flags_84;
  for (float& factor : record.factors) factor = std::numeric_limits<float>::quiet_NaN();
  return record;
}

void BM_StepTurnSkillUse(benchmark::State& state) {
  constexpr std::int32_t kRaces[3] = {0x21000001, 0x21000002, 0x21000101};
  test_support::TempFolder folder;
  std::vector<velkor::info::skillinf_t> skills;
  std::vector<velkor::info::masterinf_t> masters;
  for (std::int32_t i = 0; i < 8; ++i) {
    const bool attack = i == 7;
    skills.push_back(UsableSkill(kFirstSkill + i, i % 2 == 0 ? kFront : kLine, attack ? 0xA0 : 0x20));
  }
  for (std::int32_t race : kRaces) {
    auto master = bench_support::Zeroed<velkor::info::masterinf_t>();
    master.id = race;
    for (std::int32_t i = 0; i < 8; ++i) master.entries[i] = {kFirstSkill + i, 0, 100, i == 7 ? 100.0f : 25.0f};
    masters.push_back(master);
  }
  auto passive = bench_support::Zeroed<velkor::info::passiveinf_t>();
  passive.owner_id = 1;
  folder.write("data/btSkill.dat", test_support::FldFile(skills));
  folder.write("data/btMaster.dat", test_support::FldFile(masters));
  folder.write("data/btPassive.dat", test_support::FldFile(std::vector{passive}));
  bench_support::BattleOnTables battle(folder.path());
  velkor::data::latest_result().result = -1;
  system_t& system = battle.system();
  battle_test::RangeWriter()
      .entry(kFront, 1, 0, {{0, -1}, {1, -1}})
      .entry(kLine, 1, 0, {{0, -1, 0, -2, 0, -3}, {1, -1, 2, -2, 3, -3}})
      .install();
  turn::install_turn_services({});
  npc::install_npc_turns();
  const npc::skill_executor_t saved = npc::npc_skill_executor();
  npc::npc_skill_executor() = [](npc::skill_execution_t&) { return 1; };
  const FourRoomKinds kinds{Kind(kRaces[0]), Kind(kRaces[1]), Kind(kRaces[2])};
  const std::shared_ptr<unit::player_unit_t> player = FillFourRooms(system, kinds, true);

  MeasureSteps(state, system, *player);

  npc::npc_skill_executor() = saved;
  turn::install_turn_services({});
  velkor::battle::logic::drop_range_table();
}
BENCHMARK(BM_StepTurnSkillUse)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
