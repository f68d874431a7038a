// Effects on a unit's figure that last while something lives: the height scaling, the afterimage
// trail, and the swap circle that waits for its wait object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/stratum/grid.h"
#include "interface/motion/blur.h"
#include "interface/motion/hiscale.h"
#include "interface/motion/swap.h"
#include "puppet/puppet.h"
#include "tests/interface/motion/figure_commands_fixture.h"

namespace {

using namespace figure_test;
using velkor::Interface::blur_t;
using velkor::Interface::hiscale_t;
using velkor::Interface::swap_t;

// Lifetime is what these cases observe: the trail's command lives as long as a watched object,
// while its afterimages are nodes of their own in the core's owned list and can outlast it.
class BlurTest : public FigureCommandFixture {
 protected:
  int Afterimages() const {
    int count = 0;
    // The cast gives null for a node of another type, so commands and other nodes in the list do
    // not disturb the count.
    for (const auto& node : core_->owned->nodes) count += dynamic_cast<blur_t::fadeout_t*>(node.get()) != nullptr;
    return count;
  }
  blur_t::fadeout_t* NewestAfterimage() const {
    for (auto it = core_->owned->nodes.rbegin(); it != core_->owned->nodes.rend(); ++it) {
      if (auto* found = dynamic_cast<blur_t::fadeout_t*>(it->get())) return found;
    }
    return nullptr;
  }
};

class HiscaleTest : public FigureCommandFixture {};

// The scale follows 1 + (end - 1) * sqrt(height / reference). In the first row sqrt(25 / 100) is
// 0.5, so an end scale of 2 gives 1.5. A reference of 0 would divide by zero, and that row pins
// the result to the end scale instead.
TEST_F(HiscaleTest, HeightScaleFollowsTheRootOfTheHeightWhileWatched) {
  struct scale_case_t {
    float reference;
    float end_scale;
    float height;
    float expected;
  };
  const scale_case_t cases[] = {
      {100.0f, 2.0f, 25.0f, 1.5f},  // half the root height: half way to the end scale
      {100.0f, 2.0f, 0.0f, 1.0f},   // on the floor: normal size
      {100.0f, 1.0f, 25.0f, 1.0f},  // end scale 1 stays 1
      {0.0f, 3.0f, 25.0f, 3.0f},    // reference 0: the end scale at once
  };
  for (const scale_case_t& c : cases) {
    SetHeight(c.height);
    // The integer's value does not matter. The object is a lifetime token: while this shared
    // pointer holds it the scaling goes on, and the reset below ends the command.
    auto watched = std::make_shared<int>(0);
    auto scaling = Start(std::make_shared<hiscale_t>(view_.get(), kUnit, watched, c.reference, c.end_scale));
    Frame(0.1);
    EXPECT_FLOAT_EQ(actor_->target_scale, c.expected) << c.reference << " " << c.end_scale << " " << c.height;
    EXPECT_FLOAT_EQ(Figure().horizontal_factor, c.expected);
    watched.reset();
    Frame(0.1);
    // An exact comparison fits here because ending must put back plain 1, not a value computed
    // from the height, which is still the one set for this row.
    EXPECT_EQ(actor_->target_scale, 1.0f) << "back to 1 once the watched object goes";
    EXPECT_EQ(Figure().vertical_factor, 1.0f);
    EXPECT_TRUE(scaling->finished);
  }
}

// The interval runs from the start of the trail and not from the frame that made the last image.
// The first image falls due at practically zero time and the second at 0.025 s. Frames of 0.01 s
// therefore give one image at 0.01, still one at 0.02 and two at 0.03, although only 0.02 s have
// passed since the first image appeared.
TEST_F(BlurTest, FirstAfterimageInTheFirstFrameThenEveryInterval) {
  auto watched = std::make_shared<int>(0);
  auto blur = Start(std::make_shared<blur_t>(view_.get(), kUnit, watched));
  Frame(0.0, false);
  EXPECT_EQ(Afterimages(), 0) << "no time, no afterimage";
  Frame(0.01);
  EXPECT_EQ(Afterimages(), 1);
  Frame(0.01);
  EXPECT_EQ(Afterimages(), 1);
  Frame(0.01);
  EXPECT_EQ(Afterimages(), 2) << "0.025 s after the first";
  Frame(0.025);
  EXPECT_EQ(Afterimages(), 3);
  // The next frame is long enough for another afterimage, so a count that stays at three shows
  // that the ended watch is noticed before a new image is made.
  watched.reset();
  Frame(0.025);
  EXPECT_TRUE(blur->finished);
  EXPECT_EQ(Afterimages(), 3);
  Frame(0.3);
  EXPECT_EQ(Afterimages(), 0) << "every afterimage fades out within 0.3 s";
}

TEST_F(BlurTest, TrailEndsWhenItsUnitHasNoFigureLeft) {
  auto watched = std::make_shared<int>(0);
  auto blur = Start(std::make_shared<blur_t>(view_.get(), kUnit, watched));
  Frame(0.01);
  view_->erase_actor(kUnit);
  // The view's entry and the fixture's own pointer both have to go, or the actor would stay alive
  // through the other one.
  actor_.reset();
  // The first image came at 0.01 s and the next is due at 0.025 s. At 0.02 s the command has no
  // reason to look for its figure, and at 0.03 s it looks, finds none and finishes.
  Frame(0.01);
  EXPECT_FALSE(blur->finished) << "nothing to do before the next afterimage";
  Frame(0.01);
  EXPECT_TRUE(blur->finished);
}

TEST_F(BlurTest, AfterimageFadesFromLightToDeepBlue) {
  std::shared_ptr<velkor::puppet::puppet_t> copy = actor_->puppet->duplicate();
  ASSERT_NE(copy, nullptr);
  // Built directly from a copy of the figure and advanced by hand, so no trail or core frame adds
  // time to the fade.
  blur_t::fadeout_t image(copy);
  EXPECT_EQ(*image.alpha, 0.75);
  EXPECT_EQ(image.colour->r, 128.0f / 255.0f);
  EXPECT_EQ(image.colour->b, 1.0f);
  velkor::inputter::state_t step;
  step.running = true;
  step.elapsed = 0.15;
  image.advance(step);
  // Half of the 0.3 s fade has passed: 0.75 * (1 - 0.15 / 0.3) = 0.375.
  EXPECT_DOUBLE_EQ(*image.alpha, 0.375);
  EXPECT_EQ(image.colour->g, 88.0f / 255.0f);
  // A second owner keeps the colour readable after the image drops its own pointer at the end of
  // the fade.
  const std::shared_ptr<D3DXCOLOR> colour = image.colour;
  // This brings the total to 0.35 s, past the 0.3 s fade. The colour must stop at its end value
  // and not run on beyond it.
  step.elapsed = 0.2;
  image.advance(step);
  EXPECT_EQ(colour->r, 48.0f / 255.0f) << "deep blue at the end";
  EXPECT_EQ(image.colour, nullptr) << "the afterimage lets its colour go";
}

class SwapTest : public FigureCommandFixture {
 protected:
  // The unit's cell (3, 2) and the centre 0.2 before it on z.
  static constexpr velkor::battle::float_point_t kCell{3.0f, 2.0f};
  // The distance of 0.2 from the cell is the radius of the circle used in the expected points
  // below.
  static constexpr velkor::battle::float_point_t kCentre{3.0f, 1.8f};

