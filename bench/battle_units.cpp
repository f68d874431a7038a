// Battle units: 500 enemies written as property objects and rebuilt from them (beside reading
// the same bytes as a value tree alone), and a unit's status and skill list warm and cold.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/creation.h"
#include "battle/unit/properties.h"
#include "vlib/tree/packed_writer.h"

namespace {

constexpr int kEnemies = 500;

// The caller owns this record, and Enemies hands its address to the units' arguments, so each
// benchmark keeps it in a local declared before the enemies it makes.
velkor::info::unitinf_t Race() {
  velkor::info::unitinf_t record{};
  record.id = 0x21000101;
  record.kind = 1;
  record.base[0] = 30.0f;
  return record;
}

std::vector<std::shared_ptr<velkor::battle::unit::enemy_unit_t>> Enemies(const velkor::info::unitinf_t& race) {
  std::vector<std::shared_ptr<velkor::battle::unit::enemy_unit_t>> enemies;
  std::int32_t counter = 1;
  for (int i = 0; i < kEnemies; ++i) {
    velkor::battle::unit::enemy_args_t args;
    // Assigning through the base reference fills just the shared part of the arguments, and the
    // level is set on its own below. Cells run 50 to a row: enemy 120 stands at (20, 2).
    static_cast<velkor::battle::unit::object_args_t&>(args) = velkor::battle::make_object_args(
        nullptr, counter, &race, {i % 50, i / 50}, 4, {1, 2, 3, 4}, 0x100, nullptr);
    // Levels repeat from 1 to 20 while the money grows with the index, so enemy 45 is level 6 with
    // 45 money.
    args.level = 1 + i % 20;
    auto enemy = velkor::battle::make_enemy_unit(args);
    enemy->add_money(i);
    enemies.push_back(std::move(enemy));
  }
  return enemies;
}

std::vector<std::uint8_t> Write(const std::vector<std::shared_ptr<velkor::battle::unit::enemy_unit_t>>& enemies) {
  velkor::tree_array_writer_t list;
  for (const auto& enemy : enemies) {
    // The object writer leaves scope at the end of each pass, before the next one opens on the
    // same list and before finish() takes the bytes.
    auto properties = velkor::tree_object_writer_t::open_nested(list);
    enemy->write_properties(properties);
  }
  return list.finish();
}

void BM_WriteEnemyProperties(benchmark::State& state) {
  const velkor::info::unitinf_t race = Race();
  const auto enemies = Enemies(race);
  for (auto _ : state) benchmark::DoNotOptimize(Write(enemies).size());
}
BENCHMARK(BM_WriteEnemyProperties);

void BM_ReadEnemyPropertiesAsATree(benchmark::State& state) {
  const velkor::info::unitinf_t race = Race();
  // The bytes are made once, outside the timed loop. The reading below is the same as in the
  // restore benchmark, so the difference between the two times is about the cost of making the
  // units.
  const std::vector<std::uint8_t> bytes = Write(Enemies(race));
  for (auto _ : state) {
    const std::uint8_t* position = bytes.data();
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    benchmark::DoNotOptimize(root.array());
  }
}
BENCHMARK(BM_ReadEnemyPropertiesAsATree);

void BM_RestoreEnemiesFromProperties(benchmark::State& state) {
  const velkor::info::unitinf_t race = Race();
  const std::vector<std::uint8_t> bytes = Write(Enemies(race));
  std::int32_t counter = 1;
  for (auto _ : state) {
    const std::uint8_t* position = bytes.data();
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    // Summing the levels makes use of each rebuilt unit. If they come back as written, the sum is
    // 25 rounds of 1 to 20, or 25 * 210 = 5250.
    std::size_t level_sum = 0;
    for (const packed_node_t& properties : *root.array()) {
      const velkor::battle::unit::property_context_t context{&properties, nullptr, &counter};
      level_sum += static_cast<std::size_t>(velkor::battle::unit::make_unit_from_properties(context, &race)->get_level());
    }
    benchmark::DoNotOptimize(level_sum);
  }
}
BENCHMARK(BM_RestoreEnemiesFromProperties);

void BM_StatusAndSkillList(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  const velkor::info::unitinf_t race = Race();
  // Only the first of the 500 is kept: level 1, cell (0, 0), no money.
  auto enemy = Enemies(race).front();
  for (auto _ : state) {
    // The reset is inside the timed loop, so the cold figure includes its cost.
    if (cold) enemy->reset_caches();
    benchmark::DoNotOptimize(enemy->get_status()[0]);
    benchmark::DoNotOptimize(enemy->get_skill_list()->skills.size());
  }
}
BENCHMARK(BM_StatusAndSkillList)->Arg(0)->Arg(1)->ArgNames({"cold"});

}  // namespace

BENCHMARK_MAIN();
