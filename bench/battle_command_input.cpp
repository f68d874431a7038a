// One input pass of the battle's top node in its command wait, with 200 units on the floor and a
// direction key held that cannot step (the guide is kept for the facing): the binding samples,
// the press buffering, the pointer pick, the readers, the hover marker and the attack preview.
// The allocations of a pass after the first are counted (none are expected).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/command/command_dispatch.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle/main/command_hooks.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/stratum/grid.h"
#include "data/keys/key_config.h"
#include "data/sections/game_data_reset.h"
#include "device/input/input_application.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"
#include "tests/battle/plain_unit.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;

HWND BenchWindow() {
  static int object;
  return reinterpret_cast<HWND>(&object);
}

void BM_CommandInputPass(benchmark::State& state) {
  scene_test::ScopedFakes fakes;
  ResetGameData();
  DIApplication::SetActiveWindowQuery(BenchWindow);
  platform::input::SetRawInputRefused(true);
  DIApplication::Initialize(BenchWindow(), {});
  DIApplication::SetMouseDevice();
  DIApplication::SetKeyboardDevice();
  velkor::data::KEYCFG defaults;
  defaults.set_defaults();
  velkor::data::KEYCFG::instance().assign(std::move(defaults));

  battle_process().start([] { return make_system(true, false); });
  system_t& system = *current_system();
  set_grid_size(64, 64);
  install_main_node();
  install_turn_logic({});
  install_command_input();

  std::vector<velkor::info::unitinf_t> infos(200, velkor::info::unitinf_t{});
  for (velkor::info::unitinf_t& info : infos) reinterpret_cast<std::uint8_t*>(&info)[16] = 1;  // one cell
  for (std::int32_t i = 0; i < 200; ++i) {
    unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &infos[static_cast<std::size_t>(i)];
    args.cell = i == 0 ? grid_point_t{10, 10} : grid_point_t{i % 60, 20 + i / 60};
    args.type = i == 0 ? 1 : 0;
    auto unit = std::make_shared<battle_test::TestUnit>(args);
    system.units[unit->serial] = std::move(unit);
  }
  std::shared_ptr<main_t> node = controller_hooks().make_main(system, nullptr);
  system.controller = node;
  system.turn.words[0] = system.turn.step_count;
  system.turn.words[1] = system.turn.turn_count;

  velkor::inputter::state_t frame;
  frame.active = frame.focused = frame.topmost = true;
  frame.cursor = system.cursor;
  DIApplication::HandleMessage(platform::win::WM_KEYDOWN, 0x27, 0);
  auto pass = [&] {
    DIApplication::Poll();
    system.input_info->update();
    frame.fresh = true;
    node->input(frame);
  };
  for (int warm = 0; warm < 3; ++warm) pass();

  long allocations = 0;
  std::int64_t passes = 0;
  for (auto _ : state) {
    test_support::AllocationCount count;
    pass();
    allocations += count.count();
    ++passes;
  }
  state.counters["allocations_per_pass"] = passes > 0 ? static_cast<double>(allocations) / passes : 0.0;

  node.reset();
  system.controller.reset();
  install_command_hooks({});
  battle_process().release_body();
  DIApplication::Terminate();
  platform::input::SetRawInputRefused(false);
  DIApplication::SetActiveWindowQuery(nullptr);
  ResetGameData();
}
BENCHMARK(BM_CommandInputPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
