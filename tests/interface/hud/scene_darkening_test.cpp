// The scene darkening: a negative light along the camera and the ambient colour scaled from the
// scene's default, faded in and out, and the cockpit's keyed requests that keep the strongest.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interface/hud/dark.h"
#include "scene3d/render_state.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "vlib/math/small_math.h"

namespace {

using velkor::Interface::dark_t;

constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so phase times add up without drift
// The three colour bytes differ from each other, so a result with swapped channels cannot pass for
// the right one.
constexpr D3DCOLOR kBaseAmbient = 0xFF80C040u;

// A darkness comes either from Darken, which builds it on states_, or from the cockpit, after
// which the test points it at states_. Frames then move its phase, and the checks read the light
// slots and the ambient it leaves in states_->data->current.
class SceneDarkening : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  SceneDarkening() {
    // The base ambient is the default that the darkening scales from, and the current one is what
    // it writes. Both start equal, so a finished fade has to bring the current one back to this
    // value.
    states_->data->base.ambient = kBaseAmbient;
    states_->data->current.ambient = kBaseAmbient;
    velkor::graphic::raw_camera_t& camera = states_->data->current.camera;
    camera = {3.0f, 1.0f, -2.0f, 0.5f, 0.3f, 40.0f};
  }

  // The darkness is both inserted among the advancers and attached to the owned objects, so it
  // lives on when the caller drops the returned pointer. A test that checks its removal must
  // therefore let go of that pointer first.
  std::shared_ptr<dark_t> Darken(double target) {
    auto darkness = std::make_shared<dark_t>(states_, target);
    core_->advancers->insert(std::static_pointer_cast<velkor::advancer::node_t>(darkness));
    core_->owned->attach(darkness);
    return darkness;
  }
  // Frames of 1/64 s for the given seconds.
  void Run(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame count: 0.375 s gives 24 frames, and
    // 0.75 + kFrame gives 49.
    for (int frame = 0; frame < static_cast<int>(seconds * 64.0 + 0.5); ++frame) Frame(kFrame);
  }
  D3DCOLOR Ambient() const { return states_->data->current.ambient; }

  std::shared_ptr<velkor::render_state_t> states_ = std::make_shared<velkor::render_state_t>();
};

TEST_F(SceneDarkening, FadesInLinearlyHoldsAndFadesOutFromTheFullLevel) {
  const std::shared_ptr<dark_t> darkness = Darken(0.6);
  // The fade-in takes 0.75 s, so half of it gives half the target: 0.6 x 0.375 / 0.75 = 0.3.
  Run(0.375);
  EXPECT_DOUBLE_EQ(darkness->level, 0.3);
  ASSERT_EQ(darkness->light_slot, 0);
  Run(0.375);
  EXPECT_EQ(darkness->phase, dark_t::holding);
  EXPECT_DOUBLE_EQ(darkness->level, 0.6);

  const D3DLIGHT9& light = states_->data->current.lights[0];
  EXPECT_EQ(states_->data->current.light_enabled[0], 1);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Diffuse.r, -0.6f);
  EXPECT_EQ(light.Ambient.b, -0.6f);
  EXPECT_EQ(light.Diffuse.a, 0.0f);
  const velkor::point3_t eye = velkor::spherical_point(0.5f, 0.3f, -40.0f);
  // Adding the position and subtracting it again looks redundant, but it repeats the float
  // rounding of a direction taken between two points, which the exact comparison needs.
  EXPECT_EQ(light.Direction.x, (3.0f + eye.x) - 3.0f);
  EXPECT_EQ(light.Direction.z, (-2.0f + eye.z) - -2.0f);
  EXPECT_EQ(Ambient(), velkor::Interface::darkened_ambient(kBaseAmbient, 0.6));

  darkness->held = false;
  Frame(0.0, false);
  EXPECT_DOUBLE_EQ(darkness->level, 0.6) << "a frame whose time stands changes nothing";
  // The extra frame only switches the phase, with the level still at 0.6. The 0.75 s after it are
  // half of the 1.5 s fade-out, which leaves 0.3.
  Run(0.75 + kFrame);
  EXPECT_NEAR(darkness->level, 0.3, 1e-12) << "the fade-out starts at the release's frame";
  Run(0.75);
  EXPECT_EQ(darkness->phase, dark_t::done);
  EXPECT_EQ(darkness->light_slot, -1);
  EXPECT_EQ(states_->data->current.light_enabled[0], 0);
  EXPECT_EQ(Ambient(), kBaseAmbient);
}

