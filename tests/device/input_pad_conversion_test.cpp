/*
 * Checks the arithmetic that merges D-pad, sticks and triggers into one pad state, and the timer
 * behind auto-repeat. CombineStickAxis holds the basic rule for two sources on one axis;
 * ReadController applies it in the controller's own range with up positive.
 * FillPadStateFromController instead scales to a caller's range with up negative, and
 * DerivePadStick then merges the resulting POV and axes. All of them work on plain values, so no
 * device is opened here.
 */
#include "device/input/input_pad_conversion.h"

#include <gtest/gtest.h>

#include "device/input/input_repeat_timer.h"

namespace input = platform::input;

namespace {

TEST(InputStickCombine, StickInsideAThirdGivesWayToTheOtherSource) {
  struct Case {
    // A source that does not count must not dilute the other: 800 with 0 stays 800 instead of
    // averaging to 400, and 0 with -1 gives -1.
    int32_t stick, other, expected;
  } cases[] = {
      {300, 1000, 1000},   // the stick lies within the third: the D-pad alone
      {800, 1000, 900},    // both count: their mean
      {800, 0, 800},       // only the stick counts
      {-334, 0, -334},     // just beyond the third (-1000 / 3 = -333)
      {-333, 0, 0},        // just inside it: the other source, even at 0
      {0, -1, -1},
      {1000, 1000, 1000},
      {-1000, 1000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineStickAxis(c.stick, c.other, -1000, 1000), c.expected)
        << c.stick << " with " << c.other;
  }
  // Over the controller's own range, the mean is clamped and cannot overflow.
  EXPECT_EQ(CombineStickAxis(32767, 32767, -32768, 32767), 32767);
  EXPECT_EQ(CombineStickAxis(-32768, -32768, -32768, 32767), -32768);
}

TEST(InputControllerReading, DpadOppositesCancelAndTriggersSetFlags) {
  input::ControllerPad pad;
  pad.buttons = input::kPadDpadLeft | input::kPadDpadRight | input::kPadA;
  pad.thumb_lx = 5000;  // within a third of the controller's range
  // 31 sets the trigger flag and 30 does not, so the trigger has to be past 30.
  pad.left_trigger = 31;
  pad.right_trigger = 30;
  const XInputRecord::Reading reading = ReadController(pad);
  // Cancelling affects only the stick position; both D-pad buttons stay in the flags.
  EXPECT_EQ(reading.flags, pad.buttons | kXInputLeftTriggerFlag);
  EXPECT_EQ(reading.stick_x, -1);  // left + right: -32768 + 32767, which does not count
  EXPECT_EQ(reading.stick_y, 0);

  pad.buttons = input::kPadDpadUp;
  pad.thumb_ly = -20000;
  const XInputRecord::Reading up = ReadController(pad);
  // Both sources count, so the result is their mean, 12767 / 2, truncated to 6383.
  EXPECT_EQ(up.stick_y, (-20000 + 32767) / 2);

  // Without a D-pad button the stick passes through unmerged. 5000 lies within the third, so
  // combining it with an idle D-pad would have given 0.
  pad.buttons = 0;
  const XInputRecord::Reading plain = ReadController(pad);
  EXPECT_EQ(plain.stick_x, 5000);
  EXPECT_EQ(plain.stick_y, -20000);
}

TEST(InputControllerPadState, AxesAreScaledWithUpNegativeAndTriggersOnOneAxis) {
  struct Case {
    // The initialiser order is buttons, left trigger, right trigger, left x and y, right x and y.
    // The left trigger pushes lZ up and the right one down, so equal pulls cancel to 0.
    input::ControllerPad pad;
    int32_t lX, lY, lZ, lRx, lRy;
  } cases[] = {
      {{0, 0, 0, -32768, 32767, 0, 0}, -1000, -1000, 0, 0, 0},
      {{0, 0, 0, 32767, -32768, 16384, -16384}, 1000, 1000, 0, 500, 500},
      {{0, 255, 0, 0, 0, 0, 0}, 0, 0, 1000, 0, 0},
      {{0, 0, 255, 0, 0, 0, 0}, 0, 0, -1000, 0, 0},
      {{0, 100, 100, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    InputPadState state;
    FillPadStateFromController(c.pad, -1000, 1000, &state);
    EXPECT_EQ(state.joystick.lX, c.lX);
    EXPECT_EQ(state.joystick.lY, c.lY);
    EXPECT_EQ(state.joystick.lZ, c.lZ);
    EXPECT_EQ(state.joystick.lRx, c.lRx);
    EXPECT_EQ(state.joystick.lRy, c.lRy);
  }
}

TEST(InputControllerPadState, DpadBecomesPovZeroAndButtonsTheFirstTen) {
  struct Case {
    uint16_t buttons;
    // Hundredths of a degree clockwise from up, so up with right is 4500. Opposites cancel first:
    // up, down and left together leave left, 27000.
    uint32_t pov;
  } cases[] = {
      {input::kPadDpadUp, 0},
      {input::kPadDpadUp | input::kPadDpadRight, 4500},
      {input::kPadDpadDown | input::kPadDpadRight, 13500},
      {input::kPadDpadDown | input::kPadDpadLeft, 22500},
      {input::kPadDpadUp | input::kPadDpadLeft, 31500},
      {input::kPadDpadUp | input::kPadDpadDown, input::kPovCentred},
      {input::kPadDpadUp | input::kPadDpadDown | input::kPadDpadLeft, 27000},
      {0, input::kPovCentred},
  };
  for (const Case& c : cases) {
    input::ControllerPad pad;
    pad.buttons = c.buttons;
    InputPadState state;
    FillPadStateFromController(pad, -1000, 1000, &state);
    EXPECT_EQ(state.joystick.pov[0], c.pov) << c.buttons;
  }

  input::ControllerPad pad;
  pad.buttons = input::kPadB | input::kPadStart | input::kPadRightThumb;
  InputPadState state;
  FillPadStateFromController(pad, -1000, 1000, &state);
  // Runs two past the ten mapped buttons to check that those stay released. B, Start and the right
  // thumb button land at 1, 7 and 9.
  for (size_t i = 0; i < 12; ++i) {
    const bool held = i == 1 || i == 7 || i == 9;
    EXPECT_EQ(state.joystick.buttons[i], held ? kInputDown : 0) << i;
  }
}

TEST(InputPadStick, PovBecomesAPositionCombinedWithTheAxes) {
  struct Case {
    uint32_t pov;
    int32_t lX, lY;
    // The angle becomes a point at full deflection: 4500 gives 1000 x sin 45 = 707 on both axes, y
    // negated. A centred POV skips the merge, so an lX of 250 survives although it lies within the
    // third.
    int32_t pov_x, pov_y, stick_x, stick_y;
  } cases[] = {
      {0, 0, 0, 0, -1000, 0, -1000},          // up is negative
      {9000, 300, 0, 1000, 0, 1000, 0},       // 300 lies within the third
      {9000, 800, 0, 1000, 0, 900, 0},
      {4500, 0, 0, 707, -707, 707, -707},
      {27000, 0, 600, -1000, 0, -1000, 600},
      {input::kPovCentred, 250, -900, 0, 0, 250, -900},
      {0x0001FFFF, 250, -900, 0, 0, 250, -900},  // only the low 16 bits tell "centred"
  };
  for (const Case& c : cases) {
    InputPadState state;
    state.joystick.pov[0] = c.pov;
    state.joystick.lX = c.lX;
    state.joystick.lY = c.lY;
    DerivePadStick(&state, true, -1000, 1000);
    EXPECT_EQ(state.pov_x, c.pov_x) << c.pov;
    EXPECT_EQ(state.pov_y, c.pov_y) << c.pov;
    EXPECT_EQ(state.stick_x, c.stick_x) << c.pov;
    EXPECT_EQ(state.stick_y, c.stick_y) << c.pov;
  }

  // With the flag false the POV value is ignored, even though it says right, and the axis is taken
  // as it is.
  InputPadState without_povs;
  without_povs.joystick.pov[0] = 9000;
  without_povs.joystick.lX = 10;
  DerivePadStick(&without_povs, false, -1000, 1000);
  EXPECT_EQ(without_povs.stick_x, 10);
  EXPECT_EQ(without_povs.pov_x, 0);
}

// 0.5 s delay and 0.04 s interval: negative on the press, positive until 0.5 s of clock have
// passed, then negative every 0.04 s, or on every poll when polls are further apart.
TEST(InputRepeatTimer, FiresOnPressThenAfterTheDelayThenEveryInterval) {
  // One number carries two facts: its size is the clock time of the next firing, and a negative
  // sign says that this poll fires. Zero means released.
  double timer = 0.0;
  AdvanceRepeatTimer(&timer, true, true, 10.0, 0.5, 0.04);
  EXPECT_DOUBLE_EQ(timer, -10.5);
  // Only the sign changes; the due time from the press is kept.
  AdvanceRepeatTimer(&timer, true, false, 10.25, 0.5, 0.04);
  EXPECT_DOUBLE_EQ(timer, 10.5);
  AdvanceRepeatTimer(&timer, true, false, 10.49, 0.5, 0.04);
  EXPECT_DOUBLE_EQ(timer, 10.5);
  AdvanceRepeatTimer(&timer, true, false, 10.5, 0.5, 0.04);  // due exactly now
  EXPECT_DOUBLE_EQ(timer, -10.54);
  AdvanceRepeatTimer(&timer, true, false, 10.52, 0.5, 0.04);
  EXPECT_DOUBLE_EQ(timer, 10.54);
  // The next time is counted from this poll, 11.0 + 0.04, so firings missed during a long frame
  // are not made up in a burst.
  AdvanceRepeatTimer(&timer, true, false, 11.0, 0.5, 0.04);  // a long frame
  EXPECT_DOUBLE_EQ(timer, -11.04);
  AdvanceRepeatTimer(&timer, true, false, 12.0, 0.5, 0.04);
  EXPECT_DOUBLE_EQ(timer, -12.04);
  AdvanceRepeatTimer(&timer, false, false, 12.1, 0.5, 0.04);
  EXPECT_EQ(timer, 0.0);
}

}  // namespace
