// The puppet object's frame: sub-steps by the holder's rate, the frame whose time stands, and the
// placement (look, scales, camera pull, order value) handed to the holder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "puppet/camera_pull.h"
#include "puppet/implement.h"
#include "puppet/player.h"
#include "scene3d/render_view.h"
#include "tests/puppet/placing_holder.h"
#include "tests/puppet/front_view.h"
#include "tests/support/headless_device.h"

namespace {

using puppet_test::placing_holder_t;
using velkor::puppet::implement_t;

// A puppet is paired here with a recording holder, which notes the steps and placements it
// receives in place of a real figure. The first tests feed it frames through advance and check how
// the time is split, then passed on to the motion clock, the holder and its observers. The
// placement tests set scales, offsets and factors, call place_and_draw against a captured headless
// view and compare the recorded placement with numbers worked out by hand. The camera pull is also
// tested alone, and duplicate on a puppet with its look, scales and requests set.
struct bare_puppet_t {
  // The raw pointer is taken before ownership moves to the puppet. The same object also serves as
  // the source of motions, so that play can find one.
  explicit bare_puppet_t(std::uint32_t rate, float base_scale = 1.0f)
      : puppet(std::make_shared<implement_t>(base_scale)) {
    auto made = std::make_unique<placing_holder_t>(rate);
    holder = made.get();
    puppet->main_holder = std::move(made);
    puppet->holder_motions = holder;
  }
  std::shared_ptr<implement_t> puppet;
  // Borrowed from the puppet's main holder, so it must not be used once that has been reset.
  placing_holder_t* holder;
};

// Passing false for running makes a frame whose time stands although its elapsed time is not zero.
velkor::inputter::state_t frame_of(double elapsed, bool running = true) {
  velkor::inputter::state_t state;
  state.elapsed = elapsed;
  state.dt = elapsed;
  state.running = running;
  return state;
}

}  // namespace

TEST(PuppetAdvance, StepsAreNoLongerThanTheHoldersRateAllows) {
  struct case_t {
    std::uint32_t rate;
    double elapsed;
    std::size_t steps;
  };
  // 0.05 s at 60 steps per second makes 3 steps, and 0.01 s fits into one. Exactly one or four
  // step lengths must give 1 and 4, with no extra step from rounding. A rate of 0 sets no limit,
  // so the whole time is one step.
  for (const case_t& c : {case_t{60, 0.05, 3}, case_t{60, 0.01, 1}, case_t{60, 1.0 / 60.0, 1}, case_t{0, 0.05, 1},
                          case_t{60, 1.0 / 15.0, 4}}) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " elapsed " << c.elapsed);
    bare_puppet_t bare(c.rate);
    bare.puppet->advance(frame_of(c.elapsed));
    ASSERT_EQ(bare.holder->steps.size(), c.steps);
    // The time is split evenly instead of into full steps and a rest: 0.05 s in three parts is
    // about 0.0167 s each.
    for (double step : bare.holder->steps) EXPECT_DOUBLE_EQ(step, c.elapsed / static_cast<double>(c.steps));
  }
}

TEST(PuppetAdvance, FrameWhoseTimeStandsUpdatesTheFigureWithZeroAndLeavesTheMotionWhereItWas) {
  bare_puppet_t bare(60);
  ASSERT_TRUE(bare.puppet->play("WALK", -1, 0, 0, 0.0).started);
  ASSERT_NE(bare.puppet->player, nullptr);
  const double started = bare.puppet->player->clock;
  bare.puppet->advance(frame_of(0.05, false));
  // The holder is still called, once and with zero, instead of being skipped or given three steps.
  EXPECT_EQ(bare.holder->steps, std::vector<double>{0.0});
  EXPECT_EQ(bare.puppet->player->clock, started);
  bare.puppet->advance(frame_of(0.05));
  // The clock is advanced in three parts, so the sum is compared with a small tolerance.
  EXPECT_NEAR(bare.puppet->player->clock, started + 0.05, 1e-12);
}

