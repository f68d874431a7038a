// The companion column: one relocation per frame, rows sliding in from the left in turn order,
// removals, and the DP block above the rows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interface/hud/dp_drawer.h"
#include "interface/hud/valet_relocater.h"
#include "interface/hud/vl_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"

namespace {

using velkor::Interface::valet_turn_t;
using velkor::Interface::vl_drawer_t;

// A join, or the removal of a known companion, leaves one pending relocation in the cockpit; the
// next frame carries it out and lets it go. Join adds the row before the turn, because a turn for
// a companion without a row is not stored. The tests then run frames and compare the place a row
// is heading for, its x and y, with the origin it is drawn at. The DP block appears with that
// relocation and starts its hide countdown once no row is left.
class ValetColumn : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  // A companion joins as the HUD command does it: its row, then its turn under its serial.
  void Join(std::int32_t valet, std::int32_t serial, valet_turn_t turn, bool immediate = false) {
    cockpit_->show_valet_hp(valet, 2, immediate, 30.0, 40.0);
    std::int32_t key = valet;
    cockpit_->set_valet_turn(serial, turn, key, immediate);
  }
  // Precondition: the companion has joined, since find_valet returns null for one it does not
  // know.
  float RowY(std::int32_t valet) { return cockpit_->find_valet(valet)->y(); }
};

TEST_F(ValetColumn, ThreeJoinsInOneFrameRelocateOnceAndSlideInFromTheLeft) {
  Join(11, 101, {0, false});
  // Kept as a raw pointer for the comparison below: a shared_ptr held here would keep the
  // relocater alive and break the check that it has expired after the frame.
  const auto* relocater = cockpit_->relocater.lock().get();
  ASSERT_NE(relocater, nullptr);
  Join(12, 102, {1, false});
  Join(13, 103, {2, false});
  EXPECT_EQ(cockpit_->relocater.lock().get(), relocater) << "later changes join the pending relocation";
  EXPECT_EQ(cockpit_->dp_drawer.lock(), nullptr) << "nothing is laid out before the frame";

  Frame(1.0 / 60.0);
  EXPECT_TRUE(cockpit_->relocater.expired());
  const std::int32_t valets[] = {11, 12, 13};
  for (int i = 0; i < 3; ++i) {
    const auto drawer = cockpit_->find_valet(valets[i]);
    ASSERT_NE(drawer, nullptr);
    // Rows are 26 apart and the first stands at 78, so the three targets are 78, 104 and 130.
    const float y = static_cast<float>(26 * (i + 1) + 52);
    EXPECT_EQ(drawer->y(), y);
    EXPECT_EQ(drawer->x(), 0.0f);
    // Rows that advance after the relocater in this frame already took their first step.
    EXPECT_EQ(Origin(*drawer).second, y);
    EXPECT_GE(Origin(*drawer).first, -300.0f);
    EXPECT_LT(Origin(*drawer).first, -280.0f) << "first placed at -300 on its row";
    ASSERT_NE(drawer->slide(), nullptr);
  }
  const auto dp = cockpit_->dp_drawer.lock();
  ASSERT_NE(dp, nullptr);
  EXPECT_EQ(dp->hide_countdown, -1.0);

  // Two seconds are enough for the slides to end, after which the drawn origins equal the targets.
  Pass(2.0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Origin(*cockpit_->find_valet(valets[i])), std::make_pair(0.0f, static_cast<float>(26 * (i + 1) + 52)));
  EXPECT_EQ(Origin(*dp), std::make_pair(0.0f, 50.0f));
}

TEST_F(ValetColumn, RowsFollowTheTurnFlagThenTheUnsignedTurnKeyThenTheCompanionKey) {
  struct Row {
    std::int32_t valet;
    valet_turn_t turn;
    int place;
  };
  // Rows with a false flag come first. Among them 6 leads with key 0, then 4 and 5 share key 2 and
  // the smaller companion key wins, and 7 is last because -1 read as unsigned is the largest key.
  // The true flags follow in the same way, 8 before 9.
  const Row rows[] = {
      {5, {2, false}, 3},  {6, {0, false}, 1},  {7, {-1, false}, 4},
      {8, {0, true}, 5},   {9, {-1, true}, 6},  {4, {2, false}, 2},
  };
  std::int32_t serial = 200;
  // Serials rise in the order of the table, so companion 5 gets the lowest and still lands third:
  // the serial has no say in the order.
  for (const Row& row : rows) Join(row.valet, ++serial, row.turn, true);
  cockpit_->finish_relocation();
  for (const Row& row : rows) {
    EXPECT_EQ(RowY(row.valet), static_cast<float>(26 * row.place + 52)) << row.valet;
    EXPECT_EQ(Origin(*cockpit_->find_valet(row.valet)).first, 0.0f) << "an immediate relocation snaps";
  }
}

