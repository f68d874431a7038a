// The sample battle's first floor set up as its battle script sets it up: the battle process
// with a new system, the floor and its stratum, whose stage is thousands of small field parts.
// Once without a device, as the battle's tests load it (every part fails its preparation), and
// once on the headless device as the game loads it; the parts placed are counted. The floor's
// release, the battle's end that frees every part, is timed apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle_records/bt_config.h"
#include "bench/support/bench_device.h"
#include "bench/support/sample_archive.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "model/skinning/skinning_pool.h"
#include "tests/scene/scene_fakes.h"

namespace {

namespace battle = velkor::battle;

constexpr bench_support::DeviceSettings kDevice{1280, 720, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE};
constexpr std::int32_t kPlayer = 10;

// The floor's stage parts, or -1 when the floor did not start.
int StartFirstFloor() {
  battle::config().reset();
  ResetGameData();
  velkor::data::entered_players_section().modify() = {kPlayer};
  velkor::data::set_ivalue(0, kPlayer);
  battle::battle_process().start([] { return battle::make_system(true, false); });
  battle::system_t* system = battle::current_system();
  if (system == nullptr || battle::init_floor(1001, 0, 0, false) != 0x25000001 || !system->load_stratum(false))
    return -1;
  return system->implement ? static_cast<int>(system->implement->models.size()) : 0;
}

void EndFloor() {
  battle::battle_process().release_body();
  ResetGameData();
  battle::config().reset();
}

// Loads and releases the sample's first floor over and over, timing either the loads or the
// releases.
void RunSampleFirstFloor(benchmark::State& state, bool timeTheRelease) {
  const bool withDevice = state.range(0) != 0;
  std::optional<bench_support::ScopedDevice> device;
  if (withDevice) device.emplace(kDevice);
  if ((device && !device->ok()) || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  const scene_test::ScopedFakes fakes;
  int parts = 0;
  for (auto _ : state) {
    if (timeTheRelease) state.PauseTiming();
    parts = StartFirstFloor();
    if (parts < 0) {
      state.SkipWithError("the sample's first floor did not start");
      break;
    }
    if (timeTheRelease) {
      state.ResumeTiming();
      EndFloor();
    } else {
      state.PauseTiming();
      EndFloor();
      state.ResumeTiming();
    }
  }
  state.counters[timeTheRelease ? "parts_released" : "parts_placed"] = parts;
  if (device) ShutdownModelObjects();
}

void BM_SampleFirstFloorLoad(benchmark::State& state) { RunSampleFirstFloor(state, false); }
BENCHMARK(BM_SampleFirstFloorLoad)->ArgName("device")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SampleFirstFloorRelease(benchmark::State& state) { RunSampleFirstFloor(state, true); }
// Each release needs a load, which takes far longer than the release: a few iterations do.
BENCHMARK(BM_SampleFirstFloorRelease)
    ->ArgName("device")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
