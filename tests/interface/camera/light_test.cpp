// The battle view's lights: slots of the scene's eight, fading in from black, staying while the
// holder lives and fading out from the colours reached.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "interface/camera/light.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene3d/render_state.h"

namespace {

using velkor::Interface::add_light;
using velkor::Interface::light_t;

// Only the diffuse grey varies between tests. Specular and ambient have fixed colours of their
// own, so a fade that mixes up the three shows.
D3DLIGHT9 grey_point_light(float grey) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {grey, grey, grey, 1.0f};
  light.Specular = {0.5f, 0.25f, 0.125f, 1.0f};
  light.Ambient = {0.2f, 0.2f, 0.2f, 0.2f};
  light.Position = {1.0f, 2.0f, 3.0f};
  light.Range = 100.0f;
  light.Attenuation1 = 1.0f;
  return light;
}

// Drives lights through a core's frames and reads the result from the slots of a render state,
// with no device or scene involved.
class LightTest : public ::testing::Test {
 protected:
  // With running false the time is still handed over, but the lights must not move on.
  void frame(double seconds, bool running = true) {
    velkor::inputter::state_t state;
    state.elapsed = seconds;
    state.running = running;
    core_->advancers->advance_all(state);
  }
  const D3DLIGHT9& slot(int index) const { return states_->data->current.lights[index]; }
  bool in_use(int index) const { return states_->data->current.light_enabled[index] != 0; }
  // Searches the core's owned nodes and gives null when no light is left. With several lights it
  // would return the last, so it suits tests with one.
  std::shared_ptr<light_t> only_light() const {
    std::shared_ptr<light_t> found;
    for (const auto& node : core_->owned->nodes) {
      if (auto light = std::dynamic_pointer_cast<light_t>(node)) found = light;
    }
    return found;
  }

  std::shared_ptr<velkor::core::core_t> core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  // Kept apart from the core, so a test can drop the render state while the core and its lights
  // live on.
  std::shared_ptr<velkor::render_state_t> states_ = std::make_shared<velkor::render_state_t>();
};

TEST_F(LightTest, FadeInReachesTheRequestedColoursLinearlyInRunningTime) {
  struct Case {
    double fade_in;
    std::vector<double> frames;
    bool running;
    float diffuse;  // of a requested 0.8
  };
  // The expected value is 0.8 * min(1, time / fade-in): 0.25 of 0.5 s gives 0.4, in one frame or
  // two.
  const Case cases[] = {
      {0.0, {}, true, 0.8f},             // shown whole at once
      {-1.0, {}, true, 0.8f},            // a negative fade-in is none
      {0.5, {}, true, 0.0f},             // starts black
      {0.5, {0.25}, true, 0.4f},         // half way
      {0.5, {0.1, 0.15}, true, 0.4f},    // the same over two frames
      {0.5, {0.25}, false, 0.0f},        // time stands: no fade
      {0.5, {0.5}, true, 0.8f},          // ends exactly at the fade-in time
      {0.5, {0.75}, true, 0.8f},         // and not beyond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fade-in " << c.fade_in << " frames " << c.frames.size());
    // A new render state and core for each case, so that slot 0 is free and no earlier light runs
    // on.
    states_ = std::make_shared<velkor::render_state_t>();
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    const auto holder = std::make_shared<int>(0);
    add_light(*core_, states_, holder, grey_point_light(0.8f), c.fade_in, 0.5);
    for (double seconds : c.frames) frame(seconds, c.running);
    ASSERT_TRUE(in_use(0));
    const D3DLIGHT9& shown = slot(0);
    EXPECT_FLOAT_EQ(shown.Diffuse.r, c.diffuse);
    // Alpha fades with the rest. The requested alpha is 1, so it equals the fraction of the fade
    // reached, which is diffuse / 0.8.
    EXPECT_FLOAT_EQ(shown.Diffuse.a, c.diffuse / 0.8f);
    EXPECT_FLOAT_EQ(shown.Specular.r, 0.5f * c.diffuse / 0.8f);
    EXPECT_FLOAT_EQ(shown.Ambient.g, 0.2f * c.diffuse / 0.8f);
    // Only colours fade.
    EXPECT_EQ(shown.Position.z, 3.0f);
    EXPECT_EQ(shown.Range, 100.0f);
    EXPECT_EQ(shown.Attenuation1, 1.0f);
  }
}

TEST_F(LightTest, HolderDyingDuringTheFadeInFadesOutFromTheColoursReached) {
  auto holder = std::make_shared<int>(0);
  // The fade-in takes 1 s, so 0.25 s reach 0.8 * 0.25 = 0.2. The fade-out of 2 s starts from that
  // 0.2 and not from the requested 0.8.
  add_light(*core_, states_, holder, grey_point_light(0.8f), 1.0, 2.0);
  frame(0.25);
  EXPECT_FLOAT_EQ(slot(0).Diffuse.r, 0.2f);
  holder.reset();
  frame(0.5);  // a quarter of the fade-out
  EXPECT_FLOAT_EQ(slot(0).Diffuse.r, 0.15f);
  EXPECT_FLOAT_EQ(slot(0).Specular.r, 0.5f * 0.25f * 0.75f);
  EXPECT_EQ(only_light()->state(), light_t::fading_out);
  // In all 1.5 of the 2 s have passed, leaving 0.2 * 0.25 = 0.05. The light keeps its slot until
  // the last 0.5 s are over.
  frame(1.0);
  EXPECT_FLOAT_EQ(slot(0).Diffuse.r, 0.05f);
  EXPECT_TRUE(in_use(0));
  frame(0.5, false);
  EXPECT_TRUE(in_use(0)) << "the fade-out waits while time stands";
  frame(0.5);
  EXPECT_FALSE(in_use(0)) << "the slot is free once the fade-out ended";
  EXPECT_FALSE(only_light()) << "the light left the owner list";
}