TEST_F(SceneDarkening, LeavingTheFadeInEarlyFadesOutFromTheFullTargetAndEnds) {
  std::weak_ptr<dark_t> watched;
  {
    const std::shared_ptr<dark_t> darkness = Darken(0.8);
    watched = darkness;
    // At this point the fade-in has only reached 0.8 x 0.25 / 0.75, about 0.27, so the level rises
    // on release before it falls.
    Run(0.25);
    darkness->held = false;
    Frame(kFrame);
    EXPECT_EQ(darkness->phase, dark_t::fading_out);
    EXPECT_DOUBLE_EQ(darkness->level, 0.8) << "the fade-out jumps to the full target";
  }
  Run(1.5);
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(watched.lock()->phase, dark_t::done);
  Frame(kFrame);
  EXPECT_TRUE(watched.expired()) << "the next frame of the done phase removes it";
  EXPECT_EQ(Ambient(), kBaseAmbient);
}

TEST_F(SceneDarkening, TheAmbientDoesNotCompoundWhileHeld) {
  Darken(0.5);
  Run(0.75 + kFrame);
  const D3DCOLOR after_one = Ambient();
  EXPECT_EQ(after_one, velkor::Interface::darkened_ambient(kBaseAmbient, 0.5));
  // Scaling the current ambient instead of the base would halve it again on each of these frames,
  // 0x80 to 0x40 to 0x20, until it was black.
  for (int frame = 0; frame < 120; ++frame) Frame(kFrame);
  EXPECT_EQ(Ambient(), after_one);
}

TEST_F(SceneDarkening, DarkenedAmbientRoundsEachColourByteAndKeepsAlpha) {
  EXPECT_EQ(velkor::Interface::darkened_ambient(0x80FF8001u, 0.5), 0x80804001u);  // 127.5 rounds up, 0.5 too
  EXPECT_EQ(velkor::Interface::darkened_ambient(0xFF102030u, 0.0), 0xFF102030u);
  EXPECT_EQ(velkor::Interface::darkened_ambient(0xFF102030u, 1.0), 0xFF000000u);
  // The factor is 1 minus the level, so a level of -1 doubles each colour byte: 0x10 becomes 0x20.
  EXPECT_EQ(velkor::Interface::darkened_ambient(0xFF102030u, -1.0), 0xFF204060u);
}

TEST_F(SceneDarkening, WithEveryLightSlotBusyOnlyTheAmbientDarkens) {
  for (std::int32_t& enabled : states_->data->current.light_enabled) enabled = 1;
  cockpit_->show_dark(1, 0.4f);
  const std::shared_ptr<dark_t> darkness = cockpit_->dark.lock();
  ASSERT_NE(darkness, nullptr);
  // The swap comes before the first frame, so the darkness meets the render state whose slots were
  // all marked busy above.
  darkness->states = states_;
  Run(0.75 + kFrame);
  EXPECT_EQ(darkness->light_slot, -1);
  EXPECT_EQ(Ambient(), velkor::Interface::darkened_ambient(kBaseAmbient, 0.4f));
  EXPECT_FALSE(cockpit_->dark_state().active) << "no slot, no spotlight for the actors";
}

TEST_F(SceneDarkening, TheCockpitShowsTheStrongestRequestAndStartsAfreshOnEveryChange) {
  cockpit_->show_dark(1, 0.3f);
  cockpit_->show_dark(2, 0.8f);
  const std::shared_ptr<dark_t> strong = cockpit_->dark.lock();
  ASSERT_NE(strong, nullptr);
  // The expected value is the float 0.8f widened to double, which is not the same number as the
  // double 0.8.
  EXPECT_DOUBLE_EQ(strong->target, 0.8f);
  EXPECT_TRUE(strong->held);

  strong->states = states_;
  Run(0.75 + kFrame);
  const velkor::Interface::spotlight_state_t state = cockpit_->dark_state();
  EXPECT_TRUE(state.active);
  EXPECT_EQ(state.light_index, strong->light_slot);
  EXPECT_EQ(state.ambient, kBaseAmbient) << "the actors are drawn with the default ambient";

  // A strength of zero withdraws the request of key 2, which leaves 0.3 from key 1 as the
  // strongest.
  cockpit_->show_dark(2, 0.0f);
  const std::shared_ptr<dark_t> weak = cockpit_->dark.lock();
  ASSERT_NE(weak, strong);
  EXPECT_FALSE(strong->held) << "the stronger darkness fades out on its own";
  EXPECT_DOUBLE_EQ(weak->target, 0.3f);

  cockpit_->show_dark(1, -1.0f);
  // The map can only be empty if the earlier zero removed key 2 and this negative strength removed
  // key 1.
  EXPECT_EQ(cockpit_->dark_requests, nullptr) << "an empty request map is freed";
  EXPECT_FALSE(weak->held);
  EXPECT_EQ(cockpit_->dark.lock(), weak) << "no new darkness without a request";
}

}  // namespace
