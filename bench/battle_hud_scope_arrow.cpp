// A battle HUD frame with the scope overlay at full strength around a moved opening (argument
// bit 1), a target arrow drawn in its pass (bit 2) and ten pop-ups of the exclamation picture
// held in the middle of their motion (bit 4), beside the same frame without them, on the
// headless device with the sample's opening picture: time per frame and the allocations of a
// warm frame (none expected). The arrow's one-off construction is timed apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "interface/hud/arrow.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/pop_any.h"
#include "interface/hud/shapes.h"
#include "interface/hud/scope.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "scene/node/pre_shared.h"
#include "scene3d/render_view.h"

namespace {

// Times one repeated HUD frame with the overlays that the bits of the argument choose, and the
// building of the arrow's geometry by itself. SetCamera fills the shared current_view first,
// because the render pass points into it and the arrow's camera is built from it. The core
// advances and draws what is registered with it, whereas the arrow is rendered by a direct call
// ahead of the core's sorted draws. State that would drift between frames is pinned, so the
// measured frames repeat the same work.
constexpr std::int32_t kPopPicture = 1011;
constexpr int kPops = 10;
constexpr double kPopAge = 1.0;

constexpr bench_support::DeviceSettings kDevice{1280, 720, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

// Places the eye 75 units from the origin, since 60 and 45 are the legs of a 45-60-75 triangle.
// Without a current device only the shared view is filled, and that is the part ArrowConstruction
// reads.
void SetCamera() {
  velkor::render::current_view.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
  const D3DXVECTOR3 eye(0.0f, 60.0f, -45.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view, projection;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1280.0f / 720.0f, 1.0f, 1000.0f);
  // D3DX multiplies row vectors from the left, so the view comes first and the projection second.
  D3DXMatrixMultiply(&velkor::render::current_view.transform, &view, &projection);
  if (IDirect3DDevice9Ex* device = velkor::graphic::current_device()) {
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }
}

void PopsScopeAndArrowFrame(benchmark::State& state) {
  if (!bench_support::OpenDevice(kDevice)) return state.SkipWithError("no device");
  if (!bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) return state.SkipWithError("no sample archive");
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  SetCamera();
  auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  auto cockpit = std::make_shared<velkor::Interface::cockpit_t>(nullptr);
  // The cockpit gets a plain pointer that owns nothing. As a local declared after the core, it is
  // released before it.
  cockpit->core = core.get();
  const bool with_scope = (state.range(0) & 1) != 0;
  const bool with_arrow = (state.range(0) & 2) != 0;
  const bool with_pops = (state.range(0) & 4) != 0;
  // A local of the whole function, so it lives through the warm and the measured frames.
  auto holder = std::make_shared<int>(0);
  if (with_scope) {
    // The cockpit's scope_overlay is a weak reference, so the overlay has to be made by this call
    // before it can be locked and given its focus.
    cockpit->scope(2, holder, true);
    // A held camera with the focus actor off centre: the moved copy is laid out every frame.
    cockpit->scope_overlay.lock()->focus = {[] { return false; }, [] { return D3DXVECTOR2(40.0f, -12.0f); }};
  }
  // Built even when bit 2 is off, because the triangle counter at the end reads its geometry; the
  // bit decides only whether it is rendered.
  velkor::Interface::arrow_t arrow(velkor::Interface::kArrowRed, {-15.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 10.0f}, 5.0f);

  std::vector<std::shared_ptr<velkor::Interface::POP_ANY::pop_any_t>> pops;
  // Lays the pop-ups out in two rows of five: number 7 goes to column 2, row 1.
  for (int i = 0; with_pops && i < kPops; ++i) {
    pops.push_back(velkor::Interface::POP_ANY::make_pop_image(
        *core, {i % 5, i / 5}, std::make_shared<velkor::Interface::POP_ANY::image_shape_t>(*core, kPopPicture)));
  }
  velkor::inputter::state_t frame_state;
  frame_state.running = true;
  // A fixed step in place of measured time, so animation moves equally far per frame however fast
  // the machine is.
  frame_state.dt = frame_state.elapsed = 1.0 / 60.0;
  velkor::draw::bone_t root(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0);
  velkor::render::context_t pass{&velkor::render::current_view.capture, velkor::Interface::arrow_t::drawn_pass, 0,
                                 false, false};
  auto run_frame = [&] {
    // Set back before the advance, so the pop-ups start each frame from the same age and do not
    // play to their end during a long run.
    for (const auto& pop : pops) pop->age = kPopAge;
    core->advancers->advance_all(frame_state);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF406080, 1.0f, 0);
    device->BeginScene();
    if (with_arrow) arrow.render(pass);
    core->draws->prepare_all(root);
    {
      // The inner block ends this guard before EndScene, so its destructor runs while the scene is
      // still open.
      const velkor::graphic::screen_state_guard_t screen;
      root.apply_guards();
      core->draws->draw_sorted(root);
    }
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  // Thirty untimed frames, half a second of animation time, take the first-use costs before
  // counting starts.
  for (int warm = 0; warm < 30; ++warm) run_frame();
  bench_support::RunCountedFrames(state, run_frame);
  state.counters["arrow_triangles"] = static_cast<double>(arrow.geometry.indices.size() / 3);
  state.counters["pops"] = static_cast<double>(pops.size());
}
// Runs the bare frame, each overlay alone, and 7 = 1 + 2 + 4 for all three together.
BENCHMARK(PopsScopeAndArrowFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

void ArrowConstruction(benchmark::State& state) {
  SetCamera();
  const velkor::Interface::arrow_camera_t camera{velkor::render::current_view.viewport,
                                                 velkor::render::current_view.transform, 1.0f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(velkor::Interface::build_arrow_geometry(velkor::Interface::kArrowRed, {-15.0f, 0.0f, 0.0f},
                                                                     {20.0f, 0.0f, 10.0f}, 5.0f, camera));
  }
}
BENCHMARK(ArrowConstruction)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
