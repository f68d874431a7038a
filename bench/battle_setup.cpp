// A battle's set-up on a 100 x 100 floor: the floor load, 100 units added without a point
// among 200 already standing there, and the collection of placement cells alone; the save
// and restore of a battle of 200 units and 300 floor objects beside the mere read of its bytes;
// and a whole floor set up as a floor script does it, on a 100 x 100 floor and on a small one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/core/battle_state.h"
#include "battle/core/placement/script_placements.h"
#include "battle/core/system.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/battle/floor_setup_tables.h"
#include "tests/scene/scene_fakes.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace floor_setup = battle_test::floor_setup;
// Used twice: as the id of the floor record in the table and as the value of game variable 7. The
// two must agree for the floor to be found.
constexpr std::int32_t kFloorKey = 100;
constexpr std::int32_t kFloorSize = 100;
constexpr std::int32_t kEnemy = 0x21000140;
constexpr std::int32_t kTrap = 0x23000101;
// The lowest 32-bit integer, passed for both coordinates when a unit is to be added without a
// point.
constexpr std::int32_t kNoPosition = static_cast<std::int32_t>(0x80000000u);

// Lowest byte first, whatever the byte order of the machine: 0x21000140 becomes 40 01 00 21.
std::string U32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// Writes a 16-byte header, made of the tag, the total size, the record size and the record count,
// and then the raw records. Four records of 8 bytes give a total of 16 + 32 = 48. The records are
// copied byte for byte, so Record must be a plain type without pointers.
template <class Record>
void WriteTable(const std::filesystem::path& folder, const char* name, const std::vector<Record>& records) {
  const std::string body(reinterpret_cast<const char*>(records.data()), sizeof(Record) * records.size());
  std::filesystem::create_directories(folder / "data");
  std::ofstream out(folder / "data" / (std::string(name) + ".dat"), std::ios::binary);
  out << "FLD1" << U32(static_cast<std::uint32_t>(16 + body.size())) << U32(sizeof(Record))
      << U32(static_cast<std::uint32_t>(records.size())) << body;
}

// Clears the padding as well as the fields, so the bytes that WriteTable copies to disk are all
// defined. Suits plain types alone, as memset bypasses constructors.
template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A program folder holding a generated floor of 100 x 100 cells, and a battle on it.
class SetUpBattle {
 public:
  // Works in a fixed order: write the tables, point the program folder at them, reset the game
  // data, set the variables, then start the battle. The process id in the folder name keeps two
  // runs at the same time apart.
  SetUpBattle() : folder_(std::filesystem::temp_directory_path() / ("marrowen-bench-setup-" + std::to_string(::getpid()))) {
    auto floor = Zeroed<velkor::info::floorinf_t>();
    floor.id = kFloorKey;
    floor.level = 1;
    floor.floor_id = 0x25000001;
    floor.floor_no = 1;
    floor.floor_flags = 0x2000;
    // Packs the width and height into one number, 16 bits each: 100 | 100 << 16 is 6553700.
    floor.raw_number = kFloorSize | kFloorSize << 16;
    WriteTable(folder_, "btFloor", std::vector<velkor::info::floorinf_t>{floor});
    auto enemy = Zeroed<velkor::info::unitinf_t>();
    enemy.id = kEnemy;
    enemy.kind = 1;
    const std::int32_t size = 1;
    // Writes the number into bytes 16 to 19 of the record by offset; memcpy does this without an
    // aliasing or alignment problem.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&enemy) + 16, &size, sizeof size);
    enemy.base[0] = 50.0f;
    auto trap = Zeroed<velkor::info::unitinf_t>();
    trap.id = kTrap;
    trap.kind = 3;
    WriteTable(folder_, "btUnit", std::vector<velkor::info::unitinf_t>{enemy, trap});
    SetProgramFolder(folder_.wstring() + L"/");
    ResetGameData();
    // Taken from the same record that went into the table, so the variable and the table cannot
    // disagree.
    velkor::data::set_ivalue(6, static_cast<std::int32_t>(floor.mode_word()));
    velkor::data::set_ivalue(7, kFloorKey);
    // Gives four different values that are the same in every run. The product wraps at 32 bits:
    // for i = 8 it is 4055616904 before the cast to signed.
    for (std::uint32_t i = 8; i < 12; ++i) velkor::data::set_ivalue(i, static_cast<std::int32_t>(i * 2654435761u));
    Start();
  }
  // A new battle on a freshly loaded floor.
  void Start() {
    // The old battle goes first, so every pointer into it is dead from here on; system is fetched
    // again for that reason. The result of the load is kept in loaded for the caller to check.
    velkor::battle::battle_process().release_body();
    velkor::battle::battle_process().start([] { return velkor::battle::make_system(true, false); });
    system = velkor::battle::current_system();
    loaded = system->load_stratum(false);
  }
  // Units added without a point; the number that were placed.
  static int AddUnits(int count) {
    // Static because it acts on the current battle and not on this object. A unit that finds no
    // place adds 0, so a result below count tells the caller that some were not placed.
    int added = 0;
    for (int i = 0; i < count; ++i)
      added += velkor::battle::add_any_unit(kEnemy, kNoPosition, kNoPosition, 8, 0, 0) != 0;
    return added;
  }
  ~SetUpBattle() {
    // Undoes the constructor in reverse: the battle ends before the data is reset, and the folder
    // is deleted only once the program folder no longer names it.
    velkor::battle::battle_process().release_body();
    ResetGameData();
    SetProgramFolder(L"");
    std::filesystem::remove_all(folder_);
  }

