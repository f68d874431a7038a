// The walks over the companion map: units that die or join while a walk runs, nested walks,
// early stops, and the bodies whose edges matter.
#include "battle/logic/movement/unit_walks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/core/unit_walk.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

// Runs the walks over valet_order, whose entries do not keep a companion alive: a dead one leaves
// an expired entry behind. Walks skip such entries, and only the outermost walk, told by
// walk_depth, may erase them, since a nested erase could pull an entry from under the walk around
// it. The number given to Companion is its key and sets the visiting order. Each test assigns
// system_ from Start before it uses the helpers.
class UnitWalksTest : public rules_test::RulesTest {
 protected:
  // The unit leaves the floor and its last reference goes.
  void Kill(std::shared_ptr<battle_test::TestUnit>& unit) {
    // The unit map and the caller's variable are the two references that have to go. The entry in
    // valet_order is left on purpose, because the tests look at what the walks do with it.
    system_->units.erase(unit->serial);
    unit.reset();
  }
  // This is itself an outermost walk when called from a test body, so it also erases the expired
  // entries it meets.
  std::vector<std::int32_t> Walked() {
    std::vector<std::int32_t> serials;
    logic::apply_to_each_unit(*system_, [&serials](unit::unit_t& unit) { serials.push_back(unit.serial); });
    return serials;
  }

  system_t* system_ = nullptr;
};

TEST_F(UnitWalksTest, UnitsThatDieOrJoinMidWalk) {
  system_ = &Start();
  auto a = Companion({0, 0}, 1);
  auto b = Companion({1, 0}, 2);
  auto c = Companion({2, 0}, 3);
  std::shared_ptr<battle_test::TestUnit> behind, before;
  std::vector<std::int32_t> visited;
  logic::apply_to_each_unit(*system_, [&](unit::unit_t& unit) {
    visited.push_back(unit.serial);
    // The changes happen once, on the first unit; without this return every later visit would add
    // two more companions.
    if (unit.serial != a->serial) return;
    Kill(b);
    behind = Companion({3, 0}, 5);
    before = Companion({4, 0}, 0);
  });
  // The walk stands on key 1 when key 2 dies and keys 5 and 0 join. It goes on to 3 and 5, while 0
  // lies behind it already.
  EXPECT_EQ(visited, (std::vector<std::int32_t>{a->serial, c->serial, behind->serial}))
      << "a joiner behind the current key is visited, one before it is not, the dead one is skipped";
  EXPECT_EQ(system_->valet_order.count({2, false}), 0u) << "the outermost walk erased the dead unit's entry";
  // Keys 0, 1, 3 and 5 remain.
  EXPECT_EQ(system_->valet_order.size(), 4u);
  EXPECT_EQ(system_->walk_depth, 0);
}