  D3DXVECTOR3 WorldOf(float x, float z) const {
    const velkor::battle::world_point_t world = velkor::battle::float_point_to_world({x, z});
    return {world.x, 0.0f, world.z};
  }
  // The horizontal coordinates come out of circle arithmetic and get a tolerance, while the height
  // must stay exactly zero.
  void ExpectFigureAt(const D3DXVECTOR3& point) const {
    EXPECT_NEAR(Figure().position.x, point.x, 1e-4f);
    EXPECT_EQ(Figure().position.y, 0.0f);
    EXPECT_NEAR(Figure().position.z, point.z, 1e-4f);
  }
};

// The figure makes half a turn in all, from the point opposite the cell at (3.0, 1.6) to the cell
// at (3.0, 2.0). The way out passes x = 3.2 and the way back goes round the other side, with x
// below 3. Transparency follows the same share of the duration: 0.2 of 0.4 s gives an alpha of
// 0.5.
TEST_F(SwapTest, CirclingOutGoesRoundTheCentreAndEndsOnTheCellFullyTransparent) {
  // A default-made weak pointer has no owner and counts as expired, so this swap starts without
  // waiting.
  auto swap = Start(std::make_shared<swap_t>(view_.get(), kUnit, false, kCentre, kCell, std::weak_ptr<const void>(), 0.4));
  EXPECT_EQ(swap->priority, swap_t::kAdvanceKey);
  Frame(0.2);
  ExpectFigureAt(WorldOf(3.2f, 1.8f));  // a quarter turn, clockwise in grid terms
  EXPECT_DOUBLE_EQ(*actor_->puppet->alpha_handle(), 0.5);
  Frame(0.15);
  // The frames add up to 0.5 s against a duration of 0.4 s, so the circle has to be clamped at its
  // end or the figure would pass the cell.
  Frame(0.15);
  EXPECT_TRUE(swap->finished);
  ExpectFigureAt(WorldOf(3.0f, 2.0f));
  EXPECT_EQ(*actor_->puppet->alpha_handle(), 0.0);

  swap.reset();
  EXPECT_EQ(*actor_->puppet->alpha_handle(), 0.0) << "the figure stays transparent after the command";
  auto back = Start(std::make_shared<swap_t>(view_.get(), kUnit, true, kCentre, kCell, std::weak_ptr<const void>(), 0.4));
  Frame(0.1);
  // A quarter of the duration is an eighth of a full turn, 45 degrees. Both offsets are 0.2 *
  // 0.7071 = 0.1414, which puts the figure near (2.859, 1.659).
  ExpectFigureAt(WorldOf(3.0f - 0.2f * std::sin(0.25f * 3.14159265f), 1.8f - 0.2f * std::cos(0.25f * 3.14159265f)));
  EXPECT_DOUBLE_EQ(*actor_->puppet->alpha_handle(), 0.25);
  Frame(0.3);
  EXPECT_EQ(*actor_->puppet->alpha_handle(), 1.0);
}

TEST_F(SwapTest, WaitsForItsWaitObjectWithoutCountingTime) {
  auto wait = std::make_shared<int>(0);
  auto swap = Start(std::make_shared<swap_t>(view_.get(), kUnit, false, kCentre, kCell, wait, 0.4));
  // One second is longer than the whole 0.4 s swap, so a clock that ran while waiting would have
  // finished the command here.
  Frame(1.0);
  EXPECT_TRUE(swap->needs_setup) << "not even set up while waiting";
  EXPECT_EQ(swap->elapsed, 0.0);
  wait.reset();
  Frame(0.2);
  EXPECT_FALSE(swap->needs_setup);
  // The count starts when the wait object is gone: 0.2 s, not 1.2 s.
  EXPECT_DOUBLE_EQ(swap->elapsed, 0.2);
}

// Unlike waiting for an object, looking for a missing actor does use up time. Unit 99 has no
// actor, so setup stays open, yet the second frame brings the total to 0.4 s, past the duration of
// 0.3 s, and the command ends.
TEST_F(SwapTest, WithoutItsActorItKeepsLookingAndStillEndsOnTime) {
  auto swap = Start(std::make_shared<swap_t>(view_.get(), 99, true, kCentre, kCell, std::weak_ptr<const void>(), 0.3));
  Frame(0.2);
  EXPECT_TRUE(swap->needs_setup);
  EXPECT_FALSE(swap->finished);
  Frame(0.2);
  EXPECT_TRUE(swap->finished);
}

// The end state must be complete even though there was no time to circle: the figure is on the
// cell and fully transparent after a single frame with time in it.
TEST_F(SwapTest, ZeroDurationEndsInTheFirstFrameOnTheCell) {
  auto swap = Start(std::make_shared<swap_t>(view_.get(), kUnit, false, kCentre, kCell, std::weak_ptr<const void>(), 0.0));
  Frame(0.0);
  EXPECT_FALSE(swap->finished) << "a frame without time does not reach even the shortest duration";
  Frame(0.01);
  EXPECT_TRUE(swap->finished);
  ExpectFigureAt(WorldOf(3.0f, 2.0f));
  EXPECT_EQ(*actor_->puppet->alpha_handle(), 0.0);
}

}  // namespace
