#pragma once
// An actor of the battle view with a camera that looks straight down the z axis onto a 64 x 64
// screen (a point's screen depth is its z), the battle's "BtlTextVisible" link and the skip
// binding under the test's control, and the footer lists emptied around each test.
#include <gtest/gtest.h>

#include <memory>

#include "battle_records/battle_links.h"
#include "interface/footer/footer.h"
#include "interface/footer/footer_lists.h"
#include "puppet/puppet.h"
#include "scene/links/scene_links.h"
#include "scene3d/render_view.h"
#include "tests/interface/actor/actor_fixture.h"

namespace footer_test {

using namespace actor_test;

class FooterFixture : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    saved_view_ = velkor::render::current_view;
    saved_links_ = velkor::battle::battle_links();
    velkor::render::current_view.viewport = {0, 0, 64, 64, 0.0f, 1.0f};
    D3DXMatrixIdentity(&velkor::render::current_view.transform);
    SetTextVisible(false);
    SetSkip(false);
    velkor::Interface::footer_show_list().clear();
    velkor::Interface::footer_hold_list().clear();
    Write({SpriteRecord(kRace)});
    actor_ = Add(5);
    ASSERT_NE(actor_, nullptr);
    ASSERT_NE(actor_->puppet, nullptr);
    StandAt(0.0f, 0.5f);
  }
  void TearDown() override {
    actor_.reset();
    velkor::Interface::footer_show_list().clear();
    velkor::Interface::footer_hold_list().clear();
    velkor::battle::install_battle_links(saved_links_);
    velkor::scene_links::restore_default_links();
    velkor::render::current_view = saved_view_;
    ActorFixture::TearDown();
  }

  void SetTextVisible(bool visible) {
    velkor::battle::battle_links_t links = saved_links_;
    links.text_visible = [visible] { return visible; };
    velkor::battle::install_battle_links(links);
  }
  void SetSkip(bool held) {
    velkor::scene_links::input_links_t links;
    links.skip_key_down = [held] { return held; };
    velkor::scene_links::set_input_links(std::move(links));
  }
  // The figure's ground point; its z is its screen depth.
  void StandAt(float x, float z) { actor_->puppet->get()->position = D3DXVECTOR3(x, 0.0f, z); }

  // One frame: input, advance, then the draw pass's preparation.
  void Frame(double seconds = 0.02) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = seconds;
    state.running = true;
    core_->inputs->input(state);
    core_->advancers->advance_all(state);
    core_->draws->prepare_all(velkor::draw::bone_t(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0));
  }

  velkor::Interface::footer_t& Footer() { return *actor_->footer; }

  std::shared_ptr<actor_t> actor_;
  velkor::render::view_t saved_view_;
  velkor::battle::battle_links_t saved_links_;
};

}  // namespace footer_test
