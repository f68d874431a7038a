// A battle's field frame: the sample stage "STAGE\SMP01" over a floor of two rooms joined by a
// passage, loaded into a 3D scene node and drawn through the core's draw step on the headless
// device, with the shadow maps, the water reflection and glare on beside the same frame with
// them off (frames per second, allocations per frame after the first).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "model/field/field_render_links.h"
#include "model/skinning/skinning_pool.h"
#include "model/stage/stage_field_parts.h"
#include "model/stage/stage_loader.h"
#include "platform/sync/event.h"
#include "scene3d/has_3d.h"
#include "scene/core/core.h"
#include "scene/process/process.h"
#include "vlib/files/pak_archive.h"

namespace {

constexpr bench_support::DeviceSettings kDevice{1280, 720, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

bool MountSampleArchive() {
  static const bool mounted = [] {
    platform::sync::Event ready(true, false);
    const std::wstring path = std::filesystem::path(MARROWEN_SAMPLE_PAK).wstring();
    if (!MountArchive(path.c_str(), &ready)) return false;
    ready.wait(platform::sync::kInfinite);
    return true;
  }();
  return mounted;
}

// Two rooms of three by two cells, a passage between them, inside a wall of one cell.
SStageGrid TwoRooms() {
  const std::vector<std::string> rows = {
      "##########",
      "#111##222#",
      "#111==222#",
      "#111##222#",
      "##########",
  };
  SStageGrid grid;
  grid.width = static_cast<int32_t>(rows.front().size());
  grid.height = static_cast<int32_t>(rows.size());
  for (const std::string& row : rows) {
    for (const char c : row) {
      if (c == '#') grid.cells.push_back({1, 0, false});
      else if (c == '=') grid.cells.push_back({2, -1, true});
      else grid.cells.push_back({3, c - '0', true});
    }
  }
  return grid;
}

void UseFeatures(bool on) {
  velkor::field::render_settings_links_t links;
  links.reflect_level = [on] { return on ? 1 : 0; };
  links.glare_enable = [on] { return on; };
  links.shadow_enable = [on] { return on; };
  velkor::field::set_render_settings_links(std::move(links));
}

void BM_SampleStageFrame(benchmark::State& state) {
  const bool features = state.range(0) != 0;
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !MountSampleArchive()) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  UseFeatures(features);
  CProcess process("Battle");
  auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  auto node = std::make_unique<velkor::core::has_3d_t>(core.get());
  core->has_3d = node.get();
  core->activate();
  auto token = std::make_shared<int>(1);
  core->life->tokens.push_back(token);
  const SStageGrid grid = TwoRooms();
  bool complete = false;
  node->implement->load_field([&](velkor::core::has_3d_t::loader_args_t& args) {
    CStageFieldParts parts(*args.map, &args.state->base, *args.models);
    SStageWork work{&args.state->base, &parts};
    complete = LoadStageModels(work, grid, {1, 2, 3, 4}, 2, "STAGE", "SMP01", 0);
    return complete;
  });
  if (node->implement->models.empty()) {
    state.SkipWithError("the sample stage did not load");
    return;
  }
  auto frame = [&] {
    core->advance_step(&process, false, 1.0 / 60);
    device.device()->BeginScene();
    core->draw_step(&process);
    device.device()->EndScene();
    device.device()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  frame();
  frame();
  const long frames = bench_support::RunCountedFrames(state, frame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["models"] = static_cast<double>(node->implement->models.size());
  node.reset();
  core.reset();
  velkor::field::set_render_settings_links({});
}
BENCHMARK(BM_SampleStageFrame)->ArgName("shadows_reflection_glare")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
