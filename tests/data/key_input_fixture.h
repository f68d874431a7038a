#pragma once
// The input system on the fake window for the key configuration's tests: keys arrive as key
// messages, pad buttons from a virtual controller, and each Frame() is one poll.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "device/input/input_application.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"
#include "tests/support/fake_window.h"
#include "tests/support/sdl_events.h"

namespace key_test {

class KeyInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test_support::StartInputOnFakeWindow()); }
  void TearDown() override {
    DetachPad();
    DIApplication::Terminate();
    platform::input::SetRawInputRefused(false);
    DIApplication::SetActiveWindowQuery(nullptr);
  }

  static void Key(uint32_t key, bool down) {
    DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, key, 0);
  }
  // Key events, then one poll.
  static void Frame(std::initializer_list<std::pair<uint32_t, bool>> keys = {}) {
    for (const auto& [key, down] : keys) Key(key, down);
    DIApplication::Poll();
  }
  // A virtual controller as the pad (its buttons A, B, X, Y are pad buttons 0-3).
  void UseController() {
    pad_ = test_support::OpenController();
    ASSERT_NE(pad_, nullptr);
    ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  }
  // A joystick that is no controller as the pad (the DirectInput path).
  void UseJoystick() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_ARCADE_STICK;
    desc.naxes = 2;
    desc.nbuttons = 8;
    desc.name = "test stick";
    pad_ = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
    ASSERT_NE(pad_, nullptr);
    ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  }
  void DetachPad() {
    if (pad_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
    SDL_JoystickClose(pad_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    pad_ = nullptr;
  }
  void PadButton(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0);
  }
  void PadTrigger(bool held) {
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, held ? 32767 : -32768);
  }

  SDL_Joystick* pad_ = nullptr;
};

}  // namespace key_test
