/*
 * Checks the layer that turns the polled snapshot into answers about bindings: whether a key or
 * pad button is held, newly pushed or released, and whether the skip command is on. Input goes in
 * as window messages or virtual controller values and becomes visible at the next Poll, so a push
 * or a release lasts for one poll. Bindings that override the defaults sit on a stack shared by
 * the whole process, which the fixture empties after each test. The last two tests use a local
 * stack and need no input at all.
 */
#include "device/input/input_bindings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "device/input/input_application.h"
#include "device/input/input_binding_stack.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"
#include "tests/support/fake_window.h"
#include "tests/support/sdl_events.h"

namespace win = platform::win;
using test_support::OpenController;
using velkor::input_info::binding_stack_t;
using velkor::input_info::direction_keys_t;

namespace {

// Keys arrive as key messages; the pad is a virtual controller (B is pad button 1 from 0).
class InputBindings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::StartInputOnFakeWindow());
  }
  void TearDown() override {
    // The skip stack outlives the singleton, so an entry left behind would replace the default
    // skip keys in later tests. Entries are removed from the back until none remain.
    auto& skip = velkor::input_info::skip_bindings();
    while (!skip.entries().empty()) skip.remove(skip.entries().back().id);
    DIApplication::Terminate();
    platform::input::SetRawInputRefused(false);
    DIApplication::SetActiveWindowQuery(nullptr);
  }

  // The LPARAM is 0, with no scan code to tell left from right, so tests pass the specific key,
  // such as 0xA1 and not 0x10.
  static void Key(uint32_t key, bool down) {
    DIApplication::HandleMessage(down ? win::WM_KEYDOWN : win::WM_KEYUP, key, 0);
  }
  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  static SDL_Joystick* UseController() {
    SDL_Joystick* pad = OpenController();
    EXPECT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
    return pad;
  }
};

TEST_F(InputBindings, KeyOfAPairAcceptsItsTwin) {
  const KeyPadBinding left_shift{0xA0, 0};
  Key(0xA1, true);  // right Shift
  DIApplication::Poll();
  EXPECT_TRUE(BindingHeld(kBindingKeyboard, 0xA0));
  EXPECT_TRUE(BindingHeld(kBindingKeyboard, 0x3A0));  // only the low byte names the key
  EXPECT_TRUE(BindingKeyHeld(left_shift));
  EXPECT_TRUE(BindingKeyPushed(left_shift));
  EXPECT_TRUE(BindingPushed(left_shift, kBindingKeyboard));
  // 3 is neither the keyboard nor the pad kind, so it matches nothing even while the key is down.
  EXPECT_FALSE(BindingPushed(left_shift, 3));
  EXPECT_FALSE(BindingHeld(3, 0xA0));
  EXPECT_FALSE(BindingHeld(kBindingKeyboard, 0xA2));  // another pair
  DIApplication::Poll();
  EXPECT_TRUE(BindingKeyHeld(left_shift));
  EXPECT_FALSE(BindingKeyPushed(left_shift));

  // A twin of 0 means the key has none, and for real pairs the lookup must work in both
  // directions.
  const struct {
    uint32_t key, twin;
  } pairs[] = {{0x5B, 0x5C}, {0xA0, 0xA1}, {0xA2, 0xA3}, {0xA4, 0xA5}, {0x10, 0}, {'A', 0}, {0, 0}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(TwinKey(pair.key), pair.twin);
    if (pair.twin) {
      EXPECT_EQ(TwinKey(pair.twin), pair.key);
    }
  }
}

TEST_F(InputBindings, KeyIsPushedOnOnePollAndReleasedOnOne) {
  Key('Q', true);
  DIApplication::Poll();
  EXPECT_TRUE(velkor::inputter::key_pushed('Q'));
  EXPECT_FALSE(KeyReleased('Q'));
  DIApplication::Poll();
  EXPECT_FALSE(velkor::inputter::key_pushed('Q'));
  Key('Q', false);
  DIApplication::Poll();
  EXPECT_TRUE(KeyReleased('Q'));
  DIApplication::Poll();
  EXPECT_FALSE(KeyReleased('Q'));
  // Codes beyond the 256 keys must answer false instead of reading past the table.
  EXPECT_FALSE(velkor::inputter::key_pushed(256));
  EXPECT_FALSE(KeyReleased(0xFFFFFFFF));

  DIApplication::HandleMessage(win::WM_MBUTTONDOWN, 0, 0);
  DIApplication::Poll();
  DIApplication::HandleMessage(win::WM_MBUTTONUP, 0, 0);
  DIApplication::Poll();
  EXPECT_TRUE(MouseButtonReleased(2));
  EXPECT_FALSE(MouseButtonReleased(8));
}

