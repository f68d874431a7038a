// The turn-end upkeep: the player's turn end (controller resets, conditions, the HP upkeep of a
// poison, regeneration and the TP step) with two companions and 200 enemies on the floor, and the
// upkeep of 200 enemies holding three conditions each. Time and allocations per turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/logic/upkeep/npc_upkeep.h"
#include "battle/logic/upkeep/player_upkeep.h"
#include "battle/unit/player.h"
#include "bench/support/battle_bench.h"
#include "data/sections/reserves.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace velkor::battle;

// Companions and enemies share this race, while the player has its own. Each condition id below
// also serves as the owner id of one passive row, which ties the condition to its effect.
constexpr std::int32_t kUnit = 0x21000100;
constexpr std::int32_t kPlayerRace = 0x21000010;
constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kSlow = 0x24000002;
constexpr std::int32_t kMarked = 0x24000003;

velkor::info::unitinf_t Unit(std::int32_t id) {
  auto record = bench_support::Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  const std::int32_t size = 1;
  // The size is copied in as bytes at offset 16 of the record, so no pointer of another type is
  // used to write it.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 16, &size, sizeof size);
  // The same 50 that Heal gives back to the enemies.
  record.base[0] = 50.0f;
  return record;
}

velkor::info::conditioninf_t Condition(std::int32_t id) {
  auto record = bench_support::Zeroed<velkor::info::conditioninf_t>();
  record.id = id;
  return record;
}

// The owner id is also the value id, and one value fills both addend and scale: the poison's row
// carries -1 in each.
velkor::info::passiveinf_t Passive(std::int32_t owner, std::int32_t kind, float value) {
  auto record = bench_support::Zeroed<velkor::info::passiveinf_t>();
  record.owner_id = owner;
  record.kind = kind;
  record.value_id = owner;
  record.addend = value;
  record.scale = value;
  return record;
}

// The numbering check passes; TP up to 100, the upkeep's values at their defaults.
std::string Config() {
  // An entry's position in the array is its id, so each pass must write exactly one value; a pass
  // that wrote none would shift all the later entries down by one. The checker ids are tested
  // first and so win over the settings below. For example, 107 gets 20, 110 and 111 get 200, 112
  // gets 1.0 and 113 gets 0.5.
  velkor::tree_array_writer_t writer;
  for (std::int32_t id = 0; id <= 256; ++id) {
    if (std::find(std::begin(kConfigCheckerIds), std::end(kConfigCheckerIds), id) !=
        std::end(kConfigCheckerIds))
      writer.write_int(static_cast<std::int32_t>(kConfigCheckValue));
    else if (id == 3 || id == 4)
      writer.write_int(100);
    else if (id == 106)
      writer.write_double(0.05);
    else if (id == 107 || id == 110 || id == 111)
      writer.write_int(id == 107 ? 20 : 200);
    else if (id == 108)
      writer.write_int(10);
    else if (id == 112 || id == 113)
      writer.write_double(id == 112 ? 1.0 : 0.5);
    else if (id == 114)
      writer.write_int(10000);
    else
      writer.write_int(0);
  }
  const std::vector<std::uint8_t> bytes = writer.finish();
  // Building the string from iterators keeps zero bytes, where a C string would end at the first.
  return std::string(bytes.begin(), bytes.end());
}

class UpkeepBattle {
 public:
  // WriteTables runs before battle_ is constructed, so the tables are on disk when the battle is
  // given the folder. The record lookups in the body and in Add come after that.
  UpkeepBattle() : battle_(WriteTables(folder_)) {
    system_t& world = battle_.system();
    unit::object_args_t args;
    args.owner = &world;
    args.serial = unit::take_serial(*world.next_serial);
    args.info = velkor::info::find_unitinf(kPlayerRace);
    args.type = 1;
    args.cell = {0, 0};
    player = std::make_shared<unit::player_unit_t>(args);
    player->store_hp(30.0);
    world.units[player->serial] = player;
    for (std::uint32_t n = 0; n < 2; ++n)
      companions.push_back(Add(0x0002, {1 + static_cast<std::int32_t>(n), 0}));
    for (std::uint32_t n = 0; n < 2; ++n) {
      // The two maps mirror each other, key to unit and serial to key, and have to be filled
      // together. The companions get keys 1 and 2.
      world.valet_order[{n + 1, false}] = companions[n];
      world.valet_key_by_serial[companions[n]->serial] = {n + 1, false};
    }
    for (std::int32_t n = 0; n < 200; ++n) {
      // Rows of 60 starting at z = 2, clear of the player and companions in row 0; the last enemy,
      // 199, stands at (19, 5).
      auto enemy = Add(0x0100, {n % 60, 2 + n / 60});
      for (std::int32_t id : {kPoison, kSlow, kMarked})
        enemy->add_condition(*velkor::info::find_conditioninf(id), 1e9);
      enemies.push_back(enemy);
    }
    unit::set_player_tp(100);
  }
  // The reserves are reached through a free function and outlive this object, so the value is set
  // here for whatever runs next in the process.
  ~UpkeepBattle() { velkor::data::reserves().first_value = INT32_MAX; }

