// The HUD opacity: the readouts of the player's, companions', MP, TP and DP blocks fade out while the
// battle hides them and come back, at once or at 2 per second.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "interface/hud/dp_drawer.h"
#include "interface/hud/loss.h"
#include "interface/hud/mp_drawer.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/tp_drawer.h"
#include "interface/hud/vl_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "widget/image_text.h"

namespace {

constexpr double kNearlyShown = 0.99999999999999989;  // the largest double below 1
// The smallest positive double. It is as good as invisible but still above 0, so a hide has one
// step left for the next running frame.
constexpr double kNearlyHidden = std::numeric_limits<double>::denorm_min();

// Works on a whole cockpit, because the fade has to reach several drawers at once. Build makes the
// permanent ones, and Join adds the companion row and with it the DP block, so ExpectDrawersAt may
// only be called after both.
class HudOpacity : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  void Build() { cockpit_->build(1, 4, {30.0, 0.0, 0.0, 0.0}, {60.0, 0.0, 0.0, 0.0}, 1); }
  // A companion row, which brings the DP block.
  void Join() {
    cockpit_->show_valet_hp(7, 2, true, 10.0, 20.0);
    std::int32_t key = 7;
    cockpit_->set_valet_turn(70, {0, false}, key, true);
    // A frame of zero length lets the new row settle without advancing a fade by any amount.
    Frame(0.0);
  }
  // Every fading drawer's HUD opacity equals `opacity`.
  void ExpectDrawersAt(double opacity) {
    EXPECT_EQ(cockpit_->pc_drawer->hud_opacity, opacity);
    EXPECT_EQ(cockpit_->pc_drawer->current_text->alpha(), opacity);
    // A failed assertion leaves only this helper, not the test that called it, but it does prevent
    // a null drawer from being used below.
    ASSERT_NE(cockpit_->mp_drawer, nullptr);
    EXPECT_EQ(cockpit_->mp_drawer->hud_opacity, opacity);
    ASSERT_NE(cockpit_->tp_drawer, nullptr);
    EXPECT_EQ(cockpit_->tp_drawer->hud_opacity, opacity);
    ASSERT_NE(cockpit_->find_valet(7), nullptr);
    EXPECT_EQ(cockpit_->find_valet(7)->hud_opacity, opacity);
    ASSERT_NE(cockpit_->dp_drawer.lock(), nullptr);
    EXPECT_EQ(cockpit_->dp_drawer.lock()->hud_opacity, opacity);
    EXPECT_EQ(cockpit_->dp_drawer.lock()->percentage->alpha(), opacity);
  }
};

TEST_F(HudOpacity, AnImmediateHideAndShowFinishOnTheNextRunningFrame) {
  Build();
  Join();
  // The first flag hides or shows, and the second makes it immediate. Even then the opacity stops
  // just short of the end, and a frame whose time runs finishes it.
  cockpit_->show_loss(true, true);
  EXPECT_EQ(cockpit_->current_hud_opacity(), kNearlyHidden);
  ExpectDrawersAt(kNearlyHidden);
  EXPECT_EQ(cockpit_->pc_drawer->frame->alpha(), 1.0) << "frames stay";
  Frame(1.0 / 60.0, false);
  EXPECT_EQ(cockpit_->current_hud_opacity(), kNearlyHidden) << "a frame whose time stands changes nothing";
  Frame(1.0 / 60.0);
  ExpectDrawersAt(0.0);

  cockpit_->show_loss(false, true);
  EXPECT_EQ(cockpit_->current_hud_opacity(), kNearlyShown);
  ExpectDrawersAt(kNearlyShown);
  // A weak copy watches this particular fade without keeping it alive.
  const std::weak_ptr<velkor::Interface::loss_t> fade = cockpit_->loss;
  Frame(1.0 / 60.0);
  ExpectDrawersAt(1.0);
  EXPECT_TRUE(fade.expired()) << "back at full opacity the fade ends";
  EXPECT_EQ(cockpit_->current_hud_opacity(), 1.0);
}

// The steps are binary fractions, so the opacities come out exact and can be compared for
// equality. At 2 per second, 0.125 seconds take off 0.25.
TEST_F(HudOpacity, FadesRunAtTwoPerSecondBothWaysAndAHideTurnsAFadeInAround) {
  Build();
  Join();
  cockpit_->show_loss(false, false);
  EXPECT_TRUE(cockpit_->loss.expired()) << "a show without a hide makes nothing";

  cockpit_->show_loss(true, false);
  ExpectDrawersAt(1.0);
  Frame(0.125);
  ExpectDrawersAt(0.75);
  Frame(0.25);
  ExpectDrawersAt(0.25);
  // Half a unit would go below zero from 0.25, so the fade stops at 0.
  Frame(0.25);
  ExpectDrawersAt(0.0);
  Frame(0.25);
  ExpectDrawersAt(0.0);  // and stays hidden while the token lives
  ASSERT_NE(cockpit_->loss.lock(), nullptr);
  EXPECT_NE(cockpit_->loss.lock()->hide_token, nullptr);

  // Showing again only drops the hide token. The same fade stays and climbs from where it stands.
  cockpit_->show_loss(false, false);
  EXPECT_EQ(cockpit_->loss.lock()->hide_token, nullptr);
  Frame(0.125);
  ExpectDrawersAt(0.25);
  // The hide starts from 0.25 and not from 1: 0.0625 seconds take off 0.125 and leave 0.125.
  cockpit_->show_loss(true, false);
  Frame(0.0625);
  ExpectDrawersAt(0.125);  // turned around from where it stood
  cockpit_->show_loss(false, false);
  Frame(0.25);
  ExpectDrawersAt(0.625);
  Frame(0.25);
  ExpectDrawersAt(1.0);
  EXPECT_TRUE(cockpit_->loss.expired());
}

TEST_F(HudOpacity, ADpBlockMadeWhileHiddenStartsHidden) {
  Build();
  cockpit_->show_loss(true, true);
  // The hide is completed before the row joins, so the DP block has to take the current opacity
  // when it is made, as it was not there to follow the fade.
  Frame(1.0 / 60.0);
  EXPECT_EQ(cockpit_->current_hud_opacity(), 0.0);
  Join();
  const auto dp = cockpit_->dp_drawer.lock();
  ASSERT_NE(dp, nullptr);
  EXPECT_EQ(dp->hud_opacity, 0.0);
  EXPECT_EQ(dp->percentage->alpha(), 0.0);
  EXPECT_EQ(dp->frame->alpha(), 1.0);
}

TEST_F(HudOpacity, AFadeNeedsItsCockpit) {
  Build();
  // Counted before the attempt, to show that a constructor that throws leaves the core's list as
  // it was.
  const std::size_t owned = core_->owned->size();
  std::weak_ptr<velkor::Interface::cockpit_t> gone;
  {
    // This cockpit dies at the end of the scope, which leaves a weak pointer that was once valid
    // and is now expired.
    auto other = std::make_shared<velkor::Interface::cockpit_t>(nullptr);
    gone = other;
  }
  EXPECT_THROW(velkor::pre_shared::make<velkor::Interface::loss_t>(gone), std::bad_weak_ptr);
  EXPECT_EQ(core_->owned->size(), owned) << "nothing left behind in the core";
}

}  // namespace
