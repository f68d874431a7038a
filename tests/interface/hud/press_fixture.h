#pragma once
// A battle core with the input system on the fake window: presses go in as key and mouse
// messages or as buttons of a virtual pad, each frame polls the devices and runs the core's
// input and advance passes, and the sound cues the core's nodes play are recorded.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/input/input_application.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "scene/node/frame_state.h"
#include "scene/node/pre_shared.h"
#include "tests/support/fake_window.h"
#include "tests/support/sdl_events.h"

namespace press_test {

class PressFixture : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(test_support::StartInputOnFakeWindow());
    velkor::scene_links::shell_links_t links;
    links.play_effect = [this](const char* name) { cues_.emplace_back(name); };
    velkor::scene_links::set_shell_links(std::move(links));
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    core_->state->foreground = true;  // the hold-off applies only to a window in front
  }
  void TearDown() override {
    core_.reset();
    if (pad_ != nullptr) test_support::CloseController(std::exchange(pad_, nullptr));
    DIApplication::Terminate();
    platform::input::SetRawInputRefused(false);
    DIApplication::SetActiveWindowQuery(nullptr);
    velkor::scene_links::restore_default_links();
  }

  static void Key(std::uint32_t key, bool down) {
    DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, key, 0);
  }
  // The Enter key of the numeric keypad: Enter's scan code with the extended-key bit.
  static void KeypadEnter(bool down) {
    DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, 0x0D,
                                 (0x1C << 16) | (1 << 24));
  }
  static void Mouse(std::uint32_t button, bool down) {
    namespace win = platform::win;
    const win::UINT message = button == 0 ? (down ? win::WM_LBUTTONDOWN : win::WM_LBUTTONUP)
                                          : (down ? win::WM_RBUTTONDOWN : win::WM_RBUTTONUP);
    DIApplication::HandleMessage(message, 0, 0);
  }
  // Pad buttons counted from 1: A, B, X, Y of the virtual controller.
  void Pad(std::uint32_t button, bool down) {
    UsePad();
    SDL_JoystickSetVirtualButton(pad_, static_cast<int>(button - 1), down ? 1 : 0);
  }
  void HoldTrigger(bool held) {
    UsePad();
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, held ? 32767 : -32768);
  }
  void UsePad() {
    if (pad_ != nullptr) return;
    pad_ = test_support::OpenController();
    ASSERT_NE(pad_, nullptr);
    ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  }

  // One frame: a poll, then the input and advance passes. False when input was consumed.
  bool Frame(double elapsed = 1.0 / 60.0, bool running = true, bool focused = true, bool fresh = true) {
    DIApplication::Poll();
    velkor::inputter::state_t state;
    state.running = running;
    state.focused = focused;
    state.topmost = true;
    state.active = true;
    state.dt = elapsed;
    state.elapsed = running ? elapsed : 0.0;
    state.fresh = fresh;
    state.inputs = core_->inputs.get();
    core_->state->current_state = &state;
    core_->inputs->input(state);
    core_->advancers->advance_all(state);
    core_->state->current_state = nullptr;
    core_->deferred.clear();  // the core's safe point
    return state.fresh;
  }
  bool HeldOff() const { return core_->state->suppress_input && core_->state->settle == 0.25; }

  std::shared_ptr<velkor::core::core_t> core_;
  std::vector<std::string> cues_;
  SDL_Joystick* pad_ = nullptr;
};

}  // namespace press_test
