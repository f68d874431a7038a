/*
 * Checks how keys, sticks, wheel movement, the cursor and triggers become eight-way and four-way
 * directions with press, hold and repeat events. The first tests call the direction functions
 * directly with hand-built key blocks, stick vectors and times. The fixture tests run the whole
 * chain: a window message or virtual axis changes the input, then Frame advances a manual clock,
 * polls DIApplication and calls info_.update(), whose results are compared. The clock, the input
 * singleton and the shell links outlive a single test, so the fixture sets them up before a test
 * and undoes them after it.
 */
#include "device/input/input_info.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "device/input/input_application.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "platform/input/raw_input.h"
#include "platform/win/cursor.h"
#include "platform/win/messages.h"
#include "tests/support/fake_window.h"
#include "tests/support/sdl_events.h"

namespace win = platform::win;
using test_support::OpenController;
using namespace velkor::input_info;

namespace {

// Turns degrees into radians, the unit of the reported angles: direction 2 is 90 degrees, about
// 1.571.
constexpr float kDegree = 3.14159265f / 180.0f;

// Builds a table indexed by virtual-key code in the form Windows uses for keyboard state, where
// the high bit 0x80 means down.
std::array<uint8_t, 256> KeysDown(std::initializer_list<uint8_t> keys) {
  std::array<uint8_t, 256> table{};
  for (uint8_t key : keys) table[key] = 0x80;
  return table;
}

// The previous key block is empty, so a direction found here counts as newly pressed. Null
// bindings leave the arrows and the numeric pad in charge.
direction_state_t KeyDirection(std::initializer_list<uint8_t> keys,
                               const direction_keys_t* direction = nullptr,
                               const direction_keys_t* diagonal = nullptr) {
  direction_state_t state;
  // The braces hold the current time, the delay before the first repeat and the interval between
  // later ones, in seconds.
  update_key_direction(state, make_key_block(KeysDown(keys), direction, diagonal),
                       make_key_block({}, direction, diagonal), {0.0, 0.5, 0.04});
  return state;
}

// Directions count clockwise from up in steps of 45 degrees, and the four-way result keeps that
// numbering, so it is 0, 2, 4 or 6. Arrow diagonals resolve to the vertical (1 becomes 0, 5
// becomes 4), while numeric-pad diagonals move on to the next cardinal clockwise (1 becomes 2, 5
// becomes 6, 7 wraps to 0).
TEST(InputKeyDirection, ArrowsAndNumericPadGiveEightAndFourWayDirections) {
  struct Case {
    std::initializer_list<uint8_t> keys;
    int32_t direction8, direction4;
  } cases[] = {
      {{0x26}, 0, 0},
      {{0x26, 0x25}, 7, 0},  // up-left: the vertical wins the four-way direction
      {{0x28, 0x25}, 5, 4},
      {{0x26, 0x27}, 1, 0},
      {{0x27, 0x28}, 3, 4},
      {{0x27}, 2, 2},
      {{0x25}, 6, 6},
      {{0x25, 0x27, 0x26}, 0, 0},  // left and right cancel
      {{0x69}, 1, 2},              // numeric pad 9: up-right, four-way right
      {{0x63}, 3, 4},
      {{0x61}, 5, 6},
      {{0x67}, 7, 0},
      {{0x68}, 0, 0},
      {{0x64}, 6, 6},
      {{0x69, 0x28}, 4, 4},   // a diagonal with an arrow held is ignored
      {{0x69, 0x63}, -1, -1}, // two numeric-pad keys: none
  };
  for (const Case& c : cases) {
    const direction_state_t state = KeyDirection(c.keys);
    EXPECT_EQ(state.direction8, c.direction8);
    EXPECT_EQ(state.direction4, c.direction4);
    // Direction -1 has no angle to compare, so those rows only check that neither source nor event
    // is set.
    if (c.direction8 >= 0) {
      EXPECT_EQ(state.source, kSourceKeys);
      EXPECT_EQ(state.event, kEventPressed);
      EXPECT_EQ(state.magnitude, 1.0f);
      EXPECT_FLOAT_EQ(state.angle, c.direction8 * 45.0f * kDegree);
    } else {
      EXPECT_EQ(state.source, kSourceNone);
      EXPECT_EQ(state.event, kEventNone);
    }
  }
  // Up and down cancel just as left and right do, and with nothing left over there is no direction
  // at all.
  const direction_state_t none = KeyDirection({0x26, 0x28});
  EXPECT_EQ(none.source, kSourceNone);
  EXPECT_EQ(none.magnitude, 0.0f);
}

TEST(InputKeyDirection, BindingsReplaceArrowsAndNumericPad) {
  // The entries run left, up, right, down.
  const direction_keys_t wasd{{'A', 'W', 'D', 'S'}};
  // The corners go clockwise from up-left, so the third key gives 3 (down-right) and the fourth
  // gives 5 (down-left).
  const direction_keys_t corners{{'Q', 'E', 'C', 'Z'}};
  EXPECT_EQ(KeyDirection({'W', 'D'}, &wasd).direction8, 1);
  EXPECT_EQ(KeyDirection({0x26}, &wasd).source, kSourceNone);  // the arrows no longer count
  EXPECT_EQ(KeyDirection({0x68}, &wasd).direction8, 0);         // the numeric pad still does
  EXPECT_EQ(KeyDirection({'C'}, nullptr, &corners).direction8, 3);
  EXPECT_EQ(KeyDirection({0x69}, nullptr, &corners).source, kSourceNone);
  EXPECT_EQ(KeyDirection({0x68}, nullptr, &corners).direction8, 0);
  EXPECT_EQ(KeyDirection({'Z'}, &wasd, &corners).direction8, 5);
  // With both bindings the numeric pad's cardinals become the binding's keys.
  EXPECT_EQ(KeyDirection({0x68}, &wasd, &corners).source, kSourceNone);
}

// A repeat needs the clock to be strictly past next_repeat: at 10.5 the key is still only held, at
// 10.51 it repeats. The next time is counted from the update that fired, 10.51 + 0.04 = 10.55, not
// from the 10.5 that was due.
TEST(InputKeyDirection, PressThenHeldThenRepeatEveryInterval) {
  const key_block_t held = make_key_block(KeysDown({0x27}), nullptr, nullptr);
  const key_block_t released = make_key_block({}, nullptr, nullptr);
  direction_state_t state;
  update_key_direction(state, held, released, {10.0, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventPressed);
  EXPECT_DOUBLE_EQ(state.next_repeat, 10.5);
  update_key_direction(state, held, held, {10.3, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventHeld);
  update_key_direction(state, held, held, {10.5, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventHeld);
  update_key_direction(state, held, held, {10.51, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventRepeat);
  EXPECT_DOUBLE_EQ(state.next_repeat, 10.55);
  update_key_direction(state, held, held, {10.53, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventHeld);
  // Releasing wins over a repeat that is already due (10.6 is past 10.55), and the next press
  // starts afresh with a press event.
  update_key_direction(state, released, held, {10.6, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventNone);
  update_key_direction(state, held, released, {10.7, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventPressed);
}

// Measures degrees clockwise from up, with positive y pointing up, hence sine for x and cosine for
// y: 90 degrees is (1, 0), right. The two zeros after the position are the previous vector, a
// stick at rest.
direction_state_t StickAt(float degrees, float length = 1.0f) {
  direction_state_t state;
  update_analog_direction(state, length * std::sin(degrees * kDegree),
                          length * std::cos(degrees * kDegree), 0.0f, 0.0f, {0.0, 0.5, 0.04});
  return state;
}

// The eight-way boundaries lie at 22, 67, 112 ... degrees, the four-way ones at 44, 134 ...
TEST(InputAnalogDirection, BoundariesLieOneDegreeOffTheHalves) {
  // Rows straddle the boundaries: 21.8 is still up and 22.2 is up-right, while 43.8 and 44.5 share
  // direction 1 but differ in the four-way result. -45 must wrap to 315 degrees and give 7.
  struct Case {
    float degrees;
    int32_t direction8, direction4;
  } cases[] = {
      {0.0f, 0, 0},     {21.8f, 0, 0},    {22.2f, 1, 0},  {43.8f, 1, 0},   {44.5f, 1, 2},
      {66.8f, 1, 2},    {67.2f, 2, 2},    {90.0f, 2, 2},  {133.8f, 3, 2},  {134.2f, 3, 4},
      {180.0f, 4, 4},   {223.8f, 5, 4},   {224.2f, 5, 6}, {270.0f, 6, 6},  {313.8f, 7, 6},
      {314.2f, 7, 0},   {336.8f, 7, 0},   {337.2f, 0, 0}, {359.9f, 0, 0},  {-45.0f, 7, 0},
  };
  for (const Case& c : cases) {
    const direction_state_t state = StickAt(c.degrees);
    EXPECT_EQ(state.direction8, c.direction8) << c.degrees;
    EXPECT_EQ(state.direction4, c.direction4) << c.degrees;
    EXPECT_EQ(state.source, kSourceAnalog);
    EXPECT_GE(state.angle, 0.0f);
    // The small slack allows for an angle that rounds to a full turn.
    EXPECT_LT(state.angle, 2.0f * 3.14159265f + 1e-6f);
  }
}

TEST(InputAnalogDirection, SmallDeflectionsAreNoDirection) {
  // A length of 0.4 is still no direction and 0.41 is one. Past that threshold the magnitude is
  // the plain length, not rescaled: 0.7 stays 0.7.
  EXPECT_EQ(StickAt(90.0f, 0.4f).source, kSourceNone);
  EXPECT_EQ(StickAt(90.0f, 0.41f).source, kSourceAnalog);
  EXPECT_FLOAT_EQ(StickAt(90.0f, 0.7f).magnitude, 0.7f);
  direction_state_t state;
  // Comparisons with NaN are false, so a range check written the wrong way round would let this
  // through as a direction.
  update_analog_direction(state, NAN, 0.0f, 0.0f, 0.0f, {0.0, 0.5, 0.04});
  EXPECT_EQ(state.source, kSourceNone);

  // The event follows the previous vector's length, not its direction.
  update_analog_direction(state, 1.0f, 0.0f, 0.0f, 0.3f, {1.0, 0.5, 0.04});
  // The previous vector (0, 0.3) is shorter than the threshold, so it counts as rest and this is a
  // press.
  EXPECT_EQ(state.event, kEventPressed);
  // The stick swings from right to down without passing through rest, so the event is held
  // although the direction changes to 4.
  update_analog_direction(state, 0.0f, -1.0f, 1.0f, 0.0f, {1.2, 0.5, 0.04});
  EXPECT_EQ(state.event, kEventHeld);
  EXPECT_EQ(state.direction8, 4);
}

// ---- the per-frame update over the input singleton -----------------------------------------

bool wheel_setting = true;
bool WheelSetting() { return wheel_setting; }
// Left and top belong to the rectangle, right and bottom do not: x = 160 is inside, x = 1120 is
// outside.
win::RECT Content() { return {160, 0, 1120, 720}; }

class InputInfo : public ::testing::Test {
 protected:
  // The manual source is already installed when this runs, because the members are constructed
  // first, so the restarted clock counts manual time only.
  void SetUp() override {
    platform::clock::ProcessClock().restart();
    GetElapsedTime();  // the clock starts at 0 from here
    ASSERT_TRUE(test_support::StartInputOnFakeWindow(InputSystemValues{1, 31, false, true}));
    wheel_setting = true;
    set_shell_links({WheelSetting, nullptr, Content});
  }
  // Puts back what other tests in the process would otherwise inherit. Terminate also runs here
  // after a test that has already called it.
  void TearDown() override {
    set_shell_links({});
    DIApplication::Terminate();
    platform::input::SetRawInputRefused(false);
    DIApplication::SetActiveWindowQuery(nullptr);
    platform::clock::ProcessClock().restart();
  }

  // One frame: `seconds` of clock, the poll, the update.
  void Frame(double seconds = 0.01) {
    // The clock moves first so that the poll and the update both see the new time. Input sent
    // before the call takes effect in this frame.
    clock_.advance(seconds);
    DIApplication::Poll();
    info_.update();
  }
  static void Key(uint32_t key, bool down) {
    DIApplication::HandleMessage(down ? win::WM_KEYDOWN : win::WM_KEYUP, key, 0);
  }
  static void Wheel(int16_t delta) {
    // The movement travels in the high word of wParam. The cast keeps its bit pattern, so -120
    // goes out as 0xFF88 and reads back as negative.
    DIApplication::HandleMessage(win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, static_cast<uint16_t>(delta)), 0);
  }

  // Must stay above scoped_, which takes its address: members are built in this order and
  // destroyed in reverse, so the source outlives its use.
  platform::clock::ManualSource clock_;
  platform::clock::ScopedSource scoped_{&clock_};
  input_inf_t info_;
};

TEST_F(InputInfo, StartsWithNothingAndAdvancesBothSerials) {
  EXPECT_EQ(info_.update_serial, 1);
  EXPECT_EQ(info_.start_serial, 1);
  EXPECT_EQ(info_.trigger_event, kEventHeld);
  // INT_MAX marks that the wheel has not moved yet; the first movement replaces it.
  EXPECT_EQ(info_.wheel_accumulator, INT_MAX);
  EXPECT_TRUE(std::isnan(info_.combined.angle));
  // No clock time exceeds infinity, so nothing can repeat before a press has set a real time.
  EXPECT_TRUE(std::isinf(info_.thumbstick.next_repeat));
  EXPECT_EQ(info_.update(), 2);
  EXPECT_EQ(info_.start_serial, 2);
  // -1 + 1 would be 0, which the serial skips.
  info_.update_serial = -1;
  EXPECT_EQ(info_.update(), 1);  // never 0
}

TEST_F(InputInfo, HeldArrowFiresOnceThenAfterTheDelayThenEveryInterval) {
  Key(0x27, true);
  Frame();
  EXPECT_EQ(info_.keys.event, kEventPressed);
  EXPECT_EQ(info_.keys.direction8, 2);
  EXPECT_EQ(info_.combined.event, kEventPressed);
  EXPECT_EQ(info_.combined.source, kSourceKeys);
  int repeats = 0;
  int held = 0;
  // A frame in this loop is either a repeat or a plain hold, so the two counts add up to the 58
  // frames: 2 + 56.
  for (int frame = 0; frame < 58; ++frame) {  // up to about 0.59 s
    Frame();
    if (info_.keys.event == kEventRepeat) ++repeats;
    if (info_.keys.event == kEventHeld) ++held;
  }
  EXPECT_EQ(repeats, 2);  // about 0.51 and 0.55 s
  EXPECT_EQ(held, 56);
  Key(0x27, false);
  Frame();
  EXPECT_EQ(info_.keys.event, kEventNone);
  EXPECT_EQ(info_.combined.source, kSourceNone);
}

TEST_F(InputInfo, DirectionBindingsTakeOverWhilePushed) {
  const direction_keys_t first{{'A', 'W', 'D', 'S'}};
  const direction_keys_t second{{'J', 'I', 'L', 'K'}};
  // The binding pushed last is the only one consulted. Both are pushed before a key goes down, and
  // each has its own key for up, which shows which one is read.
  const int32_t id1 = direction_bindings().push(&first);
  const int32_t id2 = direction_bindings().push(&second);
  Key('I', true);
  Key('W', true);
  Frame();
  EXPECT_EQ(info_.keys.direction8, 0);
  Key('I', false);
  Frame();
  EXPECT_EQ(info_.keys.source, kSourceNone);  // 'W' belongs to the binding below
  // Removal goes by id, not from the top: taking out the lower binding leaves the upper one in
  // force.
  direction_bindings().remove(id1);
  Key('L', true);
  Frame();
  EXPECT_EQ(info_.keys.direction8, 2);
  direction_bindings().remove(id2);
  Key(0x28, true);
  Frame();
  EXPECT_EQ(info_.keys.direction8, 4);
  // With both bindings gone the ids start again at 1.
  EXPECT_EQ(direction_bindings().push(&first), 1);
  direction_bindings().remove(1);
}

TEST_F(InputInfo, WheelCountsOneNotchPerDetentAndAtMostOnePerUpdate) {
  struct Step {
    int16_t movement;
    int32_t notches;
  } steps[] = {
      {120, 1}, {120, 2}, {240, 3},  // 240 in one frame is still one notch
      {60, 3},  {60, 4},             // two half detents make one
      {-120, 3}, {-30, 3}, {0, 3},
  };
  for (const Step& step : steps) {
    // A zero step sends no message, so it checks that a quiet frame leaves the count alone.
    if (step.movement) Wheel(step.movement);
    Frame();
    EXPECT_EQ(info_.wheel_notches, step.notches) << step.movement;
  }
  // The total keeps the raw movement, including the second half of the 240 that gave no notch: 450
  // in all.
  EXPECT_EQ(info_.wheel_total, 120 + 120 + 240 + 60 + 60 - 120 - 30);

  wheel_setting = false;
  Wheel(120);
  Frame();
  EXPECT_EQ(info_.wheel_notches, 3);
}

// The first downward movement starts the accumulator at 59, so -60 leaves -1 and no notch yet.
// Another -120 gives one notch and puts the accumulator back to 59; the remainder below zero is
// dropped rather than carried over.
TEST_F(InputInfo, FirstWheelMovementSetsTheAccumulatorBySign) {
  Wheel(-60);
  Frame();
  EXPECT_EQ(info_.wheel_notches, 0);
  EXPECT_EQ(info_.wheel_accumulator, 59 - 60);
  Wheel(-120);
  Frame();
  EXPECT_EQ(info_.wheel_notches, -1);
  EXPECT_EQ(info_.wheel_accumulator, 59);
}

TEST_F(InputInfo, CursorCountsOnlyChangesAndKnowsTheContentRectangle) {
  win::SetCursorPos(159, 10);
  info_.cursor.update();
  EXPECT_EQ(info_.cursor_changes, 2);
  // The position is the centre of the pixel, half a pixel beyond the integer coordinate.
  EXPECT_FLOAT_EQ(info_.cursor.value.first.x, 159.5f);
  EXPECT_FLOAT_EQ(info_.cursor.value.first.y, 10.5f);
  EXPECT_FALSE(info_.cursor.value.second);
  info_.cursor.update();
  EXPECT_EQ(info_.cursor_changes, 2);
  win::SetCursorPos(160, 719);
  info_.cursor.update();
  EXPECT_EQ(info_.cursor_changes, 3);
  EXPECT_TRUE(info_.cursor.value.second);
  win::SetCursorPos(1120, 719);
  info_.cursor.update();
  EXPECT_FALSE(info_.cursor.value.second);
}

TEST_F(InputInfo, ControllerGivesThumbstickPadStickAndTriggerAxis) {
  SDL_Joystick* pad = OpenController();
  ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);  // right
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  Frame();
  EXPECT_EQ(info_.thumbstick.direction8, 2);
  EXPECT_EQ(info_.thumbstick.event, kEventPressed);
  EXPECT_EQ(info_.pad_stick.direction8, 2);
  EXPECT_EQ(info_.combined.source, kSourceAnalog);
  EXPECT_EQ(info_.trigger_event, kEventPressed);
  EXPECT_FLOAT_EQ(info_.trigger_axis, 1.0f);

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  // SDL's vertical axis grows downwards, so its minimum is up.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // up
  // A virtual trigger spans the whole axis: released is its minimum.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Frame();
  EXPECT_EQ(info_.pad_stick.direction8, 0);
  EXPECT_EQ(info_.thumbstick.direction8, 0);
  EXPECT_EQ(info_.thumbstick.event, kEventHeld);
  // Going straight from one trigger to the other flips the axis from 1 to -1 and counts as a new
  // press, not a hold.
  EXPECT_EQ(info_.trigger_event, kEventPressed);
  EXPECT_FLOAT_EQ(info_.trigger_axis, -1.0f);

  // While the pad is in use the keys only count once it lets go; then the keys hold on.
  Key(0x28, true);
  Frame();
  EXPECT_EQ(info_.combined.direction8, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  Frame();
  EXPECT_EQ(info_.combined.source, kSourceKeys);
  EXPECT_EQ(info_.combined.direction8, 4);
  // Released triggers report held with an axis of 0, the same as before any input, so the event
  // alone does not tell that a trigger is down.
  EXPECT_EQ(info_.trigger_event, kEventHeld);
  EXPECT_EQ(info_.trigger_axis, 0.0f);
  // The down key has not been released, so the combined direction stays with the keys although the
  // stick now reads left.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Frame();
  EXPECT_EQ(info_.combined.source, kSourceKeys);
  EXPECT_EQ(info_.pad_stick.direction8, 6);

  ASSERT_EQ(DIApplication::SetPadDevice(nullptr, 3), S_OK);  // a user with nothing on it
  Frame();
  EXPECT_EQ(info_.thumbstick.source, kSourceNone);
  EXPECT_EQ(info_.pad_stick.source, kSourceNone);
}

TEST_F(InputInfo, WithoutTheSingletonEverythingReadsReleased) {
  // The key is never released, so the empty result after Terminate comes from the missing
  // singleton and not from a key-up.
  Key(0x26, true);
  Frame();
  ASSERT_EQ(info_.keys.direction8, 0);
  DIApplication::Terminate();
  info_.update();
  EXPECT_EQ(info_.keys.source, kSourceNone);
  EXPECT_EQ(info_.combined.source, kSourceNone);
}

}  // namespace
