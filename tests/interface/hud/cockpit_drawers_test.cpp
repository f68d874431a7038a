// The cockpit's build and its status operations on real drawers.
#include <gtest/gtest.h>

#include <memory>

#include "interface/hud/dp_drawer.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/vl_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "widget/image_box.h"

namespace {

// Builds the cockpit on the fixture's core, gives it status commands and reads the fields of the
// player, valet and DP blocks behind it. The build has to come first, because it makes the blocks
// the commands are passed to. Values reach a block's target at once, while the shown number
// follows over later frames.
class CockpitDrawers : public ::testing::Test, protected drawer_test::DrawerFixture {};

TEST_F(CockpitDrawers, BuildMakesThePlayerBlockAndASecondBuildReplacesIt) {
  cockpit_->build(21000101, 4, {30.0, 5.0, 50.0, 0.0}, {60.0, 9.0, 100.0, 90.0}, 3);
  // Held weakly so that the test does not itself keep the replaced block alive.
  const std::weak_ptr<velkor::Interface::pc_drawer_t> first = cockpit_->pc_drawer;
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(first.lock()->hp.target, 30);
  EXPECT_EQ(first.lock()->maximum, 60);
  EXPECT_EQ(first.lock()->level, 4);
  EXPECT_EQ(first.lock()->frame->alpha(), 1.0) << "built to show at once";
  EXPECT_EQ(first.lock()->x(), 0.0f);
  EXPECT_EQ(first.lock()->y(), 10.0f);

  cockpit_->build(21000101, 5, {30.0, 5.0, 50.0, 0.0}, {60.0, 9.0, 100.0, 90.0}, 3);
  EXPECT_NE(cockpit_->pc_drawer, first.lock());
  // The old block outlives the second build and can still be moved. A single frame of no length is
  // then enough for it to go.
  first.lock()->move(0.0f, 10.0f, true, true);
  Frame(0.0);
  EXPECT_TRUE(first.expired()) << "the cockpit let the old block go";
}

TEST_F(CockpitDrawers, StatusCommandsReachTheirDrawersOnlyOnChange) {
  cockpit_->build(1, 4, {30.0, 0.0, 0.0, 0.0}, {60.0, 0.0, 0.0, 0.0}, 1);
  const auto& pc = cockpit_->pc_drawer;
  cockpit_->show_pc_hp(12.0, 60.0, false);
  EXPECT_EQ(pc->hp.target, 12);
  EXPECT_EQ(pc->hp.shown, 30.0) << "rolls";
  cockpit_->show_pc_level(9);
  EXPECT_EQ(pc->level, 9);
  cockpit_->show_pc_face(2);
  EXPECT_EQ(pc->unit_id, 2);

  cockpit_->show_valet_hp(7, 2, true, 10.0, 20.0);
  std::int32_t key = 7;
  // Ties serial 70 to the valet with key 7, so the calls by serial below reach the same drawer
  // that find_valet(7) returns.
  cockpit_->set_valet_turn(70, {0, false}, key, true);
  Frame(0.0);
  cockpit_->show_valet_hp_by_serial(70, 5.0, 20.0);
  EXPECT_EQ(cockpit_->find_valet(7)->hp.target, 5);
  cockpit_->show_valet_level(70, 6);
  EXPECT_EQ(cockpit_->find_valet(7)->level, 6);
  cockpit_->show_valet_level_by_key(7, 8);
  EXPECT_EQ(cockpit_->find_valet(7)->level, 8);

  const auto dp = cockpit_->dp_drawer.lock();
  ASSERT_NE(dp, nullptr);
  // The cockpit keeps the raw -5 while the block's target stops at 0, so the two may differ.
  cockpit_->show_dp(-5, true);
  EXPECT_EQ(cockpit_->dp_value, -5);
  EXPECT_EQ(dp->dp.target, 0) << "the block clamps what the cockpit keeps";
}

}  // namespace
