// The registry's mouse cursor: hidden until the mouse moves 4 pixels inside the picture, explicit
// requests obeyed newest first while held.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win/cursor.h"
#include "scene/core/core_registry.h"
#include "tests/scene/core_fixture.h"

namespace {

using scene_test::CoreTest;
using velkor::core::registry;

// Moves the system cursor, runs a step and compares the shapes the core selected in it. Without a
// request the cursor is hidden until the mouse has gone far enough inside the picture; a held
// request overrides that until its handle is released. The registry is shared by all cores, so
// tests of the hidden state reset its requests first.
class CursorTest : public CoreTest {
 protected:
  // The shapes selected by one step.
  std::vector<int> StepAt(int x, int y, bool held = false) {
    platform::win::SetCursorPos(x, y);
    // Emptied just before the step, so the result holds that step's selections alone.
    fakes_.shell.cursor_types.clear();
    step(0.02, held);
    return fakes_.shell.cursor_types;
  }
};

TEST_F(CursorTest, CursorStaysHiddenUntilTheMouseMovesFourPixels) {
  prime();
  platform::win::SetCursorPos(100, 100);
  // The distance is then measured from the position at this moment, (100, 100).
  registry().reset_cursor_requests();
  EXPECT_EQ(StepAt(100, 100), (std::vector<int>{0}));
  // 3 squared is 9, below the 16 that is needed; one more pixel reaches it.
  EXPECT_EQ(StepAt(103, 100), (std::vector<int>{0})) << "3 pixels";
  EXPECT_EQ(StepAt(104, 100), (std::vector<int>{1})) << "4 pixels: squared distance 16";
  EXPECT_TRUE(registry().requested);
  EXPECT_EQ(StepAt(300, 300), (std::vector<int>{1}));
  EXPECT_EQ(registry().requests, nullptr);
  // Once shown, the cursor stays although the mouse is resting.
  EXPECT_EQ(StepAt(300, 300), (std::vector<int>{1}));
}

TEST_F(CursorTest, MovingOutsideThePictureKeepsTheCursorHidden) {
  prime();
  platform::win::SetCursorPos(100, 100);
  registry().reset_cursor_requests();
  // A move of 120 pixels, but it ends outside the picture and so does not count.
  EXPECT_EQ(StepAt(-20, 100), (std::vector<int>{0}));
}

TEST_F(CursorTest, RequestsAreObeyedNewestFirstAndShapeFourPrecedesHiding) {
  prime();
  platform::win::SetCursorPos(100, 100);
  auto pointing = registry().request_cursor(2);
  EXPECT_EQ(StepAt(100, 100), (std::vector<int>{2}));
  auto hidden = registry().request_cursor(0);
  EXPECT_FALSE(registry().requested);
  // Hiding selects two shapes in a row, 4 and then 0.
  EXPECT_EQ(StepAt(100, 100), (std::vector<int>{4, 0}));
  // With the newest request gone, the older one that is still held applies again.
  hidden.reset();
  EXPECT_EQ(StepAt(100, 100), (std::vector<int>{2}));
  pointing.reset();
  EXPECT_EQ(StepAt(100, 100), (std::vector<int>{4, 0})) << "requests ended: hidden until the mouse moves";
  EXPECT_EQ(StepAt(110, 100), (std::vector<int>{1}));
}

TEST_F(CursorTest, UnfocusedStepShowsTheArrowOnce) {
  prime();
  platform::win::SetCursorPos(100, 100);
  registry().reset_cursor_requests();
  EXPECT_EQ(StepAt(100, 100), (std::vector<int>{0}));
  // A held step has no focus, which brings the arrow back. The following one selects nothing, as
  // the arrow is already set.
  EXPECT_EQ(StepAt(100, 100, true), (std::vector<int>{1}));
  EXPECT_FALSE(registry().requested);
  EXPECT_EQ(StepAt(100, 100, true), (std::vector<int>{}));
}

TEST(CoreRegistry, CursorPositionWithoutACoreIsThePixelCentreOfTheSystemCursor) {
  scene_test::ScopedFakes fakes;
  fakes.shell.content = {0, 0, 640, 360};
  platform::win::SetCursorPos(10, 20);
  auto [point, inside] = registry().cursor_position();
  // Half a pixel is added to reach the centre: 10 becomes 10.5.
  EXPECT_EQ(point.x, 10.5f);
  EXPECT_EQ(point.y, 20.5f);
  EXPECT_TRUE(inside);
  // The right edge is exclusive: with a width of 640 the last column inside is 639.
  platform::win::SetCursorPos(640, 5);
  EXPECT_FALSE(registry().cursor_position().second);
}

TEST_F(CoreTest, BringToFrontMovesARegisteredCoreLastAndRefusesOthers) {
  auto second = make_core();
  ASSERT_EQ(registry().cores.size(), 2u);
  EXPECT_EQ(registry().cores.back().lock(), second);
  EXPECT_TRUE(registry().bring_to_front(core_.get()));
  EXPECT_EQ(registry().cores.back().lock(), core_);
  EXPECT_FALSE(registry().bring_to_front(nullptr));
  int other = 0;
  // The address belongs to no core, so it must be refused by comparison alone.
  EXPECT_FALSE(registry().bring_to_front(reinterpret_cast<velkor::core::core_t*>(&other)));
  second.reset();
  // The expired entry stays in the list until this call clears it out.
  registry().bring_to_front(core_.get());
  EXPECT_EQ(registry().cores.size(), 1u) << "expired entries dropped";
}

}  // namespace