TEST_F(LightTest, SteadyLightStaysUntouchedWhileItsHolderLives) {
  const auto holder = std::make_shared<int>(0);
  add_light(*core_, states_, holder, grey_point_light(0.8f), 0.0, 0.0);
  // A light without fade-in is steady from the start, and a steady light does not write its
  // colours again each frame.
  states_->data->current.lights[0].Diffuse.r = 0.3f;  // somebody else's write survives
  frame(1.0);
  EXPECT_EQ(slot(0).Diffuse.r, 0.3f);
  EXPECT_EQ(only_light()->state(), light_t::steady);
}

TEST_F(LightTest, ZeroFadeOutEndsAtTheFirstFrameAfterTheHolderDied) {
  auto holder = std::make_shared<int>(0);
  add_light(*core_, states_, holder, grey_point_light(0.8f), 0.0, 0.0);
  holder.reset();
  // A frame that takes no time is enough to notice the dead holder and end the light.
  frame(0.0);
  EXPECT_FALSE(in_use(0));
  EXPECT_FALSE(only_light());
}

TEST_F(LightTest, NinthLightIsDroppedAndAFreedSlotIsTakenAgain) {
  states_->data->current.light_enabled[0] = 1;  // the field's own light
  std::vector<std::shared_ptr<int>> holders;
  // Light i has grey 0.1 * i and lands in slot i + 1, so slot 7 shows 0.6 from light 6.
  for (int i = 0; i < 8; ++i) {
    holders.push_back(std::make_shared<int>(i));
    add_light(*core_, states_, holders.back(), grey_point_light(0.1f * static_cast<float>(i)), 0.0, 0.0);
  }
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(in_use(i)) << i;
  // Slot 0 was the field's: the lights took 1..7 and the eighth found none.
  EXPECT_FLOAT_EQ(slot(1).Diffuse.r, 0.0f);
  EXPECT_FLOAT_EQ(slot(7).Diffuse.r, 0.6f);
  const D3DLIGHT9 before = slot(7);

  const auto ninth = std::make_shared<int>(9);
  add_light(*core_, states_, ninth, grey_point_light(1.0f), 0.0, 0.0);
  // With all slots taken, the new light must not push out the one in the last slot.
  EXPECT_EQ(slot(7).Diffuse.r, before.Diffuse.r);

  holders[3].reset();  // the light in slot 4
  frame(0.0);
  EXPECT_FALSE(in_use(4));
  // The dropped light was not kept waiting; it has to be added again to get the freed slot.
  add_light(*core_, states_, ninth, grey_point_light(1.0f), 0.0, 0.0);
  EXPECT_TRUE(in_use(4));
  EXPECT_FLOAT_EQ(slot(4).Diffuse.r, 1.0f);
}

TEST_F(LightTest, EmptyHolderAddsNothing) {
  // Without a holder nothing would keep the light alive, so neither a slot nor a node is used.
  add_light(*core_, states_, nullptr, grey_point_light(1.0f), 0.0, 0.0);
  EXPECT_FALSE(in_use(0));
  EXPECT_FALSE(only_light());
}

TEST_F(LightTest, PointLightWithoutPositionStandsAtZeroOnItsOwnAxes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto holder = std::make_shared<int>(0);
  D3DLIGHT9 light = grey_point_light(1.0f);
  // Each NaN coordinate becomes 0 by itself, while the valid y stays 4.
  light.Position = {nan, 4.0f, nan};
  add_light(*core_, states_, holder, light, 1.0, 0.0);
  EXPECT_EQ(slot(0).Position.x, 0.0f);
  EXPECT_EQ(slot(0).Position.y, 4.0f);
  EXPECT_EQ(slot(0).Position.z, 0.0f);
  // A frame in mid-fade writes the slot again and must not bring the NaN back.
  frame(0.5);
  EXPECT_EQ(slot(0).Position.x, 0.0f);

  // A directional light's position means nothing and is passed on as given.
  light.Type = D3DLIGHT_DIRECTIONAL;
  // The first light still lives, so this one takes slot 1.
  add_light(*core_, states_, holder, light, 0.0, 0.0);
  EXPECT_TRUE(std::isnan(slot(1).Position.x));
}

TEST_F(LightTest, ClearingTheCoreFreesTheSlot) {
  const auto holder = std::make_shared<int>(0);
  add_light(*core_, states_, holder, grey_point_light(1.0f), 0.0, 0.0);
  // Leaving the core frees the slot at once, with the holder alive and no frame run.
  core_->owned->clear();
  EXPECT_FALSE(in_use(0));
}

// The battle's scene goes before its core, which clears the lights last.
TEST_F(LightTest, SceneGoingFirstLeavesTheLightHarmless) {
  auto holder = std::make_shared<int>(0);
  add_light(*core_, states_, holder, grey_point_light(1.0f), 1.0, 1.0);
  // From here the light has no render state to write to. The steps below take it through a frame
  // of fade-in, the loss of its holder, a frame of fade-out and its end with the core.
  states_.reset();
  frame(0.5);
  holder.reset();
  frame(0.5);
  core_.reset();
}

}  // namespace
