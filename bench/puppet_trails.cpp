// Puppets' frames: 100 puppets, each swinging a blade that leaves a trail, stepped at 60 steps a
// second and drawn in the trail pass on the headless device (frames per second, allocations per
// frame once every trail has reached its steady length).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "puppet/holder/holder.h"
#include "puppet/locater/locater.h"
#include "puppet/locus.h"
#include "puppet/player.h"
#include "puppet/table/locus_records.h"
#include "puppet/table/table_entry.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"

namespace {

using velkor::puppet::implement_t;
using velkor::puppet::locater_t;

// Runs 100 puppets whose holders swing a point round a fixed hilt, and measures a frame of
// updating them and drawing their trails. Each holder moves its own tip in update, and the
// locaters it makes point straight at its hilt and tip, so a trail reads the new positions without
// being told. Puppets keep plain pointers to the host and the table entry, which therefore have to
// outlive them. The trails are first stepped to full length, then one frame is drawn before
// counting begins.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kPuppets = 100;
constexpr double kStep = 1.0 / 60.0;
// The immediate interval keeps PresentEx from waiting for the display's refresh, which would
// otherwise cap the frame rate.
constexpr bench_support::DeviceSettings kDevice{kWidth, kHeight, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};

// A blade turning about its hilt; the holder's clock turns it.
struct swing_t {
  D3DXVECTOR3 hilt{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 tip{0.0f, 1.0f, 0.0f};
  double clock = 0.0;
};

// Offers a position and nothing else: the other queries return null and decompose reports failure.
class end_locater_t final : public locater_t {
 public:
  explicit end_locater_t(const D3DXVECTOR3* point) : point_(point) {}
  const D3DXMATRIX* matrix() override { return nullptr; }
  const D3DXVECTOR3* position() override { return point_; }
  const D3DXVECTOR3* direction() override { return nullptr; }
  const D3DXVECTOR3* scale() override { return nullptr; }
  const D3DXQUATERNION* rotation() override { return nullptr; }
  const D3DXVECTOR3* translation() override { return nullptr; }
  bool decompose(D3DXVECTOR3*, D3DXQUATERNION*, D3DXVECTOR3*) override { return false; }
  // The clone shares the pointer, so it follows the same moving point and depends on the same
  // holder.
  std::unique_ptr<locater_t> clone() const override { return std::make_unique<end_locater_t>(point_); }

 private:
  // Borrowed from the swing holder, which must stay alive and at the same address while a locater
  // uses it.
  const D3DXVECTOR3* point_;
};

class swing_holder_t final : public velkor::puppet::holder_t {
 public:
  // Sets only the hilt; the tip keeps its default of (0, 1, 0) until the first update places it
  // relative to this hilt.
  explicit swing_holder_t(D3DXVECTOR3 at) { swing_.hilt = at; }
  std::unique_ptr<locater_t> make_locater(std::weak_ptr<implement_t>, const char* name) override {
    // Only the first letter counts: "hilt" gives the hilt, and any other name, an empty one
    // included, gives the tip.
    return std::make_unique<end_locater_t>(name[0] == 'h' ? &swing_.hilt : &swing_.tip);
  }
  void collect_resources(velkor::puppet::resource_list_t&) override {}
  double motion_length(const velkor::string_t&) override { return 0.0; }
  double animation_length(const velkor::string_t&) override { return 0.0; }
  bool play(const velkor::string_t&, bool) override { return false; }
  bool play_at(const velkor::string_t&, double) override { return false; }
  bool play_repeat(const velkor::string_t&, double, std::int32_t) override { return false; }
  void stop() override {}
  void update(double dt) override {
    swing_.clock += dt;
    // The angle swings between -1.5 and 1.5 radians, once in about 2.1 seconds. After one step of
    // 1/60 s it is sin(0.05) * 1.5, about 0.075, which puts the tip near (0.075, 0.997) from the
    // hilt. Sine and cosine of one angle keep the blade one unit long.
    const double angle = std::sin(swing_.clock * 3.0) * 1.5;
    swing_.tip = swing_.hilt + D3DXVECTOR3(static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle)), 0.0f);
  }
  void place(const velkor::puppet::placement_t&) override {}
  void render(const velkor::puppet::render_pass_t&, std::uint32_t, const velkor::puppet::render_param_t&) override {}

 private:
  swing_t swing_;
};

void BM_Trails100Puppets(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok()) {
    state.SkipWithError("no headless device");
    return;
  }
  auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  auto host = std::make_unique<velkor::core::has_3d_t>(core.get());
  implement_t::table_entry_t entry;
  // The order matters: hilt is index 0 and tip index 1, the numbers given to the two ends below.
  entry.locaters = {"hilt", "tip"};
  entry.locus = std::make_unique<implement_t::locus_default_t>();
  entry.locus->first_end = 0;
  entry.locus->second_end = 1;
  implement_t::locus_param_t param;
  param.fade_time = 0.3;
  param.growth_time = 0.2;
  param.end_width = 1.5f;
  param.color = 0xffffc040u;
  // Called once the fields are set and before param is copied into the shared const object; later
  // changes to param would not reach the puppets.
  param.settle();
  const auto shared_param = std::make_shared<const implement_t::locus_param_t>(param);
  implement_t::anime_inf_t no_motion;

  std::vector<std::shared_ptr<implement_t>> puppets;
  for (int i = 0; i < kPuppets; ++i) {
    auto puppet = std::make_shared<implement_t>(1.0f);
    puppet->host = host.get();
    puppet->entry = &entry;
    // Ten columns two units apart and ten rows one unit apart, all at z = 10: puppet 37 has its
    // hilt at (5, -2, 10). The eye at z = -10 looks along +z, so the blades are 20 units ahead.
    puppet->main_holder = std::make_unique<swing_holder_t>(
        D3DXVECTOR3(static_cast<float>(i % 10) * 2.0f - 9.0f, static_cast<float>(i / 10) - 5.0f, 10.0f));
    puppet->player = std::make_unique<implement_t::player_t>(no_motion, 0, false, false,
                                                             std::weak_ptr<implement_t::passive_t>(), 0.0);
    puppet->begin_locus(-1, shared_param);
    puppets.push_back(std::move(puppet));
  }
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 10), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetPerspective(0.8f, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
  D3D_UpdateScreenTransform();
  auto frame = [&] {
    for (const auto& puppet : puppets) puppet->update(kStep);
    device.device()->BeginScene();
    // The view is refreshed first because the context points at its capture, not at a copy.
    velkor::render::current_view.refresh_view();
    velkor::render::context_t context{&velkor::render::current_view.capture, 4, 0, false, false};
    host->renders->render(context);
    device.device()->EndScene();
    device.device()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  };
  // Until the oldest samples are dropped, the trails' storage still grows.
  for (std::size_t i = 0; i <= implement_t::locus_t::kMaximumSamples; ++i) {
    for (const auto& puppet : puppets) puppet->update(kStep);
  }
  frame();
  const long frames = bench_support::RunCountedFrames(state, frame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  // Tears down in reverse order of dependence: puppets point at the host, and the host was built
  // on the core. The device, declared first, goes last.
  puppets.clear();
  host.reset();
  core.reset();
}
BENCHMARK(BM_Trails100Puppets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
