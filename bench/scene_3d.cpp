// The 3D scene's frame: the render pass sequence without a field over 1,000 render nodes through
// the core's draw step on the headless device (frames per second, allocations per frame after
// the first), and a 2,000-quad round-shadow batch drawn with the fog fade beside the same batch
// drawn without it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "scene3d/shadow.h"
#include "scene/core/core.h"
#include "scene/process/process.h"

namespace {

// Sets the back buffer's size and also the aspect ratio of the shadow benchmark's projection, so
// the two stay in step.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8,
                                                D3DPRESENT_INTERVAL_IMMEDIATE};

// render() only hands the pass to DoNotOptimize, so beyond the device calls a frame costs the
// core's sequencing of the nodes, not drawing.
class Node : public velkor::render::node_t {
 public:
  explicit Node(float depth) { this->depth = depth; }
  void render(velkor::render::context_t& context) override { benchmark::DoNotOptimize(context.pass); }
};

void BM_SequenceWithoutField1000Nodes(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  CProcess process("Battle");
  auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  auto node = std::make_unique<velkor::core::has_3d_t>(core.get());
  core->has_3d = node.get();
  core->activate();
  auto token = std::make_shared<int>(1);
  core->life->tokens.push_back(token);
  std::vector<std::shared_ptr<Node>> owners;
  // Depths run from 0 to 36 and repeat: depth 0 falls to 28 nodes and the others to 27, so
  // ordering by depth meets long ties.
  for (int i = 0; i < 1000; ++i) node->renders->insert(owners.emplace_back(std::make_shared<Node>(static_cast<float>(i % 37))));
  auto frame = [&] {
    device.device()->BeginScene();
    core->draw_step(&process);
    device.device()->EndScene();
    device.device()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  frame();
  const long frames = bench_support::RunCountedFrames(state, frame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  // The order matters: node was built on the raw core pointer, so it goes while core still stands.
  // The device, declared first, outlives them all.
  owners.clear();
  node.reset();
  core.reset();
}
BENCHMARK(BM_SequenceWithoutField1000Nodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Render states are 32-bit integers, yet the fog distances are read as floats, so the bits are
// passed unchanged; a numeric cast would turn 150.0f into 150 instead of 0x43160000.
uint32_t float_bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// 2,000 ground quads spread over a 200 x 200 area; argument 1 draws them through the fog fade.
void BM_ShadowBatch2000Quads(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  const bool fogged = state.range(0) != 0;
  IDirect3DDevice9Ex* d = device.device();
  const D3DXVECTOR3 eye(0, 150, -150), at(0, 0, 0), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetPerspective(0.8f, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_FOGENABLE, fogged ? 1 : 0);
  d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // The origin lies about 212 units from the eye, so linear fog leaves it (300 - 212) / 150,
  // roughly 0.59, of its own colour.
  d->SetRenderState(D3DRS_FOGSTART, float_bits(150.0f));
  d->SetRenderState(D3DRS_FOGEND, float_bits(300.0f));
  velkor::core::ROUND_SHADOW::shadow_t batch(nullptr);
  std::vector<std::weak_ptr<velkor::core::SHADOW::shadow_t>> shadows;
  // The batch lives on the stack, so the empty deleter keeps shared_ptr from freeing it. shared
  // must stay in scope, since shadows holds only a weak pointer that would otherwise expire.
  auto shared = std::shared_ptr<velkor::core::SHADOW::shadow_t>(&batch, [](velkor::core::SHADOW::shadow_t*) {});
  shadows.push_back(shared);
  std::vector<velkor::graphic::shadow_vertex_t> quads;
  // The fixed seed gives both arguments the same quads. It must not be zero, because the xorshift
  // steps turn zero into zero.
  uint32_t seed = 0x2545F491;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (int i = 0; i < 2000; ++i) {
    const float x = static_cast<float>(next() % 200) - 100.0f;
    const float z = static_cast<float>(next() % 200) - 100.0f;
    const uint32_t colour = 0x80FFFFFFu;
    // Bit 0 of corner picks the x side and bit 1 the z side: corner 0 is (-2, +2), 1 is (+2, +2),
    // 2 is (-2, -2) and 3 is (+2, -2).
    for (int corner = 0; corner < 4; ++corner) {
      velkor::graphic::shadow_vertex_t v{};
      v.x = x + (corner & 1 ? 2.0f : -2.0f);
      v.y = 0.0f;
      v.z = z + (corner & 2 ? -2.0f : 2.0f);
      v.diffuse = colour;
      v.u = corner & 1 ? 1.0f : 0.0f;
      v.v = corner & 2 ? 1.0f : 0.0f;
      quads.push_back(v);
    }
  }
  // The two triangles share the edge 1-2 and turn the same way. The numbers count from the first
  // of the four vertices passed along with them.
  const uint16_t quad_indices[6] = {0, 1, 2, 2, 1, 3};
  int stamp = 0;
  auto frame = [&] {
    for (int i = 0; i < 2000; ++i) batch.append(&quads[static_cast<size_t>(i) * 4], 4, quad_indices, 6);
    velkor::render::context_t context{&velkor::render::current_view.capture, 0, ++stamp, fogged, false};
    d->BeginScene();
    velkor::core::SHADOW::shadow_pass(shadows, context);
    d->EndScene();
    d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  frame();
  bench_support::RunCountedFrames(state, frame);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ShadowBatch2000Quads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
