// The model render hook: while the cockpit's spotlight is on, a model draws without the
// spotlight's light and under its ambient colour, and the device gets its own values back after.
#include "interface/actor/render_hook.h"

#include <gtest/gtest.h>

#include <memory>

#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "puppet/render/render_callback_param.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene3d/has_3d.h"
#include "tests/support/headless_device.h"

namespace {

using velkor::Interface::actor_t;
using velkor::Interface::spotlight_state_t;

// Calls the render hook by hand, once as before a draw and once as after it, and reads the light
// and the ambient colour back from a headless device. The cockpit's spotlight is faked by setting
// a function in the view's cockpit links, which the hook reaches through its actor. The two calls
// form a pair: the first saves and changes the device's values, the second puts them back.
class ActorRenderHook : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    host_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    view_ = velkor::Interface::implement_t::create({core_.get(), host_.get(), nullptr, nullptr}, nullptr);
    const velkor::Interface::unit_actor_init_t record;
    velkor::Interface::actor_creation_t creation;
    creation.view = view_.get();
    actor_ = velkor::pre_shared::make<actor_t>(record, creation);
    hook_ = velkor::Interface::make_render_hook(*actor_);
  }
  void TearDown() override {
    // The order is the reverse of the set-up: the view was given raw pointers to the core and the
    // host, and the actor one to the view, so each goes before what it points to.
    actor_.reset();
    view_.reset();
    host_.reset();
    core_.reset();
    HeadlessDeviceTest::TearDown();
  }
  bool Draw(bool before) {
    velkor::puppet::render_callback_param_t param(nullptr, before);
    return hook_(&param);
  }
  // The flag starts at zero, so a query that fails without writing it reads as an unlit light.
  bool LightOn(std::uint32_t index) {
    std::int32_t enabled = 0;
    device_->GetLightEnable(index, &enabled);
    return enabled != 0;
  }

  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> host_;
  std::shared_ptr<velkor::Interface::implement_t> view_;
  std::shared_ptr<actor_t> actor_;
  velkor::puppet::implement_t::render_callback_t hook_;
};

TEST_F(ActorRenderHook, TheSpotlightsLightAndAmbientApplyOnlyWhileTheModelDraws) {
  view_->cockpit_links->spotlight_state = [] { return spotlight_state_t{true, 2, 0xff203040u}; };
  // The device starts with the light on and an ambient colour unlike the spotlight's, so both the
  // change and the return can be seen.
  device_->LightEnable(2, 1);
  device_->SetRenderState(D3DRS_AMBIENT, 0xff000000u);

  EXPECT_FALSE(Draw(true)) << "the hook never draws the model itself";
  EXPECT_FALSE(LightOn(2));
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xff203040u);
  EXPECT_FALSE(Draw(false));
  EXPECT_TRUE(LightOn(2));
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xff000000u);
  // Both flags are down again after the pair, so the next draw saves the device's values afresh.
  EXPECT_FALSE(actor_->render_saves.light_saved);
  EXPECT_FALSE(actor_->render_saves.ambient_saved);
}

TEST_F(ActorRenderHook, AnOffSpotlightOrAnUnlitSlotLeavesTheDeviceAlone) {
  device_->SetRenderState(D3DRS_AMBIENT, 0xff000000u);
  device_->LightEnable(3, 0);
  Draw(true);
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xff000000u) << "no cockpit spotlight";

  // The spotlight is on now, but its slot 3 was unlit before the draw. The second call must
  // restore what was there and not simply enable the slot.
  view_->cockpit_links->spotlight_state = [] { return spotlight_state_t{true, 3, 0xff000000u}; };
  Draw(true);
  Draw(false);
  EXPECT_FALSE(LightOn(3)) << "a light that was off is not switched on after";
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xff000000u);
}

}  // namespace