  // Being a member, it exists before the constructor body starts a battle and is still there when
  // the destructor body releases it.
  scene_test::ScopedFakes fakes;
  velkor::battle::system_t* system = nullptr;
  bool loaded = false;

 private:
  std::filesystem::path folder_;
};

// Loads the floor again and again in one battle; making the battle and adding the units happen
// once, before the timing.
void BM_LoadStratum100(benchmark::State& state) {
  SetUpBattle battle;
  SetUpBattle::AddUnits(200);
  for (auto _ : state) {
    if (!battle.system->load_stratum(false)) state.SkipWithError("the floor did not load");
  }
  state.counters["floors/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadStratum100)->Unit(benchmark::kMillisecond);

// 100 units added without a point to a floor on which 200 stand already.
void BM_AddHundredUnitsAmongTwoHundred(benchmark::State& state) {
  SetUpBattle battle;
  for (auto _ : state) {
    state.PauseTiming();
    // A new battle each time, untimed, so every measured hundred meets exactly 200 units. Without
    // it the floor would fill up over the iterations.
    battle.Start();
    if (!battle.loaded || SetUpBattle::AddUnits(200) != 200) state.SkipWithError("the first 200 units were not placed");
    state.ResumeTiming();
    if (SetUpBattle::AddUnits(100) != 100) state.SkipWithError("a unit was not placed");
  }
  state.counters["units/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddHundredUnitsAmongTwoHundred)->Unit(benchmark::kMillisecond);

// Nothing is placed inside the loop, so each collection sees the same floor. The sizes are summed
// to keep the calls from being optimised away.
void BM_CollectPlaceCells100(benchmark::State& state) {
  SetUpBattle battle;
  if (!battle.loaded || SetUpBattle::AddUnits(200) != 200) state.SkipWithError("the 200 units were not placed");
  std::size_t cells = 0;
  for (auto _ : state) cells += battle.system->collect_place_cells(0, false, false, false).size();
  benchmark::DoNotOptimize(cells);
  state.counters["collections/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollectPlaceCells100)->Unit(benchmark::kMicrosecond);

// 200 units and 300 floor objects on the floor.
bool FillForSave(SetUpBattle& battle) {
  // The units come first, so the cells collected below are chosen with them already standing.
  // Returns false as soon as any step falls short, which makes the callers skip their benchmark.
  if (!battle.loaded || SetUpBattle::AddUnits(200) != 200) return false;
  const velkor::info::unitinf_t* trap = velkor::info::find_unitinf(kTrap);
  const velkor::battle::place_cells_t cells = battle.system->collect_place_cells(0, false, false, false);
  if (trap == nullptr || cells.size() < 300) return false;
  const auto width = static_cast<std::int32_t>(battle.system->stratum->structure->width);
  for (std::size_t i = 0; i < 300; ++i) {
    const auto cell = static_cast<std::int32_t>(cells[i]);
    // Turns a row-by-row cell number into a point: with a width of 100, cell 1234 is column 34 of
    // row 12.
    const velkor::battle::grid_point_t point{cell % width, cell / width};
    if (!battle.system->add_lower(*trap, point, 0, 0).object) return false;
  }
  return true;
}

// Serves as the timed work of BM_SaveBattle and as preparation for the read and restore
// benchmarks, which therefore work on the same kind of bytes.
std::vector<std::uint8_t> SaveBattle(velkor::battle::system_t& system) {
  velkor::tree_object_writer_t document;
  system.save_data(document);
  return document.finish();
}

void BM_SaveBattle(benchmark::State& state) {
  SetUpBattle battle;
  if (!FillForSave(battle)) state.SkipWithError("the battle was not filled");
  std::size_t bytes = 0;
  for (auto _ : state) bytes = SaveBattle(*battle.system).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveBattle)->Unit(benchmark::kMillisecond);

void BM_ReadSavedBattle(benchmark::State& state) {
  SetUpBattle battle;
  if (!FillForSave(battle)) state.SkipWithError("the battle was not filled");
  const std::vector<std::uint8_t> saved = SaveBattle(*battle.system);
  for (auto _ : state) {
    // Set back to the start in each iteration, so every read covers the whole buffer. The end
    // pointer bounds it.
    const std::uint8_t* position = saved.data();
    benchmark::DoNotOptimize(packed_node_t::read(position, saved.data() + saved.size(), false));
  }
}
BENCHMARK(BM_ReadSavedBattle)->Unit(benchmark::kMillisecond);

// The whole restore: a new battle, the floor rebuilt, every object made and queued on the view.
void BM_RestoreBattle(benchmark::State& state) {
  SetUpBattle battle;
  if (!FillForSave(battle)) state.SkipWithError("the battle was not filled");
  const std::vector<std::uint8_t> saved = SaveBattle(*battle.system);
  for (auto _ : state) {
    state.PauseTiming();
    velkor::battle::battle_process().release_body();
    // Hands over a copy before each restore, so saved stays intact for the next one. Releasing the
    // old battle and copying the bytes are both untimed.
    velkor::data::restored_battle_bytes() = saved;
    state.ResumeTiming();
    if (!velkor::battle::restore_pending_battle()) state.SkipWithError("the battle was not restored");
  }
  // The pointer still names the battle that was released in the loop, so it is replaced by the
  // restored one.
  battle.system = velkor::battle::current_system();
}
BENCHMARK(BM_RestoreBattle)->Unit(benchmark::kMillisecond);

// A whole floor's set-up: the player and a companion, two enemy races in the floor's columns and
// the traps, stops and items of the replay test's tables.
constexpr std::int32_t kPlayer = 0x21000001;
constexpr std::int32_t kValet = 0x21000010;
constexpr std::int32_t kBat = 0x21000180;

// The constructor writes the tables once for a given size; SetUp then makes a new battle on them
// as often as it is called. Unlike SetUpBattle, no battle runs until the first SetUp.
class FullFloor {
 public:
  explicit FullFloor(std::int16_t size)
      : folder_(std::filesystem::temp_directory_path() /
                ("marrowen-bench-floor-" + std::to_string(::getpid()))) {
    auto header = Zeroed<velkor::info::floorinf_t>();
    header.id = static_cast<std::int32_t>(0x80000000u);
    // The header gives the race of each weight column, stored as a float. A float this large has
    // steps of 64, and both ids are multiples of 64, so they survive exactly; another id could be
    // rounded.
    header.weights[0] = static_cast<float>(kEnemy);
    header.weights[1] = static_cast<float>(kBat);
    auto floor = Zeroed<velkor::info::floorinf_t>();
    floor.id = kFloorKey;
    floor.level = 5;
    floor.floor_id = 0x25000001;
    floor.floor_no = 1;
    floor.floor_flags = 0x2000;  // generated at the record's size
    floor.raw_number = size | size << 16;
    // Kept in a member because the floor record is local, while SetUp must set the variable again
    // after each reset.
    mode_word_ = static_cast<std::int32_t>(floor.mode_word());
    // Follows the columns of the header: 2 for kEnemy and 1 for kBat.
    floor.weights[0] = 2.0f;
    floor.weights[1] = 1.0f;
    floor_setup::SetCounts(floor, {{8, 12}, {6, 10}, {3, 5}, {1, 2}, {8, 12}, {2, 4}, {6, 10}});
    WriteTable(folder_, "btFloor", std::vector<velkor::info::floorinf_t>{header, floor});
    std::vector<velkor::info::unitinf_t> units = floor_setup::ObjectRecords();
    for (std::int32_t id : {kPlayer, kValet, kEnemy, kBat}) {
      velkor::info::unitinf_t record = floor_setup::ObjectRecord(id, 1);
      record.base[0] = 30.0f;
      units.push_back(record);
    }
    WriteTable(folder_, "btUnit", units);
    WriteTable(folder_, "btDroppednormal", floor_setup::DropRecords());
    WriteTable(folder_, "btDifficulty", std::vector<velkor::info::difficultyinf_t>{floor_setup::Difficulty()});
    SetProgramFolder(folder_.wstring() + L"/");
    ResetGameData();
  }
  ~FullFloor() {
    velkor::battle::battle_process().release_body();
    ResetGameData();
    SetProgramFolder(L"");
    std::filesystem::remove_all(folder_);
  }

  // A new battle on the floor, set up as a floor script does it; false when a step placed
  // nothing.
  bool SetUp(std::uint32_t round) {
    // Starts from nothing each time, so no unit, object or variable of the last round carries
    // over. The variables are set after the reset and before the battle starts.
    velkor::battle::battle_process().release_body();
    ResetGameData();
    velkor::data::set_ivalue(0, kPlayer);
    velkor::data::set_ivalue(6, mode_word_);
    velkor::data::set_ivalue(7, kFloorKey);
    velkor::data::set_ivalue(18, 5);
    // The round shifts the four values, so rounds differ yet repeat from run to run. Variable 8 in
    // round 1 equals variable 9 in round 0.
    for (std::uint32_t i = 8; i < 12; ++i)
      velkor::data::set_ivalue(i, static_cast<std::int32_t>((i + round) * 2654435761u));
    velkor::data::entered_players_section().modify() = {kPlayer};
    velkor::data::active_valets_section().modify() = {kValet};
    velkor::battle::battle_process().start([] { return velkor::battle::make_system(true, false); });
    velkor::battle::system_t& system = *velkor::battle::current_system();
    if (!system.load_stratum(false)) return false;
    // Must come before settle_party, which takes the player handle and the companions from this
    // result.
    velkor::battle::set_player_result_t player =
        system.set_player(kPlayer, velkor::battle::kInvalidPoint, 4, true);
    if (!player.ok) return false;
    system.settle_party(player.handle, player.valets);
    const bool placed = system.add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u));
    const velkor::info::floorinf_t* trap_floor = system.get_trap_floor_record();
    if (trap_floor == nullptr) return false;
    // Handed to both stop calls, one for each count of the trap floor's record, and must be true
    // at the end for the set-up to succeed.
    bool stops = false;
    system.add_initial_stops(trap_floor->stop_count1, false, true, false, stops);
    system.add_initial_stops(trap_floor->stop_count2, true, false, true, stops);
    const bool traps = system.add_initial_traps_for_floor(false, false);
    const bool items = system.add_initial_item(false);
    // The results of this step and the next are not looked at, so they do not affect the return
    // value.
    system.add_reward_item(velkor::battle::kInvalidPoint, 4, 1.0f, 0, false);
    system.add_weighted_stops(2.0, {{floor_setup::Stop(1012), 2.5}, {floor_setup::Stop(1015), 1.0}});
    // Counts units and floor objects together. An early return above leaves the number of the
    // previous round.
    objects = system.units.size() + system.lowers.entries.size();
    return placed && stops && traps && items;
  }

  std::size_t objects = 0;
  scene_test::ScopedFakes fakes;

 private:
  std::int32_t mode_word_ = 0;
  std::filesystem::path folder_;
};

// A new battle, its floor generated and loaded, the party placed and everything a floor script
// asks for placed on it.
void BM_FullFloorSetUp(benchmark::State& state) {
  // The tables are written here, outside the timing. Each iteration times a full SetUp, including
  // the release of the previous battle and the data reset.
  FullFloor floor(static_cast<std::int16_t>(state.range(0)));
  std::uint32_t round = 0;
  for (auto _ : state) {
    if (!floor.SetUp(round++)) state.SkipWithError("a set-up step placed nothing");
  }
  // Comes from the last round alone; the number can vary between rounds, as each starts from other
  // variables.
  state.counters["objects"] = static_cast<double>(floor.objects);
  state.counters["floors/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullFloorSetUp)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