TEST_F(UnitWalksTest, OnlyTheOutermostWalkErasesAndAnEarlyStopLowersTheDepth) {
  system_ = &Start();
  auto a = Companion({0, 0}, 1);
  auto gone = Companion({1, 0}, 2);
  auto c = Companion({2, 0}, 3);
  Kill(gone);
  std::size_t seen_inside = 0;
  // The callback answers true on the first unit, so the outer walk ends on key 1 and never gets to
  // the expired key 2. The nested walk does run over the whole map, but may not erase.
  const bool stopped = logic::find_unit_for_order_builder(*system_, [&](unit::unit_t&) {
    EXPECT_EQ(logic::collect_unit_centres(*system_).size(), 2u);
    seen_inside = system_->valet_order.size();
    return true;
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(seen_inside, 3u) << "the nested walk kept the expired entry";
  EXPECT_EQ(system_->valet_order.size(), 3u) << "the outer walk stopped before reaching it";
  EXPECT_EQ(system_->walk_depth, 0);
  // A full outermost walk now passes key 2 and removes it, which brings the size from 3 down to 2.
  EXPECT_EQ(Walked(), (std::vector<std::int32_t>{a->serial, c->serial}));
  EXPECT_EQ(system_->valet_order.size(), 2u);
}

TEST_F(UnitWalksTest, FlashesOneOrderPerLiveUnitAndErasesOnlyWhenOutermost) {
  system_ = &Start();
  act::orders_t orders;
  logic::append_flash_all_units(*system_, orders);
  EXPECT_TRUE(orders.empty());

  auto a = Companion({0, 0}, 1);
  auto gone = Companion({1, 0}, 2);
  auto c = Companion({2, 0}, 3);
  Kill(gone);
  {
    // The guard raises the depth by hand for this block, so the call inside counts as nested and
    // has to leave the expired entry alone.
    walk_depth_guard_t outer(system_->walk_depth);
    logic::append_flash_all_units(*system_, orders);
  }
  EXPECT_EQ(system_->valet_order.size(), 3u);
  logic::append_flash_all_units(*system_, orders);
  EXPECT_EQ(system_->valet_order.size(), 2u);
  std::vector<std::int32_t> targets;
  // The cast to a reference throws on an order of another kind, so a wrong order fails the test
  // instead of being skipped.
  for (const auto& order : orders) targets.push_back(dynamic_cast<act::flash_unit_t&>(*order).serial);
  // The orders are appended, never replaced: two live units in each of two calls make four.
  EXPECT_EQ(targets, (std::vector<std::int32_t>{a->serial, c->serial, a->serial, c->serial}));
}

TEST_F(UnitWalksTest, CollectingOnACellStopsAtTheUnit) {
  system_ = &Start();
  auto first = Companion({1, 1}, 1);
  auto elsewhere = Companion({2, 1}, 2);
  auto self = Companion({1, 1}, 3);
  auto after = Companion({1, 1}, 4);
  std::vector<std::shared_ptr<unit::unit_t>> found;
  // The walk ends when it meets the unit itself on key 3. The companion on key 4 shares the cell
  // but comes later, so only the first is collected.
  EXPECT_TRUE(logic::collect_units_on_cell(*system_, *self, found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], first);

  // This unit stands on the cell without an entry in the companion map, so nothing ends the walk
  // early and the answer is false.
  auto absent = Place({1, 1}, 0x0002);
  found.clear();
  EXPECT_FALSE(logic::collect_units_on_cell(*system_, *absent, found));
  EXPECT_EQ(found.size(), 3u) << "every unit on the cell when the unit is not in the map";
}

TEST_F(UnitWalksTest, AreaAndDistanceBodies) {
  system_ = &Start();
  auto owner = Companion({2, 2}, 1);
  EXPECT_TRUE(logic::any_unit_in_widened_area(*system_, owner->area, 0)) << "the area's owner counts";
  owner->inactive = true;
  EXPECT_FALSE(logic::any_unit_in_widened_area(*system_, owner->area, 0)) << "only active units";

  const std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
  // Both values start at the maximum, so one that is unchanged means that no other unit was found.
  // Measured against itself, the lone owner gives no distance.
  std::int64_t da = kFar, db = kFar;
  logic::nearest_distances(*system_, *owner, *owner, da, db);
  EXPECT_EQ(da, kFar);
  EXPECT_EQ(db, kFar);
  auto other = Companion({5, 3}, 2);
  logic::nearest_distances(*system_, *owner, *other, da, db);
  // The distances are squared: 3 cells in x and 1 in z give 9 + 1 = 10. Each of the two is the
  // other's nearest unit, so both values agree.
  EXPECT_EQ(da, 10);
  EXPECT_EQ(db, 10);
}

TEST_F(UnitWalksTest, ScopeWalksTakeOnlyActiveUnitsWithinTheMargin) {
  system_ = &Start();
  auto user = Place({0, 0});
  auto near = Companion({2, 0}, 1);
  auto far = Companion({5, 3}, 2);
  auto hidden = Companion({1, 1}, 3);
  // This companion is nearer than the others and would satisfy a margin of 1; the false answer
  // below depends on it being skipped as inactive.
  hidden->inactive = true;
  const logic::scope_t one{1, true};
  EXPECT_FALSE(logic::any_unit_within_scope(*system_, *user, -1, one));
  const logic::scope_t two{2, true};
  EXPECT_TRUE(logic::any_unit_within_scope(*system_, *user, -1, two));
  const auto by_room = logic::collect_units_by_room(*system_, *user, -1, two);
  ASSERT_EQ(by_room.size(), 1u);
  EXPECT_EQ(by_room.begin()->second, near);
  // The farther companion is 5 cells away in x and 3 in z, so the larger of the two decides, and a
  // margin of 5 takes it in.
  EXPECT_EQ(logic::collect_units_by_room(*system_, *user, -1, logic::scope_t{5, true}).size(), 2u);
}

TEST_F(UnitWalksTest, TheActionListsTheLivingUnits) {
  system_ = &Start();
  auto alive = Companion({0, 0}, 1);
  auto down = Companion({1, 0}, 2);
  // Half a point is above zero and still does not count as living.
  down->raw_hp = 0.5;
  act::action_t action;
  logic::collect_living_units(*system_, action);
  EXPECT_EQ(action.living_units, (std::vector<std::int32_t>{alive->serial}));
}

}  // namespace