TEST_F(InputBindings, PadBindingsCountFromOneAndNeverForZeroOrNegative) {
  SDL_Joystick* pad = UseController();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  DIApplication::Poll();
  EXPECT_TRUE(PadButtonDown(1));
  EXPECT_FALSE(PadButtonDown(128));
  // Bindings count from 1 and the button functions from 0, so binding 2 is button 1. This leaves 0
  // free to mean no button.
  EXPECT_TRUE(BindingHeld(kBindingPad, 2));
  EXPECT_TRUE(BindingPadPushed(KeyPadBinding{0, 2}));
  EXPECT_TRUE(BindingPushed(KeyPadBinding{0, 2}, kBindingPad));
  // BindingHeld takes the number as unsigned, so -1 arrives as 255 and -128 as 128. Both must
  // still count as unbound.
  for (int8_t none : {int8_t{0}, int8_t{-1}, int8_t{-128}}) {
    EXPECT_FALSE(BindingHeld(kBindingPad, static_cast<uint8_t>(none)));
    EXPECT_FALSE(BindingPadPushed(KeyPadBinding{0, none}));
  }
  EXPECT_TRUE(PadButtonPushed(1));
  EXPECT_FALSE(PadButtonReleased(1));
  EXPECT_FALSE(PadButtonPushed(128));
  DIApplication::Poll();
  EXPECT_FALSE(BindingPadPushed(KeyPadBinding{0, 2}));
  EXPECT_FALSE(PadButtonPushed(1));
  EXPECT_TRUE(BindingHeld(kBindingPad, 2));
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
  DIApplication::Poll();
  EXPECT_TRUE(PadButtonReleased(1));
  EXPECT_FALSE(PadButtonReleased(128));
  DIApplication::Poll();
  EXPECT_FALSE(PadButtonReleased(1));
}

TEST_F(InputBindings, SkipByCtrlOrByBWithoutATrigger) {
  EXPECT_FALSE(IsSkipKeyDown());
  Key(0xA3, true);
  DIApplication::Poll();
  EXPECT_TRUE(IsSkipKeyDown());
  // This release takes effect at the next Poll, so the check after it sees B alone.
  Key(0xA3, false);

  SDL_Joystick* pad = UseController();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  DIApplication::Poll();
  EXPECT_TRUE(IsSkipKeyDown());
  // A pulled trigger turns off skipping by B although B is still held.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  DIApplication::Poll();
  EXPECT_FALSE(IsSkipKeyDown());
  Key(0xA2, true);  // Ctrl skips whatever the triggers do
  DIApplication::Poll();
  EXPECT_TRUE(IsSkipKeyDown());
}

TEST_F(InputBindings, SkipBindingReplacesTheDefaults) {
  const KeyPadBinding binding{'S', 4};  // pad button 4 from 1: Y on a controller
  // The entry replaces both defaults, so the Ctrl pressed next no longer skips. The trigger rule
  // still applies to the bound pad button.
  const int32_t id = velkor::input_info::skip_bindings().push(&binding);
  Key(0xA2, true);
  DIApplication::Poll();
  EXPECT_FALSE(IsSkipKeyDown());
  Key('S', true);
  DIApplication::Poll();
  EXPECT_TRUE(IsSkipKeyDown());
  Key('S', false);
  SDL_Joystick* pad = UseController();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
  DIApplication::Poll();
  EXPECT_TRUE(IsSkipKeyDown());
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  DIApplication::Poll();
  EXPECT_FALSE(IsSkipKeyDown());

  velkor::input_info::skip_bindings().remove(id);
  // Ctrl has been down since the start of the test, so the defaults answer at once without another
  // Poll.
  EXPECT_TRUE(IsSkipKeyDown());  // back to Ctrl
}

TEST(InputBindingStack, LatestPushStillPresentIsInForce) {
  binding_stack_t<direction_keys_t> stack;
  const direction_keys_t first{{'A', 'W', 'D', 'S'}};
  const direction_keys_t second{{'J', 'I', 'L', 'K'}};
  EXPECT_EQ(stack.active(), nullptr);
  EXPECT_EQ(stack.push(&first), 1);
  EXPECT_EQ(stack.push(&second), 2);
  // The stack hands back the very pointer it was given, so a record must outlive its entry.
  EXPECT_EQ(stack.active(), &second);
  stack.remove(1);
  EXPECT_EQ(stack.active(), &second);
  stack.remove(7);  // not present
  EXPECT_EQ(stack.entries().size(), 1u);
  stack.remove(2);
  EXPECT_EQ(stack.active(), nullptr);
  // Ids are used again: 1 once the stack is empty, and 2 when entry 1 alone is left. An id kept
  // after its removal may therefore name a later entry.
  EXPECT_EQ(stack.push(&first), 1);

  EXPECT_EQ(stack.push(&second), 2);
  stack.remove(2);
  EXPECT_EQ(stack.active(), &first);  // an earlier push comes back into force
  EXPECT_EQ(stack.push(&second), 2);
}

TEST(InputBindingStack, EntryWithoutARecordMeansTheDefaults) {
  binding_stack_t<KeyPadBinding> stack;
  const KeyPadBinding binding{'S', 1};
  stack.push(&binding);
  // The null entry on top hides the earlier binding instead of letting it through.
  stack.push(nullptr);
  EXPECT_EQ(stack.active(), nullptr);
}

}  // namespace
