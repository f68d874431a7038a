/*
 * Pushes SDL events and checks the packets that reach a registered callback. Collect appends them
 * to the shared list received, which the fixture clears before each test and the table loops clear
 * before each case. Packets are expected as soon as the push returns, with no event loop in
 * between. Keyboard and mouse are registered separately and only while SDL's events run, so the
 * fixture starts those first and removes both devices before stopping them.
 */
#include "platform/input/raw_input.h"
#include "tests/support/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace input = platform::input;
using test_support::PushButton;
using test_support::PushKey;
using test_support::PushWheel;

namespace {

std::vector<input::RawInput> received;

void Collect(const input::RawInput& packet) { received.push_back(packet); }

class RawInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    received.clear();
  }
  // Registrations last beyond a test unless removed, so both devices are removed even if a test
  // used one or none. The flush keeps events left in the queue from reaching a later test.
  void TearDown() override {
    input::RemoveRawInputDevice(input::RawDevice::Keyboard);
    input::RemoveRawInputDevice(input::RawDevice::Mouse);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

};

// The virtual key does not tell the sides apart: right Ctrl gives 0x11 with the E0 flag, and right
// Shift gives 0x10 with its own scan code 0x36. A release keeps the make code of the press and
// adds the break flag.
TEST_F(RawInput, KeyEventsBecomeKeyboardPacketsWithScanCodeAndPrefix) {
  ASSERT_EQ(input::RegisterRawInputDevice(input::RawDevice::Keyboard, Collect), 0u);
  struct Case {
    SDL_Scancode scancode;
    bool down;
    uint16_t make_code;
    uint16_t flags;
    uint16_t virtual_key;
  } cases[] = {
      {SDL_SCANCODE_A, true, 0x1E, 0, 'A'},
      {SDL_SCANCODE_A, false, 0x1E, input::kRawKeyBreak, 'A'},
      {SDL_SCANCODE_KP_ENTER, true, 0x1C, input::kRawKeyE0, 0x0D},
      {SDL_SCANCODE_RCTRL, false, 0x1D, input::kRawKeyE0 | input::kRawKeyBreak, 0x11},
      {SDL_SCANCODE_RSHIFT, true, 0x36, 0, 0x10},
      {SDL_SCANCODE_UP, true, 0x48, input::kRawKeyE0, 0x26},
  };
  for (const Case& c : cases) {
    received.clear();
    PushKey(c.scancode, c.down);
    ASSERT_EQ(received.size(), 1u) << c.scancode;
    EXPECT_EQ(received[0].type, input::RawDevice::Keyboard);
    EXPECT_EQ(received[0].keyboard.make_code, c.make_code) << c.scancode;
    EXPECT_EQ(received[0].keyboard.flags, c.flags) << c.scancode;
    EXPECT_EQ(received[0].keyboard.virtual_key, c.virtual_key) << c.scancode;
  }
}

// Three reasons for silence: a key with no code to send, a device that was not registered, and a
// device that was removed again.
TEST_F(RawInput, KeysWithoutACodeAndUnregisteredDevicesSendNothing) {
  ASSERT_EQ(input::RegisterRawInputDevice(input::RawDevice::Keyboard, Collect), 0u);
  PushKey(SDL_SCANCODE_F20, true);
  PushButton(SDL_BUTTON_LEFT, true);  // the mouse is not registered
  EXPECT_TRUE(received.empty());

  input::RemoveRawInputDevice(input::RawDevice::Keyboard);
  PushKey(SDL_SCANCODE_A, true);
  EXPECT_TRUE(received.empty());
}

TEST_F(RawInput, MouseEventsBecomePhysicalButtonFlagsMovementAndWheel) {
  ASSERT_EQ(input::RegisterRawInputDevice(input::RawDevice::Mouse, Collect), 0u);
  // Only the relative movement is filled in, since the packet carries distances and not positions.
  // A plain movement must leave the button flags at zero.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = -7;
  motion.motion.yrel = 12;
  SDL_PushEvent(&motion);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].type, input::RawDevice::Mouse);
  EXPECT_EQ(received[0].mouse.last_x, -7);
  EXPECT_EQ(received[0].mouse.last_y, 12);
  EXPECT_EQ(received[0].mouse.button_flags, 0);

  // Press and release have separate flags, and a packet carries just the one that changed. SDL's
  // X1 and X2 are buttons 4 and 5 here.
  struct ButtonCase {
    uint8_t button;
    bool down;
    uint16_t flag;
  } buttons[] = {
      {SDL_BUTTON_LEFT, true, input::kRawMouseLeftDown},
      {SDL_BUTTON_LEFT, false, input::kRawMouseLeftUp},
      {SDL_BUTTON_RIGHT, true, input::kRawMouseRightDown},
      {SDL_BUTTON_MIDDLE, false, input::kRawMouseMiddleUp},
      {SDL_BUTTON_X1, true, input::kRawMouseButton4Down},
      {SDL_BUTTON_X2, false, input::kRawMouseButton5Up},
  };
  for (const ButtonCase& c : buttons) {
    received.clear();
    PushButton(c.button, c.down);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].mouse.button_flags, c.flag) << int{c.button};
  }

  // One notch is 120 units, so -2.0 gives -240 and half a notch gives 60. A flipped wheel reports
  // the opposite sign, which is undone: 1.0 becomes -120.
  struct WheelCase {
    float y;
    bool flipped;
    int32_t wheel;
  } wheels[] = {{1.0f, false, 120}, {-2.0f, false, -240}, {1.0f, true, -120}, {0.5f, false, 60}};
  for (const WheelCase& c : wheels) {
    received.clear();
    PushWheel(c.y, 0.0f, c.flipped);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].mouse.button_flags, input::kRawMouseWheel);
    EXPECT_EQ(received[0].mouse.wheel, c.wheel) << c.y;
  }

  // A sideways wheel is not the wheel the game reads.
  received.clear();
  PushWheel(0.0f, 1.0f);
  EXPECT_TRUE(received.empty());
}

// A refused registration leaves nothing behind, so the first key sends no packet. Lifting the
// refusal does not register the device by itself; the caller must try again. The final count of 1
// shows that the earlier key is not delivered late.
TEST_F(RawInput, RegistrationFailsWhileRefused) {
  input::SetRawInputRefused(true);
  EXPECT_EQ(input::RegisterRawInputDevice(input::RawDevice::Keyboard, Collect), input::kErrorNotReady);
  // The refusal is shared by the whole process and must be lifted before the test ends, or later
  // registrations would fail.
  input::SetRawInputRefused(false);
  PushKey(SDL_SCANCODE_A, true);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(input::RegisterRawInputDevice(input::RawDevice::Keyboard, Collect), 0u);
  PushKey(SDL_SCANCODE_A, true);
  EXPECT_EQ(received.size(), 1u);
}

// Uses no fixture because the fixture would start SDL's events. It is skipped if something else in
// the process already runs them.
TEST(RawInputWithoutEvents, RegistrationFailsWhenSdlEventsAreNotRunning) {
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << "SDL's events are running in this process";
  EXPECT_EQ(input::RegisterRawInputDevice(input::RawDevice::Mouse, Collect), input::kErrorNotReady);
}

}  // namespace
