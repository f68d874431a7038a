// The cursor glide: 1/60 s steps of 1 / "CursorSpeed" of the remaining way, snapping under a
// pixel, stopping at the target, after a second user move, or when auto-move is off.
#include "app/overlay/cursor_glide.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "platform/win/cursor.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

platform::win::POINT Mouse() {
  platform::win::POINT point;
  platform::win::GetCursorPos(&point);
  return point;
}

class CursorGlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fullscreen on adapter 0: glide coordinates are screen coordinates, no window needed.
    isWindowed = 0;
    CursorAutoMove = 1;
    CursorSpeed = 4;
    StopCursorGlide();
    platform::win::SetCursorPos(0, 0);
  }
  void TearDown() override {
    StopCursorGlide();
    isWindowed = savedWindowed_;
    CursorAutoMove = 1;
    CursorSpeed = 4;
  }
  void Target(int x, int y) {
    cursorGlide.targetX = x;
    cursorGlide.targetY = y;
  }
  uint8_t savedWindowed_ = isWindowed;
};

TEST_F(CursorGlideTest, SpeedFourMovesAQuarterOfTheWayPerStepAndSnapsUnderAPixel) {
  Target(100, 0);
  std::vector<int> xs;
  for (int i = 0; i < 40 && cursorGlide.targetX >= 0; ++i) {
    UpdateCursorGlide(kStep);
    xs.push_back(Mouse().x);
  }
  ASSERT_EQ(cursorGlide.targetX, -1) << "the glide never reached its target";
  ASSERT_GE(xs.size(), 5u);
  EXPECT_EQ(xs[0], 25);  // 100 / 4
  EXPECT_EQ(xs[1], 44);  // 25 + 75 / 4 = 43.75
  // The last step that still moved a quarter left less than 4 pixels; the next one snapped.
  const size_t n = xs.size();
  EXPECT_EQ(xs[n - 1], 100);  // the step that found the target and stopped
  EXPECT_EQ(xs[n - 2], 100);
  EXPECT_GT(xs[n - 3], 96);
  EXPECT_LT(xs[n - 3], 100);
  EXPECT_LE(xs[n - 4], 96);
  // Stopped means everything back to "none".
  EXPECT_EQ(cursorGlide.targetY, -1);
  EXPECT_EQ(cursorGlide.lastX, -1.0);
  EXPECT_EQ(cursorGlide.accumulator, 0.0);
}

TEST_F(CursorGlideTest, StepsWaitForAWholeSixtiethOfASecond) {
  Target(100, 0);
  UpdateCursorGlide(kStep / 2);
  EXPECT_EQ(Mouse().x, 0);
  EXPECT_EQ(cursorGlide.targetX, 100);
  UpdateCursorGlide(kStep / 2);
  EXPECT_EQ(Mouse().x, 25);
  UpdateCursorGlide(kStep * 2.5);  // two steps, half a step kept
  EXPECT_EQ(Mouse().x, 58);       // 25 -> 43.75 -> 57.81
  EXPECT_NEAR(cursorGlide.accumulator, kStep / 2, 1e-12);
}

TEST_F(CursorGlideTest, TheSecondUserMoveStopsTheGlide) {
  Target(400, 0);
  UpdateCursorGlide(kStep);
  ASSERT_EQ(Mouse().x, 100);
  platform::win::SetCursorPos(90, 5);  // tolerated: the glide goes on from where it was
  UpdateCursorGlide(kStep);
  EXPECT_EQ(Mouse().x, 175);
  EXPECT_EQ(cursorGlide.deviations, 1);
  platform::win::SetCursorPos(170, 5);
  UpdateCursorGlide(kStep);
  EXPECT_EQ(Mouse().x, 170);
  EXPECT_EQ(cursorGlide.targetX, -1);
  EXPECT_EQ(cursorGlide.deviations, 0);
}

TEST_F(CursorGlideTest, AutoMoveOffOrABadSpeedNeverMovesOnlyStopsOrJumps) {
  Target(100, 0);
  CursorAutoMove = 0;
  UpdateCursorGlide(kStep);
  EXPECT_EQ(Mouse().x, 0);
  EXPECT_EQ(cursorGlide.targetX, -1);

  // A stored speed of 0 would divide by zero: it behaves as 1, the target at once.
  CursorAutoMove = 1;
  CursorSpeed = 0;
  Target(100, 30);
  UpdateCursorGlide(kStep);
  EXPECT_EQ(Mouse().x, 100);
  EXPECT_EQ(Mouse().y, 30);
}

}  // namespace
