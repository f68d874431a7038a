// The damage of one hit: an attack between two units without passives, and with 30 passives on
// each side of the kinds the steps read, with the allocations of a call counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/damage/damage.h"
#include "bench/support/battle_bench.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kAttackerOwner = 0x21000a01;
constexpr std::int32_t kTargetOwner = 0x21000a02;

using bench_support::Zeroed;

// One value goes into both addend and scale, so a step finds the same small number whichever of
// the two it reads.
velkor::info::passiveinf_t Passive(std::int32_t owner, std::int32_t kind, std::int32_t key, float value) {
  auto passive = Zeroed<velkor::info::passiveinf_t>();
  passive.owner_id = owner;
  passive.kind = kind;
  passive.value_id = key;
  passive.addend = value;
  passive.scale = value;
  const std::int32_t any = static_cast<std::int32_t>(0x80000000u);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &any, 4);
  return passive;
}

void BM_ComputeDamage(benchmark::State& state) {
  // The argument is only a switch: any nonzero value gives 30 passives per side. Changing the 30
  // in the registration would rename the run, not resize it.
  const bool with_passives = state.range(0) != 0;
  test_support::TempFolder folder;
  std::vector<velkor::info::passiveinf_t> passives;
  if (with_passives) {
    const std::int32_t attacker_kinds[] = {57, 6, 8, 96, 4, 61};
    const std::int32_t target_kinds[] = {7, 9, 31, 5, 44, 88};
    // Six kinds over 30 records give five of each kind per side. The attacker's records are
    // written before the target's, so the table is in ascending order of owner.
    for (int i = 0; i < 30; ++i) passives.push_back(Passive(kAttackerOwner, attacker_kinds[i % 6], 1, 0.01f));
    for (int i = 0; i < 30; ++i) passives.push_back(Passive(kTargetOwner, target_kinds[i % 6], 1, 0.01f));
  }
  // The file is written even when the list is empty, so both runs start from the same set of
  // tables.
  folder.write("data/btPassive.dat", test_support::FldFile(passives));
  bench_support::BattleOnTables battle(folder.path());
  system_t& system = battle.system();
  static velkor::info::unitinf_t info{};
  info.id = 0x21000101;
  info.base[0] = 500.0f;
  std::vector<std::shared_ptr<battle_test::TestUnit>> units;
  // Unit 0 is the attacker and unit 1 the target. They stand on neighbouring cells, (0, 0) and (1,
  // 0), and share one info record.
  for (int i = 0; i < 2; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = {i, 0};
    args.type = i == 0 ? 0x0001 : 0x0100;
    auto unit = std::make_shared<battle_test::TestUnit>(args);
    unit->area = {i, 0, i + 1, 1};
    for (const velkor::info::passiveinf_t& record :
         velkor::info::equal_range_passiveinf(i == 0 ? kAttackerOwner : kTargetOwner))
      unit->table->append(velkor::data::passive_kind(record.kind),
                          {velkor::data::passive_t{record.owner_id, 0, &record}, 1u});
    // The map entry is made first because the move on the next line leaves the local pointer
    // empty.
    system.units[unit->serial] = unit;
    units.push_back(std::move(unit));
  }
  // The skill starts zeroed, so only the fields set here take part: an effect kind, two factors of
  // 1 and two values placed by byte offset.
  auto record = Zeroed<velkor::info::skillinf_t>();
  record.id = 0x10000100;
  record.effect_kind = 2;
  reinterpret_cast<std::uint8_t*>(&record)[32] = 0x01;
  record.factors[0] = 1.0f;
  record.factors[2] = 1.0f;
  std::int32_t attribute = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 68, &attribute, 4);

  logic::target_entry_t attacker(units[0]);
  logic::target_entry_t target(units[1]);
  attacker.status[1] = 100.0;
  logic::passive_source_t source;
  source.unit = units[0].get();
  // The request holds only pointers to the locals above, so they have to stay alive and in place
  // for the whole loop. It is filled once and used unchanged by each call.
  logic::damage_request_t request;
  request.target_hp = 500.0;
  request.attacker = &attacker;
  request.source = &source;
  request.target = &target;
  request.record = &record;

  long allocations = 0;
  for (auto _ : state) {
    test_support::AllocationCount count;
    // Both results start afresh in each iteration, so no call sees what the previous one left in
    // them.
    double amount = 0.0;
    bool standard = false;
    // The return value and the amount are both marked as used, which stops the compiler from
    // dropping a calculation whose result nobody reads.
    benchmark::DoNotOptimize(logic::compute_damage(amount, standard, request));
    benchmark::DoNotOptimize(amount);
    allocations += count.count();
  }
  state.counters["allocations_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  units.clear();
}
BENCHMARK(BM_ComputeDamage)->Arg(0)->Arg(30)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
