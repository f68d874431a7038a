// A footer drawn on the device: its frame, and its gauge filled to the hit points from the left.
#include <gtest/gtest.h>

#include <memory>

#include "interface/actor/actor.h"
#include "interface/footer/actor_footer.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene3d/has_3d.h"
#include "tests/battle/grid_fixture.h"
#include "tests/interface/actor/actor_fixture.h"
#include "tests/interface/screen_pixels_fixture.h"

namespace {

class FooterPixels : public screen_test::ScreenPixelsFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenPixelsFixture::SetUp());
    // The actor table is loaded once and shared, so it is unloaded to make the view read the file
    // written next. TearDown unloads it again, so that later tests do not meet this record.
    velkor::fld_table<velkor::Interface::actorinf_t>().unload();
    program_.write("data/btActor.dat", test_support::FldFile(std::vector{actor_test::SpriteRecord(actor_test::kRace)}));
    velkor::battle::set_grid_size(8, 6);
    host_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    view_ = velkor::Interface::implement_t::create({core_.get(), host_.get(), nullptr, nullptr}, nullptr);
  }
  void TearDown() override {
    // The view was made from the raw pointers of the host and the core, so it goes first, then the
    // host, and the base fixture last.
    view_.reset();
    host_.reset();
    velkor::fld_table<velkor::Interface::actorinf_t>().unload();
    ScreenPixelsFixture::TearDown();
  }

  // Constructed before SetUp changes the grid size and destroyed after TearDown, so it spans the
  // whole time of the 8 by 6 grid.
  battle_test::GridSizeGuard grid_;
  std::unique_ptr<velkor::core::has_3d_t> host_;
  std::shared_ptr<velkor::Interface::implement_t> view_;
};

TEST_F(FooterPixels, TheGaugeFillsItsFrameToTheHitPointsFromTheLeft) {
  // 1213 and 1223 are the frame and gauge pictures of kind 12, which the actor is given below. Two
  // plain colours let a single pixel tell which of them is on top.
  Picture(1213, "footer_frame", 40, 8, 0xFF808080u);
  Picture(1223, "footer_gauge", 40, 8, 0xFF00FF00u);
  const auto actor = view_->add_actor(std::make_shared<velkor::Interface::unit_actor_init_t>(
      static_cast<gameid::UNIT_ID>(5), static_cast<gameid::RACE_ID>(actor_test::kRace), 0, 3, 2, 100.0, false));
  ASSERT_NE(actor, nullptr);
  ASSERT_NE(actor->puppet, nullptr);
  actor->puppet->get()->position = D3DXVECTOR3(0.0f, 0.0f, 0.5f);
  actor->marker.effective_kind = 12;
  // 5 of 10 hit points fill half of the 40 pixel gauge, so green should cover x 12 to 32 and grey
  // the rest up to 52. The samples at 30 and 34 lie close to that edge on either side.
  velkor::Interface::footer_hp(*actor, 0, 10.0, 5.0);
  // The bar hangs 10 pixels under (32, 30): its pictures cover x 12 to 52, y 36 to 44.
  ASSERT_NO_FATAL_FAILURE(DrawCore());
  EXPECT_EQ(Pixel(14, 40), 0xFF00FF00u) << "the gauge's left half";
  EXPECT_EQ(Pixel(30, 38), 0xFF00FF00u);
  EXPECT_EQ(Pixel(34, 40), 0xFF808080u) << "the frame shows right of 50 %";
  EXPECT_EQ(Pixel(50, 42), 0xFF808080u);
  EXPECT_EQ(Pixel(8, 40), 0xFF000000u) << "nothing beyond the frame";
  EXPECT_EQ(Pixel(32, 30), 0xFF000000u) << "nothing on the ground point";
}

}  // namespace
