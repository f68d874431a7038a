// The floor generator (the default parameters, a 10 x 10-cell grid, a plain room), a radar mask
// repaint of a 70 x 70-tile map and the culling of a generated floor's whole grid outline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "battle/stratum/generator/floor_builders.h"
#include "battle/stratum/grid_overlay.h"
#include "battle/stratum/radar_map.h"
#include "vlib/random/random_engine.h"

namespace {

// Times floor building, radar painting and outline culling on ROGUE::CRogueMap objects. The three
// floor benchmarks make a new map inside the timed loop, so its construction and destruction count
// in their figures, while the radar and culling benchmarks prepare one map first and time only the
// work over it. Seed spreads a small counter over four seed words with wrapping unsigned
// arithmetic, and since the counters start again from zero in each call, a repeated run meets the
// same sequence of floors.
velkor::random_seed128_t Seed(std::uint32_t n) { return {n * 2654435761u + 1, n ^ 0x5bd1e995u, 362436069u + n, 521288629u}; }

void BM_DefaultFloor(benchmark::State& state) {
  std::uint32_t n = 0;
  for (auto _ : state) {
    ROGUE::CRogueMap map;
    velkor::stratum::CreateRogueMap(map, 1000, Seed(++n));
    benchmark::DoNotOptimize(map.tiles.data());
  }
  state.counters["floors/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultFloor);

// The steps of the random floor for a record of 10 x 10 cells, 20 rooms of 1 to 3 cells a side.
void BM_TenByTenFloor(benchmark::State& state) {
  std::uint32_t n = 0;
  for (auto _ : state) {
    ROGUE::CRogueMap map;
    // CreateRogueMap takes its seed as an argument, but these steps take none, so the global
    // engine is seeded before the first of them.
    velkor::seed_global_random_engine(Seed(++n));
    if (!map.SplitRect(20, 20, 10, 10, 1, 1, 3, 3) || !map.SetPass() || !map.SetTip(10, 10, 13, 13, 6, 6))
      state.SkipWithError("a floor failed");
    benchmark::DoNotOptimize(map.tiles.data());
  }
  state.counters["floors/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TenByTenFloor);

void BM_PlainFloor(benchmark::State& state) {
  for (auto _ : state) {
    ROGUE::CRogueMap map;
    velkor::stratum::create_plain_floor(map, 21, 15);
    benchmark::DoNotOptimize(map.tiles.data());
  }
  state.counters["floors/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainFloor);

// Counts the fills and draws nothing, so the timing leaves out pixel work.
class CountingCanvas final : public velkor::stratum::radar_canvas_t {
 public:
  void fill(const velkor::stratum::radar_rect_t*, std::uint32_t) override { ++fills; }
  std::size_t fills = 0;
};

void BM_RadarRedraw70(benchmark::State& state) {
  ROGUE::CRogueMap map;
  velkor::stratum::create_plain_floor(map, 66, 65);  // 70 x 70 tiles
  // Marks tiles 0, 3, 6 and so on: 1,634 of the 4,900.
  for (std::size_t i = 0; i < map.tiles.size(); i += 3) map.tiles[i].radar = 2;
  CountingCanvas canvas;
  for (auto _ : state) velkor::stratum::paint_open_map(map, 8, canvas);
  benchmark::DoNotOptimize(canvas.fills);
}
BENCHMARK(BM_RadarRedraw70);

void BM_CullWholeOutline(benchmark::State& state) {
  ROGUE::CRogueMap map;
  velkor::stratum::CreateRogueMap(map, 1000, Seed(7));
  const std::vector<D3DXVECTOR3> segments = velkor::stratum::grid_outline_segments(map);
  D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  D3DXMATRIX transform;
  // The scaling leaves w at 1, so x = 0.2 becomes 1.0, the edge of clip space, and z = 1000
  // becomes a depth of 1.0.
  D3DXMatrixScaling(&transform, 5.0f, 5.0f, 0.001f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(velkor::stratum::visible_primitives(segments, 2, viewport, transform).size());
  }
  // Two points make one segment, the same 2 that is passed to visible_primitives.
  state.counters["segments"] = static_cast<double>(segments.size() / 2);
}
BENCHMARK(BM_CullWholeOutline);

}  // namespace

BENCHMARK_MAIN();
