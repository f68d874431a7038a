// The attack preview: armed on the first pass of a command wait, computed 0.1 s later or at once
// after a turn, painted only over a plain foe in reach, gone with the next command.
#include "battle/command/attack_preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/stratum/grid_overlay.h"
#include "tests/battle/command/hover_marker_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace battle_attack_preview_test {

namespace battle = velkor::battle;
using battle::attack_preview_t;

constexpr double kComputed = std::numeric_limits<double>::max();

class AttackPreviewTest : public battle_test::HoverMarkerFixture {
 protected:
  attack_preview_t& Preview() { return parts_.attack_preview; }
  void Update(bool hide = false) { Preview().update(*system_, hide); }
  // The squares of the cell ahead in the given direction, as the floor hands them out.
  std::shared_ptr<void> Squares(battle::grid_point_t cell) {
    return Floor().squares({cell}, attack_preview_t::kColour);
  }
};

TEST_F(AttackPreviewTest, TheFirstPassArmsTheGateATenthOfASecondAhead) {
  AddFoe({2, 0});
  const double before = battle::main_clock();
  Update();
  const double after = battle::main_clock();
  EXPECT_GE(Preview().gate, before + attack_preview_t::kDelay);
  EXPECT_LE(Preview().gate, after + attack_preview_t::kDelay);
  EXPECT_EQ(Preview().overlay, nullptr);
  EXPECT_EQ(Preview().facing, -1);

  Preview().facing = player_->dir;  // as after an earlier preview in this facing
  Preview().gate = battle::main_clock() + 100.0;
  Update();
  EXPECT_EQ(Preview().overlay, nullptr) << "the gate has not passed";
  Preview().gate = battle::main_clock() - 0.001;
  Update();
  EXPECT_EQ(Preview().overlay, Squares({2, 0}));
  EXPECT_EQ(Preview().gate, kComputed);
}

TEST_F(AttackPreviewTest, AFacingOtherThanTheLastPreviewsComputesOnThePassAfterArming) {
  AddFoe({2, 0});
  Update();
  Update();
  EXPECT_EQ(Preview().facing, 0);
  EXPECT_EQ(Preview().gate, kComputed);
  EXPECT_EQ(Preview().overlay, Squares({2, 0}));
}

TEST_F(AttackPreviewTest, TheSquaresFollowEachTurnAndShowOnlyOverAPlainFoe) {
  AddFoe({2, 0});
  AddFoe({3, 1}, 0x2);                                            // a companion to the right
  infos_.push_back(
      std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(0x21000101, 1, 50.0f, 0x02)));
  auto special = battle_test::MakeUnit(system_, *infos_.back(), {2, 2}, *system_->next_serial);
  special->type = 0x100;  // a foe whose record is special, below
  system_->units[special->serial] = special;
  Update();
  const struct {
    std::int32_t dir;
    bool shown;
    battle::grid_point_t ahead;
  } turns[] = {
      {0, true, {2, 0}}, {2, false, {3, 1}}, {4, false, {2, 2}}, {6, false, {1, 1}}, {0, true, {2, 0}},
  };
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.dir);
    player_->dir = turn.dir;
    Update();
    EXPECT_EQ(Preview().facing, turn.dir);
    EXPECT_EQ(Preview().overlay, turn.shown ? Squares(turn.ahead) : nullptr);
  }
  Preview().overlay = nullptr;
  Update();
  EXPECT_EQ(Preview().overlay, nullptr) << "without a turn nothing is computed again";
}

TEST_F(AttackPreviewTest, ATurnWithNoFoeInReachComputesTheSquaresInTheLastTurnsRoom) {
  AddFoe({3, 1}, 0x2);  // a companion to the right: never painted
  Update();
  const auto turn_round = [this] {
    for (std::int32_t dir = 1; dir <= 8; ++dir) {
      player_->dir = dir % 8;
      Update();
    }
  };
  turn_round();  // the range table derives each direction's list on its first use
  const test_support::AllocationCount count;
  turn_round();
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(Preview().facing, 0);
  EXPECT_EQ(Preview().overlay, nullptr);
}

TEST_F(AttackPreviewTest, ACommandHidesItAndTheNextWaitArmsItAgain) {
  AddFoe({2, 0});
  Update();
  Update();
  ASSERT_NE(Preview().overlay, nullptr);
  std::weak_ptr<velkor::stratum::line_source_t> shown = Preview().overlay;
  Update(true);
  EXPECT_EQ(Preview().gate, 0.0);
  EXPECT_EQ(Preview().overlay, nullptr);
  ASSERT_FALSE(shown.expired()) << "parked on the floor for the next wait";
  EXPECT_FALSE(shown.lock()->shown);
  EXPECT_EQ(Preview().facing, 0) << "the facing of the last preview stays";
  Update(true);
  EXPECT_EQ(Preview().gate, 0.0);

  Update();
  EXPECT_GT(Preview().gate, 0.0);
  EXPECT_LT(Preview().gate, kComputed);
  Update();
  EXPECT_EQ(Preview().overlay, nullptr) << "same facing: only the gate computes it again";

  // The turn is over and the foe still in reach: the parked squares come back, not new ones.
  Preview().gate = battle::main_clock() - 0.001;
  {
    const test_support::AllocationCount count;
    Update();
    EXPECT_EQ(count.count(), 0);
  }
  EXPECT_EQ(Preview().overlay, shown.lock());
  EXPECT_TRUE(Preview().overlay->shown);
}

TEST_F(AttackPreviewTest, WithoutAPlayerItStaysArmed) {
  system_->units.clear();
  player_.reset();
  Update();
  const double armed = Preview().gate;
  Preview().gate = battle::main_clock() - 0.001;
  Update();
  EXPECT_NE(Preview().gate, kComputed);
  EXPECT_EQ(Preview().overlay, nullptr);
  EXPECT_GT(armed, 0.0);
}

}  // namespace battle_attack_preview_test
