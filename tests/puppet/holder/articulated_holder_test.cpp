// Figure holders on the sample lantern: the factory hides the figure, lengths take the first
// variant in digit order, repeats run their passes and stop, a start with no pass left stands on
// the last frame, placement flips a mirrored figure, and a figure kept in a resource list
// outlives its holder without calling back into it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/articulated/articulated.h"
#include "puppet/holder/articulated_holder.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::puppet::articulated_t;

class SampleFigureHolder : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only leaves that helper, so each call is wrapped to end the
    // setup as well.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    auto made = velkor::puppet::make_holder('A', "lantern", false, 0, 0, nullptr);
    // The cast is unchecked and relies on 'A' making this kind of holder.
    holder_.reset(static_cast<articulated_t*>(made.release()));
    ASSERT_NE(holder_->figure(), nullptr);
  }
  void TearDown() override {
    // The figure goes before the base fixture is torn down.
    holder_.reset();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Runs in updates of 0.05 seconds, so 0.10 gives two. The small margin keeps rounding in the sum
  // from adding one more.
  void step(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += 0.05) holder_->update(0.05);
  }

  test_support::TempFolder folder_;
  std::unique_ptr<articulated_t> holder_;
};

}  // namespace

TEST_F(SampleFigureHolder, FactoryHidesTheFigureAndLengthsFollowTheDigitOrder) {
  EXPECT_FALSE(holder_->figure()->IsVisible());
  EXPECT_DOUBLE_EQ(holder_->motion_length("BASIC"), 1.0);
  // 40 frames at 20 a second.
  EXPECT_DOUBLE_EQ(holder_->motion_length("STAND"), 40.0 / 20.0);
  EXPECT_DOUBLE_EQ(holder_->animation_length("BASIC_0"), 1.0);
  // An animation needs its full name with the digit; only a motion is found by the bare name.
  EXPECT_EQ(holder_->animation_length("BASIC"), 0.0);
  EXPECT_EQ(holder_->motion_length("JUMP"), 0.0);
  EXPECT_FALSE(holder_->play("JUMP", false));
  // A figure that is not found still gives a holder, one that refuses to play.
  auto missing = velkor::puppet::make_holder('A', "absent", false, 0, 0, nullptr);
  EXPECT_FALSE(missing->play("STAND", false));
  EXPECT_EQ(missing->motion_length("STAND"), 0.0);
}

TEST_F(SampleFigureHolder, RepeatPlaysTheRestOfThePassThenTheWholePassesAndStops) {
  // Three passes of 1.0 second, started at 0.25, leave 2.75 seconds. It must still run after 2.70
  // and have stopped after 2.80.
  ASSERT_TRUE(holder_->play_repeat("BASIC", 0.25, 3));
  step(2.70);
  EXPECT_TRUE(holder_->playing);
  EXPECT_TRUE(holder_->figure()->IsPlaying());
  step(0.10);
  EXPECT_FALSE(holder_->playing);
  EXPECT_FALSE(holder_->figure()->IsPlaying());
}

TEST_F(SampleFigureHolder, RepeatWithNoPassLeftStandsOnTheLastFrame) {
  // Two passes end at 2.0 seconds, before the start at 2.5. The call still succeeds and shows the
  // last of 30 frames, number 29.
  ASSERT_TRUE(holder_->play_repeat("BASIC", 2.5, 2));
  EXPECT_FALSE(holder_->figure()->IsPlaying());
  EXPECT_EQ(holder_->figure()->CurrentFrame(), 29);
  step(0.5);
  EXPECT_EQ(holder_->figure()->CurrentFrame(), 29);
}

TEST_F(SampleFigureHolder, LoopingPlayGoesOnAndStopEndsIt) {
  ASSERT_TRUE(holder_->play_at("BASIC", 0.5));
  // Three times the length of the motion, so only a loop can still be playing.
  step(3.0);
  EXPECT_TRUE(holder_->figure()->IsPlaying());
  holder_->stop();
  EXPECT_FALSE(holder_->playing);
  EXPECT_FALSE(holder_->figure()->IsPlaying());
  EXPECT_FALSE(holder_->play_at("JUMP", 0.0));
}

TEST_F(SampleFigureHolder, PlacementFlipsTheMirroredFigure) {
  // The angle is given in radians; the factor converts from degrees.
  holder_->facing_angle = 90.0f * 0.017453292f;
  ASSERT_TRUE(holder_->play("STAND", false));
  velkor::puppet::placement_t placement;
  placement.size = {1.0f, 1.0f};
  placement.colour = 0xFF808080;
  holder_->place(placement);
  EXPECT_TRUE(holder_->figure()->Placement().flipH);
  EXPECT_EQ(holder_->figure()->BaseColor(), 0xFF808080u);
  // The inversion cancels the flip that the facing angle gave.
  holder_->mirror_inversion = true;
  holder_->place(placement);
  EXPECT_FALSE(holder_->figure()->Placement().flipH);
}

TEST_F(SampleFigureHolder, KeptFigureOutlivesItsHolderWithoutCallingBack) {
  ASSERT_TRUE(holder_->play_repeat("BASIC", 0.0, 2));
  velkor::puppet::resource_list_t resources;
  holder_->collect_resources(resources);
  ASSERT_EQ(resources.size(), 1u);
  // This share keeps the figure alive once the holder is gone.
  auto figure = std::static_pointer_cast<articulated::CArticulated>(resources.front());
  holder_.reset();
  // Three seconds, past the end of both passes, so the figure reaches its finish with no holder to
  // tell.
  for (int i = 0; i < 60; ++i) figure->Update(0.05);
  EXPECT_FALSE(figure->IsPlaying());
}
