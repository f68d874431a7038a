// The settlement of one defeat by the player with five companions on the floor: experience for
// six receivers, companion reward rolls, devil points, the defeated race and the capture test.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/unit/player.h"
#include "bench/support/battle_bench.h"
#include "data/party/valet_records.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kFirstCompanion = 0x21000010;
constexpr std::int32_t kFoe = 0x21000030;
constexpr int kCompanions = 5;

using bench_support::Zeroed;

// The player, the companions and the foe all use this record shape and differ only in id, so the
// cost does not depend on who receives what.
velkor::info::unitinf_t Unit(std::int32_t id) {
  auto record = Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  const std::int32_t size = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 16, &size, sizeof size);
  record.base[0] = 100.0f;
  record.minimum_level = 1;
  return record;
}

void BM_DefeatWithFiveCompanions(benchmark::State& state) {
  test_support::TempFolder folder;
  std::vector<velkor::info::unitinf_t> units{Unit(kPlayerRace), Unit(kFoe)};
  for (int i = 0; i < kCompanions; ++i) units.push_back(Unit(kFirstCompanion + i));
  std::vector<velkor::info::levelinf_t> levels;
  // The last two thresholds lie far above the base experience of 10 that the hook below supplies
  // for a defeat.
  for (std::int32_t threshold : {0, 0, 100000, 200000}) {
    auto level = Zeroed<velkor::info::levelinf_t>();
    level.experience = threshold;
    levels.push_back(level);
  }
  folder.write("data/btUnit.dat", test_support::FldFile(units));
  folder.write("data/btLevel.dat", test_support::FldFile(levels));
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  // The hooks are shared state reached by reference, so a copy is taken before one is replaced and
  // is put back at the end.
  const logic::rule_hooks_t saved_hooks = logic::rule_hooks();
  logic::rule_hooks().race_defeat_record = [](const velkor::info::unitinf_t&) {
    logic::race_defeat_record_t record;
    record.base_experience = 10.0f;
    return record;
  };

  // The unit is returned with its own type although the map holds it as a general unit. That is
  // why store_hp can be called on the player below without a cast.
  auto place = [&system](auto unit) {
    system.units[unit->serial] = unit;
    return unit;
  };
  // Each call uses up one serial, so it must be called once per unit. The race must be in the unit
  // table written above, since info comes from a lookup by that id.
  auto args_for = [&system](std::int32_t race, std::int32_t type, std::int32_t x) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = velkor::info::find_unitinf(race);
    args.cell = {x, 0};
    args.type = type;
    return args;
  };
  auto player = place(std::make_shared<unit::player_unit_t>(args_for(kPlayerRace, 0x0001, 0)));
  player->store_hp(50.0);
  std::vector<std::shared_ptr<battle_test::TestUnit>> companions;
  for (int i = 0; i < kCompanions; ++i) {
    const std::int32_t race = kFirstCompanion + i;
    // The companion is added to the party data before it is made active, and both are done before
    // its unit is put on the floor.
    velkor::data::add_valet(race, 1);
    velkor::data::set_valet_active(race, true);
    auto companion = place(std::make_shared<battle_test::TestUnit>(args_for(race, 0x0002, i + 1)));
    // Companions are entered a second time by race id, so they can be found without going through
    // the units by serial.
    system.valets_by_id[race] = companion;
    companions.push_back(companion);
  }

  // The hooks only count, so the measurement covers the settlement itself and not the orders or
  // messages a real receiver would make of it.
  logic::defeat_hooks_t hooks;
  std::int64_t reports = 0;
  hooks.experience = [&reports](unit::unit_t&, const unit::unit_t&, std::int32_t) { ++reports; };
  hooks.companion_reward = [&reports](std::int32_t, const unit::unit_t&, std::int32_t) { ++reports; };
  hooks.money = [&reports](const unit::unit_t&, std::int32_t) { ++reports; };
  hooks.devil_points = [&reports](std::int32_t) { ++reports; };
  hooks.level = [&reports](unit::unit_t&, const unit::unit_t&, const velkor::info::level_result_t&,
                           std::int32_t, bool) { ++reports; };
  hooks.item_drop = [&reports](const unit::unit_t&, const std::shared_ptr<unit::litem_t>&,
                               const system_t::command_handle_t&, std::shared_ptr<void>&) { ++reports; };
  hooks.conditions = [&reports](const unit::unit_t&, const unit::unit_t&, const std::vector<std::int32_t>&,
                                const std::vector<std::int32_t>&,
                                const std::vector<std::int32_t>&) { ++reports; };
  hooks.special_passive = [&reports] { ++reports; };

  // The foe is built without place(), so it is not among the system's units. The same object is
  // defeated in each iteration, which saves making a new one inside the timing.
  auto foe = std::make_shared<battle_test::TestUnit>(args_for(kFoe, 0x0100, 5));
  for (auto _ : state) {
    // Nothing is reset between iterations: what one defeat changes in the party or the units is
    // there for the next.
    logic::process_defeat(system, player.get(), *foe, nullptr, 0, hooks);
    benchmark::DoNotOptimize(reports);
  }
  // This is an average over all defeats, so it can be a fraction when the number of reports varies
  // from one defeat to another.
  state.counters["reports_per_defeat"] =
      static_cast<double>(reports) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  logic::rule_hooks() = saved_hooks;
  companions.clear();
}
BENCHMARK(BM_DefeatWithFiveCompanions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
