// The scene's hot paths: a pass over 10,000 live nodes beside a plain loop over the same weak
// pointers, the first (sorting) draw after 10,000 inserts, and one core frame with 1,000 draw
// nodes, counting the allocations of a frame after the first.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/counted_frames.h"
#include "scene/core/core.h"
#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/process/process.h"

namespace {

class Counter : public velkor::advancer::node_t {
 public:
  // The running total gives the call a lasting effect. Both advancing benchmarks do this same
  // work, so their difference is the cost of reaching the nodes.
  void advance(const velkor::inputter::state_t& state) override { total += state.elapsed; }
  double total = 0.0;
};

class Quad : public velkor::draw::node_t {
 public:
  explicit Quad(int priority) : velkor::draw::node_t(priority, 0.0f) {}
  void draw(const velkor::draw::bone_t& context) override { benchmark::DoNotOptimize(context.alpha); }
};

constexpr int kNodes = 10000;

void BM_CallEachLiveNodes(benchmark::State& state) {
  std::vector<std::shared_ptr<Counter>> owners;
  velkor::advancer::container_t container;
  for (int i = 0; i < kNodes; ++i) container.insert(owners.emplace_back(std::make_shared<Counter>()));
  velkor::inputter::state_t frame;
  frame.elapsed = 1.0 / 60.0;
  for (auto _ : state) {
    container.call_each([&frame](velkor::advancer::node_t& node) { node.advance(frame); });
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_CallEachLiveNodes);

void BM_PlainLoopLockingWeakPointers(benchmark::State& state) {
  std::vector<std::shared_ptr<Counter>> owners;
  std::vector<std::weak_ptr<velkor::advancer::node_t>> weak;
  // The weak pointers keep no node alive: without owners every lock below would answer null and
  // the loop would time no advancing.
  for (int i = 0; i < kNodes; ++i) weak.emplace_back(owners.emplace_back(std::make_shared<Counter>()));
  velkor::inputter::state_t frame;
  frame.elapsed = 1.0 / 60.0;
  for (auto _ : state) {
    for (const auto& entry : weak) {
      // lock() takes a strong reference and drops it again for each node, which is part of the
      // price being compared.
      if (auto node = entry.lock()) node->advance(frame);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainLoopLockingWeakPointers);

void BM_FirstDrawAfterInserts(benchmark::State& state) {
  const velkor::draw::bone_t root(velkor::graphic::identity_matrix(), 0, 1, -1, 1, true, 1.0);
  for (auto _ : state) {
    // The container is built anew for each iteration with the clock stopped, because a second draw
    // of the same container would no longer be the first after the inserts.
    state.PauseTiming();
    std::vector<std::shared_ptr<Quad>> owners;
    owners.reserve(kNodes);
    auto container = std::make_unique<velkor::draw::container_t>();
    // 7919 leaves 47 modulo 64, an odd step, so 64 consecutive nodes take all priorities from -32
    // to 31 once: i = 0, 1, 2 give -32, 15, -2. With 10,000 nodes a priority is held by 156 or 157
    // of them.
    for (int i = 0; i < kNodes; ++i) {
      // A spread of priorities with many ties, as screens have.
      container->insert(owners.emplace_back(std::make_shared<Quad>((i * 7919) % 64 - 32)));
    }
    state.ResumeTiming();
    container->draw_sorted(root);
    state.PauseTiming();
    // Released with the clock stopped, so that freeing 10,000 nodes is not counted as drawing.
    container.reset();
    owners.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_FirstDrawAfterInserts)->Unit(benchmark::kMicrosecond);

void BM_CoreFrameWithDrawNodes(benchmark::State& state) {
  CProcess process("Camp");
  auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  core->state->skip_once = false;
  auto token = std::make_shared<int>(1);
  core->life->tokens.push_back(token);
  std::vector<std::shared_ptr<Quad>> owners;
  // Sixteen priorities are shared by 1,000 nodes, 62 or 63 to a priority.
  for (int i = 0; i < 1000; ++i) core->draws->insert(owners.emplace_back(std::make_shared<Quad>(i % 16)));
  auto counter = std::make_shared<Counter>();
  core->advancers->insert(counter);
  // The first frame sorts and settles the storage.
  core->advance_step(&process, false, 1.0 / 60.0);
  core->draw_step(&process);
  // Advancing and drawing are timed together, in the order of the warm frame above.
  bench_support::RunCountedFrames(state, [&] {
    core->advance_step(&process, false, 1.0 / 60.0);
    core->draw_step(&process);
  });
  owners.clear();
  core.reset();
}
BENCHMARK(BM_CoreFrameWithDrawNodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
