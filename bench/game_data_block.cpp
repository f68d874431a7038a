// Loading and saving a 1 MiB game-data block: with every section left untouched (bytes copied
// in and out), with every section decoded and changed (each encoded again), and beside it the
// plain parse of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/sections/game_data_block.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/streak_rolls.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;

// Variables and a capture map of about 1 MiB in all, saved as one block.
std::vector<std::uint8_t> BuildBlock() {
  // The multiplication wraps at 32 bits and the cast makes the upper half negative, so the
  // variables spread over the whole signed range: i = 1 becomes 2654435761 - 4294967296 =
  // -1640531535.
  for (std::uint32_t i = 0; i < 60000; ++i) data::set_ivalue(i, static_cast<std::int32_t>(i * 2654435761u));
  for (std::uint32_t i = 0; i < 30000; ++i) data::set_real(i, i / 7.0);
  char text[32];
  for (std::uint32_t i = 0; i < 20000; ++i) {
    // At least eight digits follow the prefix, nine for the larger products, so the length is 15
    // or 16 and text[32] has room: i = 1 gives string_00040503.
    const int length = std::snprintf(text, sizeof text, "string_%08u", i * 40503u);
    data::set_string(i, text, static_cast<std::size_t>(length));
  }
  auto& captures = data::capture_counts_section().modify();
  for (std::int32_t i = 0; i < 20000; ++i) captures[i * 3] = i;
  std::vector<std::uint8_t> block;
  // The encoder is given no input but the global sections, so the writes above have to come first.
  EncodeGameDataBlock(block);
  return block;
}

const std::vector<std::uint8_t>& Block() {
  // Built on the first call and shared by the benchmarks after it; they fetch it before their
  // loops, so the build is not timed.
  static const std::vector<std::uint8_t> block = [] {
    loggingEnabled = 0;  // no configuration file here; its load errors would flood the log
    return BuildBlock();
  }();
  return block;
}

void Load(const std::vector<std::uint8_t>& block) {
  // A fresh cursor for each call makes every load start at the first byte.
  const std::uint8_t* cursor = block.data();
  DecodeGameDataBlock(cursor, block.data() + block.size());
}

void BM_LoadAndSaveUntouched(benchmark::State& state) {
  const std::vector<std::uint8_t>& block = Block();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    Load(block);
    // clear() keeps the capacity, so later iterations can save without growing the vector again.
    out.clear();
    EncodeGameDataBlock(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
  state.counters["block_bytes"] = static_cast<double>(block.size());
}
BENCHMARK(BM_LoadAndSaveUntouched)->Unit(benchmark::kMillisecond);

void BM_LoadAndSaveAllChanged(benchmark::State& state) {
  const std::vector<std::uint8_t>& block = Block();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    Load(block);
    // No value is altered: asking each section for write access is enough to have it encoded
    // again. It has to be repeated after each Load, which brings the sections back to the
    // untouched block.
    data::ivalue_section().modify();
    data::fvalue_section().modify();
    data::svalue_section().modify();
    data::player_progress_section().modify();
    data::entered_players_section().modify();
    data::active_valets_section().modify();
    data::capture_counts_section().modify();
    data::valet_youriki_section().modify();
    data::youriki_ranks_section().modify();
    data::streak_rolls_section().modify();
    data::kill_section().modify();
    data::best_experience_section().modify();
    data::latest_result_section().modify();
    out.clear();
    EncodeGameDataBlock(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
  state.counters["block_bytes"] = static_cast<double>(block.size());
}
BENCHMARK(BM_LoadAndSaveAllChanged)->Unit(benchmark::kMillisecond);

void BM_ParseBlock(benchmark::State& state) {
  const std::vector<std::uint8_t>& block = Block();
  for (auto _ : state) {
    const std::uint8_t* position = block.data();
    packed_node_t root = packed_node_t::read(position, block.data() + block.size(), false);
    // The root dies at the end of the iteration, so freeing the tree is part of the time.
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
  state.counters["block_bytes"] = static_cast<double>(block.size());
}
BENCHMARK(BM_ParseBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