  system_t& system() { return battle_.system(); }
  // Undoes a turn's changes to the enemies' HP, the player's HP and the TP, so that losses do not
  // add up over the iterations. The player goes back to 30, below the 50 in its record. Conditions
  // and companions carry over from turn to turn.
  void Heal() {
    for (auto& enemy : enemies) enemy->raw_hp = 50.0;
    player->store_hp(30.0);
    unit::set_player_tp(100);
  }

  std::shared_ptr<unit::player_unit_t> player;
  std::vector<std::shared_ptr<battle_test::TestUnit>> companions;
  std::vector<std::shared_ptr<battle_test::TestUnit>> enemies;

 private:
  static std::filesystem::path WriteTables(test_support::TempFolder& folder) {
    folder.write("data/btUnit.dat", test_support::FldFile(std::vector{Unit(kPlayerRace), Unit(kUnit)}));
    folder.write("data/btCondition.dat", test_support::FldFile(std::vector{
                                             Condition(kPoison), Condition(kSlow), Condition(kMarked)}));
    // One row for each condition: the poison has kind 22 with -1, and the other two share kind 99.
    folder.write("data/btPassive.dat",
                 test_support::FldFile(std::vector{Passive(kPoison, 22, -1.0f), Passive(kSlow, 99, 1.0f),
                                                   Passive(kMarked, 99, 1.0f)}));
    folder.write("data/btConfig.dat", Config());
    return folder.path();
  }
  std::shared_ptr<battle_test::TestUnit> Add(std::int32_t type, grid_point_t cell) {
    system_t& world = battle_.system();
    unit::object_args_t args;
    args.owner = &world;
    args.serial = unit::take_serial(*world.next_serial);
    args.info = velkor::info::find_unitinf(kUnit);
    args.type = type;
    args.cell = cell;
    auto unit = std::make_shared<battle_test::TestUnit>(args);
    // The map is keyed by serial and assignment replaces an existing entry, so the serial must
    // come from the world's own counter. The world and the returned pointer share the unit.
    world.units[unit->serial] = unit;
    return unit;
  }

  // Members are constructed in the order of declaration, so folder_ must stay above battle_, whose
  // initialiser writes into it. In reverse, the battle is destroyed before its folder.
  test_support::TempFolder folder_;
  bench_support::BattleOnTables battle_;
};

// Each turn starts from healed units; the turn's orders are made afresh and counted.
template <class Turn>
void MeasureTurns(benchmark::State& state, Turn&& turn) {
  // Built once per run, outside the timed loop, so making the tables and 203 units is not
  // measured.
  UpkeepBattle battle;
  long allocations = 0;
  std::size_t orders = 0;
  act::orders_t made;
  for (auto _ : state) {
    state.PauseTiming();
    battle.Heal();
    // The enemy benchmark passes this one list to 200 calls; it is emptied here so that the order
    // count covers a single turn.
    made.clear();
    state.ResumeTiming();
    // Counting starts after the healing and is read straight after the turn, so only the turn's
    // own allocations are added.
    const test_support::AllocationCount count;
    turn(battle, made);
    allocations += count.count();
    orders = made.size();
    benchmark::DoNotOptimize(made.data());
  }
  // The lower bound of 1 keeps the division valid when no iteration ran. Allocations are averaged,
  // so 300 over 100 turns gives 3, while the order count is that of the last turn.
  const double turns = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["allocations_per_turn"] = static_cast<double>(allocations) / turns;
  state.counters["orders_per_turn"] = static_cast<double>(orders);
}

void BM_PlayerTurnEnd(benchmark::State& state) {
  MeasureTurns(state, [](UpkeepBattle& battle, act::orders_t& made) {
    made = logic::run_player_turn_end(battle.system());
  });
}
BENCHMARK(BM_PlayerTurnEnd)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredEnemyUpkeeps(benchmark::State& state) {
  MeasureTurns(state, [](UpkeepBattle& battle, act::orders_t& made) {
    // Calls the enemies' upkeep directly, without the player's turn end. One iteration covers 200
    // enemies, so the time for one is a two-hundredth of the figure.
    for (auto& enemy : battle.enemies) logic::upkeep_enemy(*enemy, made, nullptr);
  });
}
BENCHMARK(BM_TwoHundredEnemyUpkeeps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
