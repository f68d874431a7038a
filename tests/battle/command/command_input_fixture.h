#pragma once
// A battle whose top node reads its commands from real key and mouse messages of the input
// system on the fake window, with a clock the test moves and the key configuration's defaults.
#include <SDL.h>

#include <cstdint>
#include <functional>

#include "battle/main/main.h"
#include "platform/clock/clock.h"
#include "platform/win/messages.h"
#include "tests/battle/main/main_fixture.h"

namespace command_test {

// Virtual keys the tests press.
inline constexpr std::uint32_t kTab = 0x09;
inline constexpr std::uint32_t kReturn = 0x0D;
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
inline constexpr std::uint32_t kPrior = 0x21;
inline constexpr std::uint32_t kEnd = 0x23;
inline constexpr std::uint32_t kHome = 0x24;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kUp = 0x26;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kDelete = 0x2E;
inline constexpr std::uint32_t kShift = 0xA0;
inline constexpr std::uint32_t kControl = 0xA2;

class CommandInputTest : public battle_test::MainNodeTest {
 protected:
  CommandInputTest() : clock_(&source_) {}
  void SetUp() override;
  void TearDown() override;

  static void Key(std::uint32_t key, bool down);
  // A mouse message (button down/up, wheel) as the window would pass it.
  static void Mouse(platform::win::UINT message, platform::win::WPARAM wparam = 0);
  // A virtual controller as the pad; its buttons and its triggers (left, right).
  void UsePad();
  void PadButton(SDL_GameControllerButton button, bool down);
  void PadTriggers(bool left, bool right);
  // One poll of the devices and of the core's input state.
  void Poll();
  void Advance(double seconds) { source_.advance(seconds); }
  // A player on the floor and the node in its command wait.
  void Waiting(velkor::battle::grid_point_t cell = {3, 1});
  // One pass of the node's input after a poll.
  void Pass();

  std::shared_ptr<battle_test::TestUnit> player_;
  // The directions the fake turn logic let the player step in, and the steps it made.
  std::function<std::int32_t(std::int32_t)> step_rule_;
  std::vector<std::int32_t> steps_;

 private:
  SDL_Joystick* pad_ = nullptr;
  platform::clock::ManualSource source_;
  platform::clock::ScopedSource clock_;
};

}  // namespace command_test
