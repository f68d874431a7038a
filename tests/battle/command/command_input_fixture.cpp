/*
 * Connects the battle node to the real input system, with a fake window, a manual clock and a turn
 * logic that records steps. Messages or virtual pad changes go in first; Poll then carries them
 * through the devices to the core's input state, and Pass hands that to the node. Waiting must
 * come before Pass, since it creates the node. Keys, gates and hooks are shared by the process, so
 * both SetUp and TearDown reset them.
 */
#include "tests/battle/command/command_input_fixture.h"

#include "battle/command/command_dispatch.h"
#include "battle/command/read_command.h"
#include "battle/main/command_hooks.h"
#include "battle/main/turn_logic.h"
#include "data/keys/key_config.h"
#include "platform/clock/elapsed_time.h"
#include "platform/input/raw_input.h"
#include "tests/support/fake_window.h"
#include "tests/support/sdl_events.h"
#include "tests/support/idle_turn_logic.h"

namespace command_test {

namespace {

// Fills a separate object and moves it into the shared configuration, so bindings changed by one
// test do not reach the next.
void ResetKeys() {
  velkor::data::KEYCFG defaults;
  defaults.set_defaults();
  velkor::data::KEYCFG::instance().assign(std::move(defaults));
}

}  // namespace

void CommandInputTest::SetUp() {
  MainNodeTest::SetUp();
  platform::clock::ProcessClock().restart();
  GetElapsedTime();
  source_.advance(100.0);
  ASSERT_TRUE(test_support::StartInputOnFakeWindow());
  ResetKeys();
  velkor::battle::drag_gate() = {};
  velkor::battle::hold_after() = 0.0;
  velkor::battle::install_command_input();
  velkor::battle::turn_logic_t logic;
  // step_rule_ is looked up on each call, so a test may set it after SetUp. While it is empty the
  // answer is -1 and no step is made.
  logic.player_step_direction = [this](velkor::battle::system_t&, velkor::battle::unit::unit_t&,
                                       std::int32_t direction, float) {
    return step_rule_ ? step_rule_(direction) : -1;
  };
  logic.step_move = [this](velkor::battle::system_t&, velkor::battle::unit::unit_t&, std::int32_t direction,
                           bool) {
    // Only the direction is recorded; the empty orders give the battle nothing to carry out.
    steps_.push_back(direction);
    return velkor::battle::act::orders_t{};
  };
  velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
  state_.topmost = true;
  state_.fresh = true;
  state_.cursor = system_->cursor;
}

void CommandInputTest::TearDown() {
  // The node and player are released first, while the input system and the installed logic still
  // exist.
  node_.reset();
  player_.reset();
  velkor::battle::install_command_hooks({});
  velkor::battle::drag_gate() = {};
  velkor::battle::hold_after() = 0.0;
  ResetKeys();
  if (pad_ != nullptr) {
    // The instance id must be read while the joystick is open. Detaching needs a device index
    // instead, so the loop finds the index that has this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
    SDL_JoystickClose(pad_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    pad_ = nullptr;
  }
  DIApplication::Terminate();
  platform::input::SetRawInputRefused(false);
  DIApplication::SetActiveWindowQuery(nullptr);
  MainNodeTest::TearDown();
  platform::clock::ProcessClock().restart();
}

void CommandInputTest::Key(std::uint32_t key, bool down) {
  DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, key, 0);
}

void CommandInputTest::Mouse(platform::win::UINT message, platform::win::WPARAM wparam) {
  DIApplication::HandleMessage(message, wparam, 0);
}

void CommandInputTest::UsePad() {
  pad_ = test_support::OpenController();
  ASSERT_NE(pad_, nullptr);
  ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
}

void CommandInputTest::PadButton(SDL_GameControllerButton button, bool down) {
  SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0);
}

void CommandInputTest::PadTriggers(bool left, bool right) {
  // A trigger is an axis, not a button: -32768 is fully released and 32767 fully pressed.
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, left ? 32767 : -32768);
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, right ? 32767 : -32768);
}

void CommandInputTest::Poll() {
  DIApplication::Poll();
  // Runs after the device poll, so the core sees this poll's keys and not the previous ones.
  system_->input_info->update();
}

void CommandInputTest::Waiting(velkor::battle::grid_point_t cell) {
  player_ = AddPlayer(cell);
  MakeNode();
  Settle();
  node_->run_win_flow(state_);
  ASSERT_TRUE(node_->command_wait);
}

void CommandInputTest::Pass() {
  Poll();
  // A started command spends the input by clearing this flag, so it is set again for every pass.
  state_.fresh = true;
  node_->input(state_);
}

}  // namespace command_test
