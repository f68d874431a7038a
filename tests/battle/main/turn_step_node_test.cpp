// The turn step against the battle's top node: its pending request cuts the turn to the
// command, and a step onto a new cell while the skip binding is held reduces the turn.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/act/orders/turns/turn_orders.h"
#include "battle/core/system.h"
#include "battle/turn/turn_step.h"
#include "battle/unit/placement_changes.h"
#include "data/items/item_list.h"
#include "tests/battle/main/main_fixture.h"

namespace {

using namespace velkor::battle;

// These tests call turn::step_turn directly and let it find the node's flags, pending_request and
// skip_held, through the system. A producer made by Command() stands in for the player's action
// and may move the player to another cell. What the step did is read from three places: the
// closing turnend order, the turn counters, and the pending flags that tell whether a side's
// entries have run.
class TurnStepNodeTest : public battle_test::MainNodeTest {
 protected:
  void SetUp() override {
    MainNodeTest::SetUp();
    // The bag is global, so items left by another test could otherwise enter the turn.
    velkor::data::bag().clear();
    player_ = AddPlayer({2, 1});
    MakeNode();
  }
  void TearDown() override {
    velkor::data::bag().clear();
    MainNodeTest::TearDown();
  }
  // A producer that appends a marked order and, with a cell, moves the player there.
  turn::producer_t Command(std::optional<grid_point_t> cell = std::nullopt) {
    // The cell is captured by value because the producer runs after Command() has returned.
    return [this, cell](act::orders_t& orders, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) {
      orders.push_back(battle_test::Marked("command").front());
      // The area's far edges are exclusive: cell (3, 1) becomes {3, 1, 4, 2}, exactly one cell.
      if (cell) unit::set_area(*player_, {cell->x, cell->z, cell->x + 1, cell->z + 1});
      return true;
    };
  }
  static std::vector<std::string> Kinds(const act::orders_t& orders) {
    std::vector<std::string> kinds;
    for (const auto& order : orders) kinds.push_back(order->kind());
    return kinds;
  }

  std::shared_ptr<battle_test::TestUnit> player_;
};

TEST_F(TurnStepNodeTest, APendingRequestLeavesTheCommandAloneAndCountsNothing) {
  node_->pending_request = 1;
  // This is a copy of the counters, so the step cannot change the values it is compared with.
  const auto before = system_->turn;
  const act::orders_t orders = turn::step_turn(*player_, Command(), false, false);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"command", "turnend"}));
  // The cast is to a reference, so it throws and fails the test if the last order is not a
  // turnend.
  const auto& end = dynamic_cast<const act::turnend_t&>(*orders.back());
  EXPECT_FALSE(end.player_counted);
  EXPECT_FALSE(end.world_counted);
  EXPECT_EQ(system_->turn.player_turns, before.player_turns);
  EXPECT_EQ(system_->turn.turn_count, before.turn_count);
  EXPECT_TRUE(system_->companions_pending) << "no side started";
}

TEST_F(TurnStepNodeTest, AStepWithTheSkipBindingHeldReducesTheTurn) {
  node_->skip_held = true;
  const auto before = system_->turn;
  // The player starts at (2, 1), so (3, 1) is a new cell, and together with the held binding this
  // leaves the world uncounted while the player's turn still counts.
  const act::orders_t orders = turn::step_turn(*player_, Command(grid_point_t{3, 1}), false, false);
  const auto& end = dynamic_cast<const act::turnend_t&>(*orders.back());
  EXPECT_TRUE(end.player_counted);
  EXPECT_FALSE(end.world_counted);
  EXPECT_EQ(system_->turn.turn_count, before.turn_count);
  EXPECT_FALSE(system_->companions_pending) << "the (0, 0) entry ran";
  EXPECT_TRUE(system_->enemies_pending) << "the enemies' entries did not";
}

TEST_F(TurnStepNodeTest, AStepWithoutTheSkipBindingLeavesTheTurnWhole) {
  // The same step with skip_held untouched: the world is counted and the enemies' entries run, so
  // the reduction above comes from the binding and not from the move.
  const act::orders_t orders = turn::step_turn(*player_, Command(grid_point_t{3, 1}), false, false);
  EXPECT_TRUE(dynamic_cast<const act::turnend_t&>(*orders.back()).world_counted);
  EXPECT_FALSE(system_->enemies_pending);
}

}  // namespace