TEST(PuppetAdvance, NegativeOrEndlessTimeIsNoStep) {
  bare_puppet_t bare(60);
  bare.puppet->advance(frame_of(-0.5));
  bare.puppet->advance(frame_of(INFINITY));
  bare.puppet->update(-1.0);
  // Each of the three calls reaches the holder as one step of zero. An endless time in particular
  // must not be turned into a number of steps.
  EXPECT_EQ(bare.holder->steps, (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(CameraPull, MovesTowardsTheEyeButNotCloserThanFiveOrItsOwnDistance) {
  // Needs only the stored eye, which the device holder keeps without a device.
  D3DApplication application;
  // The function finds the eye through this global, so it points at the local object during the
  // test and is put back at the end.
  D3DApplication* saved = std::exchange(g_D3DApplication, &application);
  application.eye = D3DXVECTOR3(0.0f, 0.0f, -10.0f);
  struct case_t {
    float z;
    float distance;
    float pulled_z;
  };
  // The eye is at z -10. From 0, a pull of 1 gives -1, but a pull of 8 stops at -5, five units
  // from the eye. A point at -6 is already closer than five and stays. From -4.5 there is room for
  // half a unit, so a pull of 1 ends at -5.
  for (const case_t& c : {case_t{0.0f, 1.0f, -1.0f}, case_t{0.0f, 8.0f, -5.0f}, case_t{-6.0f, 3.0f, -6.0f},
                          case_t{-4.5f, 1.0f, -5.0f}}) {
    SCOPED_TRACE(testing::Message() << "z " << c.z << " by " << c.distance);
    D3DXVECTOR3 at(0.0f, 0.0f, c.z);
    float factor = 0.0f;
    ASSERT_TRUE(velkor::puppet::camera_pull(at, factor, c.distance));
    EXPECT_FLOAT_EQ(at.z, c.pulled_z);
    // The factor is the remaining distance over the original one, 9 / 10 = 0.9 in the first case.
    // Scaling by it keeps the figure's apparent size.
    EXPECT_FLOAT_EQ(factor, (c.pulled_z + 10.0f) / (c.z + 10.0f));
  }
  D3DXVECTOR3 at_eye(0.0f, 0.0f, -10.0f);
  // A value no pull would give, so the check further down shows that neither refused call wrote to
  // it.
  float factor = 7.0f;
  // At the eye itself there is no direction to move in, so the call refuses. A pull of zero is
  // refused as well.
  EXPECT_FALSE(velkor::puppet::camera_pull(at_eye, factor, 1.0f));
  D3DXVECTOR3 still(0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(velkor::puppet::camera_pull(still, factor, 0.0f));
  EXPECT_EQ(factor, 7.0f);
  g_D3DApplication = saved;
}

class PuppetPlacement : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
    ASSERT_TRUE(puppet_test::capture_front_view(view_));
  }

  // Expects the call to add exactly one placement and returns it. It does not suit a call where
  // the puppet should be skipped, such as one that is already hidden.
  velkor::puppet::placement_t place(bare_puppet_t& bare) {
    const std::size_t before = bare.holder->placements.size();
    bare.puppet->place_and_draw(view_);
    EXPECT_EQ(bare.holder->placements.size(), before + 1);
    return bare.holder->placements.empty() ? velkor::puppet::placement_t{} : bare.holder->placements.back();
  }

  velkor::render::view_capture_t view_;
};

TEST_F(PuppetPlacement, TallFigureIsPulledTowardsTheCameraByWhatStandsAboveItsOffset) {
  bare_puppet_t bare(0, 2.0f);
  bare.puppet->offset.y = 0.5f;
  const auto pulled = place(bare);
  // Vertical scale 2, display scale 1, scaled offset 1: a pull of 1 from a distance of 10.
  EXPECT_FLOAT_EQ(bare.puppet->placed.y, 1.0f);
  EXPECT_NEAR(pulled.position.z, -1.0f, 1e-5f);
  // The eye is level with the placed point at height 1, so the pull changes the depth and leaves
  // the height alone.
  EXPECT_NEAR(pulled.position.y, 1.0f, 1e-5f);
  // Moving from distance 10 to 9 gives a factor of 0.9, and 2 x 0.9 = 1.8.
  EXPECT_NEAR(pulled.size.x, 1.8f, 1e-5f);
  EXPECT_NEAR(pulled.size.y, 1.8f, 1e-5f);
  EXPECT_FLOAT_EQ(bare.puppet->vertical_scale, 2.0f);

  // The scaled offset is now 1 x 2 = 2, as much as the vertical scale. Nothing stands above it, so
  // position and size stay unpulled.
  bare.puppet->offset.y = 1.0f;
  const auto unpulled = place(bare);
  EXPECT_FLOAT_EQ(unpulled.position.y, 2.0f);
  EXPECT_FLOAT_EQ(unpulled.position.z, 0.0f);
  EXPECT_FLOAT_EQ(unpulled.size.y, 2.0f);
}

TEST_F(PuppetPlacement, OpacityAndBrightnessMakeTheDrawColour) {
  struct case_t {
    double opacity;
    float brightness;
    D3DCOLOR colour;
    D3DCOLOR drawn;
  };
  for (const case_t& c : {case_t{0.5, 1.0f, 0xffffffff, 0x80ffffff}, case_t{1.0, 0.0f, 0xffff8001, 0xff000000},
                          case_t{1.0, 0.5f, 0xffff8001, 0xff804001}, case_t{0.5, 2.0f, 0xff102030, 0x80102030}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << " " << c.opacity << " " << c.brightness);
    bare_puppet_t bare(0);
    // The factor lists do not own these values, so the three locals have to live until the
    // placement is made.
    auto alpha = std::make_shared<double>(c.opacity);
    auto brightness = std::make_shared<float>(c.brightness);
    auto colour = std::make_shared<D3DXCOLOR>(c.colour);
    velkor::puppet::merge_factors_into(bare.puppet->alpha_factors, {alpha});
    velkor::puppet::merge_factors_into(bare.puppet->brightness_factors, {brightness});
    velkor::puppet::merge_factors_into(bare.puppet->colour_factors, {colour});
    EXPECT_EQ(place(bare).colour, c.drawn);
    EXPECT_EQ(bare.puppet->alpha, c.drawn >> 24);
  }
}

TEST_F(PuppetPlacement, TransparentPuppetIsPlacedOnceMoreAndThenNoLonger) {
  bare_puppet_t bare(0);
  place(bare);
  auto alpha = std::make_shared<double>(0.0);
  velkor::puppet::merge_factors_into(bare.puppet->alpha_factors, {alpha});
  // The holder is told once about the zero alpha, so that it does not go on with its last visible
  // state.
  EXPECT_EQ(place(bare).colour >> 24, 0u);
  EXPECT_FALSE(bare.puppet->visible);
  // Called directly because the helper expects a new placement, and these two calls must add none.
  bare.puppet->place_and_draw(view_);
  bare.puppet->place_and_draw(view_);
  EXPECT_EQ(bare.holder->placements.size(), 2u);
  // Releasing the factor brings the opacity back: the next call combines the factors again,
  // removes the emptied list and places the puppet.
  alpha.reset();
  place(bare);
  EXPECT_TRUE(bare.puppet->visible);
  EXPECT_EQ(bare.puppet->alpha_factors, nullptr);
}

TEST_F(PuppetPlacement, OrderValueIsTheProjectedDepthAndRaisesTheStampOnlyWhenItChanges) {
  bare_puppet_t bare(0);
  bare.puppet->position = D3DXVECTOR3(0.0f, 1.0f, 10.0f);
  // The stamp is a global that earlier tests may have raised, so the checks compare with its value
  // at the start.
  const std::uint32_t stamp = velkor::render::inserted_count;
  place(bare);
  D3DXVECTOR3 projected;
  // Works out the expected depth independently, from the placed point and the matrices of the
  // captured view.
  D3DXVec3Project(&projected, &bare.puppet->placed, &view_.viewport, &view_.projection, &view_.view, &view_.world);
  EXPECT_EQ(bare.puppet->depth, projected.z);
  EXPECT_EQ(velkor::render::inserted_count, stamp + 1);
  // An unchanged depth leaves the stamp alone, so a puppet standing still causes no new ordering.
  place(bare);
  EXPECT_EQ(velkor::render::inserted_count, stamp + 1);
  bare.puppet->position.z = 20.0f;
  place(bare);
  EXPECT_GT(bare.puppet->depth, projected.z);
  EXPECT_EQ(velkor::render::inserted_count, stamp + 2);
}

TEST_F(PuppetPlacement, SecondScaleValueGivesAnAlternativePlacementWithItsOwnPull) {
  bare_puppet_t bare(0, 2.0f);
  bare.puppet->offset.y = 1.0f;
  place(bare);
  EXPECT_FALSE(bare.puppet->has_alt_placement());
  // The NaN keeps the base scale at 2, so this sets the second value alone.
  bare.puppet->set_scale(NAN, 0.5f);
  place(bare);
  ASSERT_TRUE(bare.puppet->has_alt_placement());
  D3DXVECTOR3 at;
  D3DXVECTOR2 size;
  bare.puppet->alt_placement(&at, &size);
  // (0.5 + 1) x 2 - 2: a pull of 1 from (0, 2, 0), sqrt(101) from the eye.
  const float distance = std::sqrt(101.0f);
  // The same rule as for the main placement: the size shrinks by the remaining distance over the
  // original one.
  EXPECT_NEAR(size.y, 2.0f * (distance - 1.0f) / distance, 1e-5f);
  // One unit along the line to the eye, which runs 1 down and 10 towards the viewer, has a depth
  // part of 10 / sqrt(101).
  EXPECT_NEAR(at.z, -10.0f / distance, 1e-4f);
  // A second value of zero switches the alternative off again with the next placement.
  bare.puppet->set_scale(NAN, 0.0f);
  place(bare);
  EXPECT_FALSE(bare.puppet->has_alt_placement());
}

TEST(PuppetDuplicate, CopyKeepsLookAndScalesSharesTheRequestsAndStartsWithoutOwnerOrOrder) {
  bare_puppet_t bare(0, 2.0f);
  velkor::puppet::puppet_t handle;
  implement_t& source = *bare.puppet;
  source.owner = &handle;
  source.priority = implement_t::kAdvanceOrder;
  source.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
  source.offset.y = 0.5f;
  source.set_scale(1.5f, 0.25f);
  auto half = std::make_shared<double>(0.5);
  velkor::puppet::merge_factors_into(source.alpha_factors, {half});
  source.push_invert(std::make_shared<bool>(true));
  // Gives the source a standing request, which the copy is expected to share rather than make
  // anew.
  source.add_standing_requests();

  const std::shared_ptr<implement_t> copy = source.duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owner, nullptr);
  EXPECT_EQ(copy->priority, 0);
  EXPECT_EQ(copy->inversion_changes, 0);
  EXPECT_TRUE(copy->inversions.empty());
  EXPECT_EQ(copy->position, source.position);
  EXPECT_EQ(copy->offset, source.offset);
  EXPECT_FLOAT_EQ(copy->display_scale, 1.5f);
  EXPECT_FLOAT_EQ(copy->second_scale, 0.25f);
  EXPECT_EQ(copy->stand_request, source.stand_request);
  // The copy's current request is a weak reference to the same shared object.
  EXPECT_EQ(copy->current_passive.lock(), source.stand_request);
  ASSERT_NE(copy->alpha_factors, nullptr);
  // The copy's list is its own, its values stay the owners'.
  half.reset();
  EXPECT_NE(copy->alpha_factors, source.alpha_factors);
  // The copy has a holder of its own, so placing one puppet does not go through the other's.
  EXPECT_NE(copy->main_holder.get(), source.main_holder.get());

  // Without a holder duplicate has no figure to copy and answers null.
  bare.puppet->main_holder.reset();
  EXPECT_EQ(bare.puppet->duplicate(), nullptr);
}

namespace {

// Notes the elapsed time of each advance, so the number of entries gives the steps and their
// values the lengths.
class counting_node_t final : public velkor::advancer::node_t {
 public:
  void advance(const velkor::inputter::state_t& state) override { elapsed.push_back(state.elapsed); }
  std::vector<double> elapsed;
};

}  // namespace

TEST(PuppetAdvance, HolderObserversAreAdvancedWithEachStepAndForgottenWhenGone) {
  bare_puppet_t bare(60);
  auto kept = std::make_shared<counting_node_t>();
  auto dropped = std::make_shared<counting_node_t>();
  bare.holder->observers = std::make_unique<std::vector<std::weak_ptr<velkor::advancer::node_t>>>();
  bare.holder->observers->push_back(kept);
  bare.holder->observers->push_back(dropped);
  // The holder's list is weak, so this observer has expired before the first step and must be
  // passed over.
  dropped.reset();
  bare.puppet->advance(frame_of(0.05));
  // 0.05 s at a rate of 60 makes three steps, and the observer is told of each one.
  ASSERT_EQ(kept->elapsed.size(), 3u);
  EXPECT_DOUBLE_EQ(kept->elapsed.front(), 0.05 / 3.0);
  EXPECT_EQ(bare.holder->observers->size(), 1u);
  bare.puppet->advance(frame_of(0.05, false));
  // The standing frame reaches the observer as a fourth entry, with zero time.
  EXPECT_EQ(kept->elapsed.back(), 0.0);
  // The handle's update has no frame record to hand on.
  bare.puppet->update(0.1);
  EXPECT_EQ(kept->elapsed.size(), 4u);
}