TEST_F(ValetColumn, ANewTurnUnderTheSameSerialKeepsTheRowUntilTheNextRelocation) {
  Join(5, 105, {0, false}, true);
  Join(6, 106, {1, false}, true);
  Frame(0.0);
  std::int32_t key = 5;
  // The serial is known, so the turn is replaced without asking for a relocation. Only the
  // explicit request below sorts 5, now with key 3, after 6 with key 1.
  cockpit_->set_valet_turn(105, {3, false}, key, false);
  EXPECT_TRUE(cockpit_->relocater.expired());
  EXPECT_EQ(RowY(5), 78.0f);
  cockpit_->request_relocation(true);
  Frame(0.0);
  EXPECT_EQ(RowY(5), 104.0f);
  EXPECT_EQ(RowY(6), 78.0f);
}

TEST_F(ValetColumn, RequestsForUnknownCompanionsDoNothing) {
  std::int32_t key = 77;
  cockpit_->set_valet_turn(300, {0, false}, key, false);
  EXPECT_TRUE(cockpit_->turns.empty());
  cockpit_->remove_valet(300, false);
  // Companion 0 gets no row, even from the call that otherwise creates one.
  cockpit_->show_valet_hp(0, 1, false, 1.0, 1.0);
  EXPECT_TRUE(cockpit_->valets.empty());
  EXPECT_TRUE(cockpit_->relocater.expired());
  EXPECT_EQ(cockpit_->find_valet(0), nullptr);
  EXPECT_EQ(cockpit_->find_valet_by_serial(300), nullptr);
}

TEST_F(ValetColumn, TheLastRemovalSlidesTheDpBlockOffAfterATenth) {
  Join(5, 105, {0, false}, true);
  Frame(0.0);
  const auto row = cockpit_->find_valet_by_serial(105);
  // A weak pointer, so that the test can see the block go. The row above is held strongly and is
  // therefore checked by attached() instead.
  std::weak_ptr<velkor::Interface::dp_drawer_t> dp = cockpit_->dp_drawer;
  ASSERT_FALSE(dp.expired());
  cockpit_->remove_valet(105, false);
  EXPECT_FALSE(row->active);
  EXPECT_EQ(row->x(), -300.0f);
  EXPECT_TRUE(cockpit_->valets.empty());
  EXPECT_TRUE(cockpit_->turns.empty());

  // This frame runs the relocation that finds no rows and sets the countdown to the full 0.1; its
  // own 0.05 s is not taken off. The next two frames use the countdown up, and the block turns to
  // -300 in the second of them.
  Frame(0.05);
  EXPECT_DOUBLE_EQ(dp.lock()->hide_countdown, 0.1);
  EXPECT_EQ(dp.lock()->x(), 0.0f);
  Frame(0.05);
  EXPECT_EQ(dp.lock()->x(), 0.0f) << "still there after 0.05 s";
  Frame(0.05);
  ASSERT_FALSE(dp.expired());
  EXPECT_EQ(dp.lock()->x(), -300.0f) << "sliding off after 0.1 s";
  EXPECT_EQ(dp.lock()->hide_countdown, 0.0);
  Pass(3.0);
  EXPECT_TRUE(dp.expired()) << "removed itself where it arrived";
  EXPECT_FALSE(row->attached()) << "the row slid out and removed itself too";
}

TEST_F(ValetColumn, AnotherJoinBeforeTheDelayedHideKeepsTheDpBlock) {
  Join(5, 105, {0, false}, true);
  Frame(0.0);
  const auto dp = cockpit_->dp_drawer.lock();
  cockpit_->remove_valet(105, false);
  // Long enough to start the countdown but shorter than its 0.1 s, so the block is still in place
  // when the next companion joins.
  Frame(0.02);
  EXPECT_GT(dp->hide_countdown, 0.0);
  cockpit_->show_dp(40, false);
  Join(6, 106, {0, false});
  Frame(0.02);
  EXPECT_EQ(dp->hide_countdown, -1.0);
  EXPECT_EQ(cockpit_->dp_drawer.lock(), dp);
  EXPECT_EQ(dp->dp.target, std::min(40, dp->maximum));
}

}  // namespace
