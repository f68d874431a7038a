// Items under the player: the one item the turn phases take with its sound and line, a full
// bag, worn equipment, and the items a move picks up.
#include "battle/main/floor_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "data/items/item_list.h"
#include "tests/battle/main/main_fixture.h"
#include "tests/support/idle_turn_logic.h"

namespace {

namespace unit = velkor::battle::unit;
using velkor::battle::system_t;

constexpr std::int32_t kHerb = 0x23000001;

class ItemsUnderfootTest : public battle_test::MainNodeTest {
 protected:
  // The bag is shared between tests, so it is emptied here and again in TearDown. The turn logic
  // goes in after the base set-up, which would otherwise replace it with its idle one.
  void SetUp() override {
    MainNodeTest::SetUp();
    velkor::data::bag().clear();
    velkor::data::bag().set_limit(10);
    WriteTexts({{2, {{0x6D, {"An item lies here."}}, {0x6E, {"A trap lies here."}}, {9, {"Picked up."}}}}});
    velkor::battle::turn_logic_t logic;
    logic.prepare_turn = [](system_t&) {};
    // The step raises the counters but returns no orders, so the play log holds only what the node
    // and the floor items play.
    logic.step_turn = [](system_t& system, unit::unit_t&, bool, const velkor::battle::logic::use_context_t*) {
      ++system.turn.step_count;
      ++system.turn.turn_count;
      return velkor::battle::act::orders_t{};
    };
    logic.open_player_turn = [](system_t&) { return velkor::battle::act::orders_t{}; };
    logic.action_state = [](system_t&, unit::unit_t&) { return 0; };
    velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
    player_ = AddPlayer({2, 1});
    MakeNode();
    Settle();
    node_->after_step_phase = 4;
  }
  void TearDown() override {
    velkor::data::bag().clear();
    MainNodeTest::TearDown();
  }
  // The record is owned by infos_ and the item points at that same record, so neither may outlive
  // the fixture. The item is always identified, on top of the flags that are passed in.
  std::shared_ptr<unit::litem_t> Item(velkor::battle::grid_point_t at, std::uint32_t flags = 0, std::int32_t wearer = 0) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::KindRecord(kHerb, 6)));
    velkor::data::item_t item;
    item.id = kHerb;
    item.info = infos_.back().get();
    item.flags = flags | velkor::data::item_t::kIdentified;
    item.stack_count = 1;
    item.wearer = wearer;
    return system_->add_item(*infos_.back(), at, 1, item).item;
  }
  void Trap(velkor::battle::grid_point_t at) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::KindRecord(0x01000005, 3)));
    system_->add_lower(*infos_.back(), at, 0, 0);
  }
  // Looks over the whole 8 by 4 floor and compares pointers, so another item with the same id does
  // not count as this one.
  bool OnFloor(const std::shared_ptr<unit::litem_t>& item) {
    for (const auto& object : system_->lowers.collect_in_area({0, 0, 8, 4}))
      if (object == item) return true;
    return false;
  }
  // A move's turn and the frames that follow it.
  void Step() {
    // Running the queues before clearing the log removes what adding the items had queued; cleared
    // first, those entries would turn up in the step's log.
    Drain();
    View().play_log.clear();
    node_->submit_command(player_, false, nullptr);
    Frames(2);
  }

  std::shared_ptr<battle_test::TestUnit> player_;
};

TEST_F(ItemsUnderfootTest, TheTurnPhasesTakeAnItemWithItsSoundAndLine) {
  const auto item = Item({2, 1});
  Step();
  EXPECT_EQ(Played(), (std::vector<std::string>{"radar_reveal", "erase_actor", "sound:sb050",
                                                "log:Picked up.", "wait_time:0.5", "radar_reveal"}))
      << "the stepped-on line gives way to the pick-up line";
  ASSERT_EQ(velkor::data::bag().records().size(), 1u);
  EXPECT_EQ(velkor::data::bag().records()[0].id, kHerb);
  EXPECT_FALSE(OnFloor(item));
}

// Both cases end alike: the item stays where it is, the bag stays empty and the ordinary line is
// logged in place of the pick-up line.
TEST_F(ItemsUnderfootTest, AFullBagOrWornEquipmentLeavesTheItemWithItsSteppedOnLine) {
  struct Case {
    const char* what;
    std::int32_t limit;
    std::uint32_t flags;
    std::int32_t wearer;
  } cases[] = {{"a full bag", 0, 0, 0}, {"worn equipment", 10, 1, 10}};
  for (const Case& c : cases) {
    velkor::data::bag().set_limit(c.limit);
    const auto item = Item({2, 1}, c.flags, c.wearer);
    // The player stands on {2, 1} in both rounds, and a cell that has not changed collects
    // nothing. Setting the last cell outside the grid makes the same cell count as newly entered.
    system_->general.player_cell = velkor::stratum::outside_grid;
    Step();
    EXPECT_EQ(Played(), (std::vector<std::string>{"radar_reveal", "log:An item lies here.", "wait_time:0.5",
                                                  "radar_reveal"}))
        << c.what;
    EXPECT_TRUE(velkor::data::bag().records().empty()) << c.what;
    EXPECT_TRUE(OnFloor(item)) << c.what;
    // Takes this round's item off the cell, so the next round meets only its own.
    system_->lowers.erase_serial(item->serial);
  }
}

TEST_F(ItemsUnderfootTest, AMovePicksUpTheCellsItemsOnceUnlessBlockedOrSkipped) {
  const auto first = Item({3, 1});
  const auto second = Item({3, 1});
  // The pick-up goes by the unit's area, so setting the area is enough to move the player to {3,
  // 1}.
  player_->area = {3, 1, 4, 2};
  node_->skip_held = true;
  velkor::battle::move_pickup_t result = velkor::battle::pick_up_items_on_move(*player_);
  EXPECT_FALSE(result.blocked);
  EXPECT_EQ(result.left.size(), 2u) << "the skip binding leaves them";
  EXPECT_TRUE(result.picked.empty());
  node_->skip_held = false;
  // The call with the skip held has already recorded the cell, so letting go of the skip does not
  // pick up the items it left.
  result = velkor::battle::pick_up_items_on_move(*player_);
  EXPECT_TRUE(result.left.empty() && result.picked.empty()) << "the same cell again: nothing";

  // Forgets the recorded cell, so the same two items can now be taken.
  system_->general.player_cell = velkor::stratum::outside_grid;
  result = velkor::battle::pick_up_items_on_move(*player_);
  EXPECT_EQ(result.picked.size(), 2u);
  EXPECT_FALSE(OnFloor(first) || OnFloor(second));
  EXPECT_FALSE(velkor::data::bag().records().empty());

  // A trap on the same cell blocks the pick-up. The cell is new this time, so the empty lists come
  // from the trap and not from an unchanged cell.
  Item({4, 1});
  Trap({4, 1});
  player_->area = {4, 1, 5, 2};
  result = velkor::battle::pick_up_items_on_move(*player_);
  EXPECT_TRUE(result.blocked);
  EXPECT_TRUE(result.left.empty() && result.picked.empty());
}

}  // namespace
