// The standard hook set composing a unit's loss of five conditions, one of them a form condition
// whose end changes the unit's form: five end lines and the form's orders per call, with the time
// and the allocations of one call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/change_hooks.h"
#include "bench/support/battle_bench.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kBase = 0x21000100;
constexpr std::int32_t kFormA = 0x122;

// The two records built with this get different base[0] values, 60 for the form and 50 for the
// base unit, so the change of form is also a change of that value.
velkor::info::unitinf_t Unit(std::int32_t id, float max_hp) {
  auto record = bench_support::Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  const std::int32_t size = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 16, &size, sizeof size);
  record.base[0] = max_hp;
  return record;
}

std::string EndTexts() {
  velkor::tree_object_writer_t texts;
  texts.put_string("2");
  {
    // The nested writer lives in its own block so that it is gone before finish() is called on the
    // outer one. The result is one object under the key "2" that maps decimal ids such as "24" to
    // a text.
    auto messages = velkor::tree_object_writer_t::open_nested(texts);
    for (int id : {24, 27, 30, 36, 76}) {
      messages.put_string(std::to_string(id).c_str());
      messages.put_string("<unit> is itself again.");
    }
  }
  // The packed bytes may contain zeros, so the string is built from the range and not from a C
  // string.
  const std::vector<std::uint8_t> bytes = texts.finish();
  return std::string(bytes.begin(), bytes.end());
}

// A configuration that passes the numbering check and holds the danger threshold.
std::string Config() {
  velkor::tree_array_writer_t writer;
  // An entry's position is its id, so all 257 entries are written, including those that hold 0.
  // Leaving one out would shift each later entry, and the threshold would no longer sit at 26.
  for (std::int32_t id = 0; id <= 256; ++id) {
    if (std::find(std::begin(kConfigCheckerIds), std::end(kConfigCheckerIds), id) != std::end(kConfigCheckerIds))
      writer.write_int(static_cast<std::int32_t>(kConfigCheckValue));
    else if (id == 26)
      writer.write_double(0.2);
    else
      writer.write_int(0);
  }
  const std::vector<std::uint8_t> bytes = writer.finish();
  return std::string(bytes.begin(), bytes.end());
}

void BM_ComposeFiveLostConditionsWithAFormChange(benchmark::State& state) {
  test_support::TempFolder folder;
  // The tables are written before the battle is built on the folder, and the unit and form records
  // are looked up only after that.
  folder.write("data/btUnit.dat",
               test_support::FldFile(std::vector{Unit(kFormA, 60.0f), Unit(kBase, 50.0f)}));
  folder.write("data/btText.dat", EndTexts());
  folder.write("data/btConfig.dat", Config());
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  unit::object_args_t args;
  args.owner = &system;
  args.serial = unit::take_serial(*system.next_serial);
  args.info = velkor::info::find_unitinf(kBase);
  args.type = 0x0100;
  auto unit = std::make_shared<battle_test::TestUnit>(args);
  system.units[unit->serial] = unit;
  // The call compares the two lists. With nothing in the second, all five ids of the first count
  // as lost.
  const std::vector<std::int32_t> before{0x24000001, 0x24000002, 0x24000003, 0x24000005, 0x24000011};
  const std::vector<std::int32_t> after;
  const velkor::info::unitinf_t* form = velkor::info::find_unitinf(kFormA);

  act::orders_t orders;
  long allocations = 0;
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each call must start with the unit in its form, or there would be no form to leave. This
    // reset and the destruction of the previous orders happen while the timer is paused, so
    // neither is measured.
    unit->info = form;
    orders.clear();
    state.ResumeTiming();
    const test_support::AllocationCount count;
    logic::compose_change_orders(orders, *unit, before, after, {}, nullptr, 0);
    allocations += count.count();
    // Only the last call's number of orders is kept, as the setup is the same for each call.
    made = orders.size();
    benchmark::DoNotOptimize(orders.data());
  }
  const double calls = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["allocations_per_call"] = static_cast<double>(allocations) / calls;
  state.counters["orders_per_call"] = static_cast<double>(made);
}
BENCHMARK(BM_ComposeFiveLostConditionsWithAFormChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
