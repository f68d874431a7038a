// NPC controllers: 500 "ai" arrays with every field in use written into one array, and read back
// into controllers, beside reading the same bytes as a value tree alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/controllers.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

constexpr int kControllers = 500;

using velkor::battle::logic::ai_t;
using velkor::battle::logic::generator_t;

// The values vary with the index, so the arrays differ in content and in which optional parts they
// carry: attack_rng is set on 167 of the 500 controllers, rng on 125, and both on each twelfth
// one.
std::vector<std::unique_ptr<ai_t>> Controllers() {
  std::vector<std::unique_ptr<ai_t>> controllers;
  for (int i = 0; i < kControllers; ++i) {
    auto ai = std::make_unique<ai_t>();
    const auto n = static_cast<std::uint32_t>(i);
    ai->moved = i % 2 == 0;
    ai->mark = i % 5;
    ai->history = {n, n + 1, n + 64, 0xFFFFFFFFu, n + 65, n + 2, n + 3, n + 128};
    ai->waypoints = {n * 3, n * 5, n * 7};
    ai->goal_cell = n * 11;
    // The factor n + 1 gives the first controller a nonzero state. With n alone, all four of its
    // generators would be set to 0.
    ai->move_rng.set_state(0x9E3779B97F4A7C15ull * (n + 1));
    ai->spare_rng.set_state(0xBF58476D1CE4E5B9ull * (n + 1));
    ai->skill_rng.set_state(0x94D049BB133111EBull * (n + 1));
    ai->search_rng.set_state(0x2545F4914F6CDD1Dull * (n + 1));
    if (i % 3 == 0) ai->attack_rng = std::make_unique<generator_t>(n + 7);
    if (i % 4 == 0) ai->rng = std::make_shared<generator_t>(n + 9);
    ai->roam_count = i % 100;
    // The count runs from 0 down to -8, so negative integers are written and read as well.
    ai->patrol_count = -(i % 9);
    ai->last_skill = 0x22000000 + i;
    ai->spawn_pick = std::make_unique<velkor::battle::logic::spawn_pick_t>();
    ai->spawn_pick->id = 0x21000000u + n;
    ai->queued_ids = {0x20000000u + n, 0x20000001u + n};
    ai->once_only_tracked = true;
    ai->used_once_skills = {0x22000001, 0x22000002 + i};
    // The mask keeps bits 0, 1, 8 and 9: 259 (0x103) stays 0x103, while 4 becomes 0.
    ai->hit_flags = n & 0x0303u;
    ai->targeted_turn = n;
    ai->targeted_dir = i % 8;
    controllers.push_back(std::move(ai));
  }
  return controllers;
}

// Each controller appends its own array to the shared root, so element i of the result belongs to
// controller i. The bytes are taken once all of them have been appended.
std::vector<std::uint8_t> Written(const std::vector<std::unique_ptr<ai_t>>& controllers) {
  velkor::tree_array_writer_t root;
  for (const auto& ai : controllers) ai->write(root);
  return root.finish();
}

void BM_WriteAiArrays(benchmark::State& state) {
  const auto controllers = Controllers();
  std::size_t bytes = 0;
  // The controllers are built before the loop, so an iteration covers the writing and the release
  // of the buffer, not the setup.
  for (auto _ : state) {
    std::vector<std::uint8_t> written = Written(controllers);
    bytes = written.size();
    benchmark::DoNotOptimize(written.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteAiArrays)->Unit(benchmark::kMicrosecond);

void BM_ReadAiArrays(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = Written(Controllers());
  for (auto _ : state) {
    // The cursor starts at the first byte again in each iteration, so a pass decodes the whole
    // buffer whatever the previous one did with its own cursor.
    const std::uint8_t* position = bytes.data();
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    std::vector<std::unique_ptr<ai_t>> read;
    // Reserving up front keeps regrowth of the vector out of the measurement. The destruction of
    // the controllers and the tree at the end of the iteration is still part of it.
    read.reserve(kControllers);
    for (const packed_node_t& array : *root.array()) read.push_back(ai_t::read(array));
    benchmark::DoNotOptimize(read.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadAiArrays)->Unit(benchmark::kMicrosecond);

// This is the baseline for BM_ReadAiArrays: it uses the same bytes and the same root read, so the
// difference between the two is the cost of making the controllers.
void BM_ReadTreeAlone(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = Written(Controllers());
  for (auto _ : state) {
    const std::uint8_t* position = bytes.data();
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    benchmark::DoNotOptimize(root.array());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadTreeAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
