// The pieces around the turn step: the alert and silence countdowns, the position snapshot and
// the moved units, the scope stack, and the two orders in which companions and enemies act.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/orders.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/core/system.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/turn/floor_countdowns.h"
#include "battle/turn/position_snapshot.h"
#include "battle/turn/scope_stack.h"
#include "battle/turn/turn_order.h"
#include "battle/unit/placement_changes.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;
using rules_test::Kinds;

// These tests call the pieces around the turn step directly, without running a turn. The countdown
// tests hand a state slot in by reference and read the outcome from the slot, the return value and
// the orders appended. The snapshot tests move units between taking a snapshot and collecting from
// it, and share the moved-unit list, which both steps empty. The order tests compare sorted
// serials with a hand-written list or with a plain stable sort of the same input.
class FloorCountdownTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Start();
  }
};

TEST_F(FloorCountdownTest, AStateEndsWhenItsLastTurnIsCountedDown) {
  act::orders_t orders;
  // The actor is left empty here, so the orders have no unit to name and carry subject 0.
  turn::countdown_context_t context{{}, orders};
  // The state starts at 2: the first call takes it to 1, answers false and appends nothing; the
  // second reaches the end, answers true, resets the slot and appends the two orders.
  turn::floor_state_slot_t slot =
      std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{2, 0.5f, 1});
  EXPECT_FALSE(turn::count_down_alert(context, slot));
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->value, 1);
  EXPECT_TRUE(orders.empty());
  EXPECT_TRUE(turn::count_down_alert(context, slot));
  EXPECT_FALSE(slot);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"show_alert", "log"}));
  const auto& indicator = dynamic_cast<const act::show_alert_t&>(*orders[0]);
  EXPECT_FALSE(indicator.shown);
  EXPECT_EQ(indicator.subject, 0) << "no current actor, no subject";
  EXPECT_EQ(indicator.barrier, 1);
  // A null slot is accepted: the call answers false and appends no order, so the list stays at the
  // two orders of the alert.
  EXPECT_FALSE(turn::count_down_silence(context, slot)) << "an absent state";
  EXPECT_EQ(orders.size(), 2u);
}

TEST_F(FloorCountdownTest, TheSilenceNamesTheCurrentActor) {
  auto actor = Place({1, 1}, 0x0001);
  act::orders_t orders;
  turn::countdown_context_t context{actor, orders};
  // A value of 1 ends on the very first call, the shortest life a state can have here.
  turn::floor_state_slot_t slot =
      std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{1, 0.0f, 0});
  EXPECT_TRUE(turn::count_down_silence(context, slot));
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"show_anacoustic", "log"}));
  // With an actor in the context both orders carry its serial, where the alert above had to fall
  // back to 0.
  EXPECT_EQ(dynamic_cast<const act::show_anacoustic_t&>(*orders[0]).subject, actor->serial);
  EXPECT_EQ(dynamic_cast<const act::log_t&>(*orders[1]).subject, actor->serial);
}

class PositionSnapshotTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    system_ = &Start();
    // The list is reached through a free function rather than owned by the fixture, so it is
    // emptied before and after each test; otherwise a mark left by one test would be reported as a
    // move in the next.
    logic::moved_unit_list().clear();
  }
  void TearDown() override {
    logic::moved_unit_list().clear();
    RulesTest::TearDown();
  }
  // Sets a one-cell area whose right and lower edges are exclusive, so cell (2, 1) becomes {2, 1,
  // 3, 2}. It does not put the unit on the moved-unit list; a move made this way is found only by
  // comparing cells with the snapshot.
  static void MoveTo(unit::unit_t& unit, grid_point_t cell) {
    unit::set_area(unit, {cell.x, cell.z, cell.x + 1, cell.z + 1});
  }

  system_t* system_ = nullptr;
};

TEST_F(PositionSnapshotTest, OnlyChangedCellsAndRelocatedUnitsAreReported) {
  auto walker = Place({1, 1});
  auto returner = Place({2, 2});
  auto relocated = Place({3, 3});
  // This mark predates the snapshot and must not survive it, as the snapshot already holds the
  // walker's present cell.
  logic::mark_moved(walker);
  turn::position_snapshot_t snapshot = turn::make_snapshot(*system_);
  EXPECT_TRUE(logic::moved_unit_list().empty()) << "a refresh empties the relocation list";
  MoveTo(*walker, {2, 1});
  MoveTo(*returner, {2, 3});
  // The returner ends where it began. Only the cells at snapshot and at collection are compared,
  // so the detour over (2, 3) leaves no trace.
  MoveTo(*returner, {2, 2});
  // The relocated unit never changes its cell; the mark alone gets it reported, with (3, 3) as its
  // previous cell.
  logic::mark_moved(relocated);
  logic::mark_moved(walker);
  // Two of the three units come back: the walker for its new cell and its mark, the relocated unit
  // for its mark alone. Collecting also writes the present cells into the snapshot and empties the
  // list, so a second call finds nothing.
  const turn::moved_units_t moved = turn::collect_moved_units(snapshot);
  EXPECT_TRUE(moved.relocated);
  ASSERT_EQ(moved.previous.size(), 2u);
  EXPECT_EQ(moved.previous.at(walker.get()), to_grid_no({1, 1}))
      << "listed twice, reported once with its old cell";
  EXPECT_EQ(moved.previous.at(relocated.get()), to_grid_no({3, 3}));
  EXPECT_FALSE(moved.previous.contains(returner.get()));
  EXPECT_TRUE(logic::moved_unit_list().empty());
  EXPECT_TRUE(turn::collect_moved_units(snapshot).previous.empty()) << "the entries took the new cells";
}

TEST_F(PositionSnapshotTest, AJoinedUnitIsTakenInByTheNextRebuild) {
  // The snapshot is taken before the unit exists, so it has no entry to compare the unit with.
  turn::position_snapshot_t snapshot = turn::make_snapshot(*system_);
  auto joined = Place({1, 1});
  // The noted change makes the next take_snapshot rebuild its entries instead of keeping them.
  unit::note_unit_map_change();
  MoveTo(*joined, {2, 1});
  EXPECT_TRUE(turn::collect_moved_units(snapshot).previous.empty()) << "unknown to the snapshot yet";
  turn::take_snapshot(snapshot, *system_);
  MoveTo(*joined, {3, 1});
  // The rebuild read the unit at (2, 1), so that is the previous cell of the later move to (3, 1),
  // not the cell (1, 1) where it was placed.
  EXPECT_EQ(turn::collect_moved_units(snapshot).previous.at(joined.get()), to_grid_no({2, 1}));
}

// Between two actions the map stays, so the snapshot keeps its entries: a unit moved meanwhile is
// still reported by the next collection, and one that stood still since is not.
TEST_F(PositionSnapshotTest, AMoveBetweenActionsIsReportedAfterAnUnchangedSnapshot) {
  auto mover = Place({1, 1});
  auto stander = Place({3, 1});
  turn::position_snapshot_t snapshot = turn::make_snapshot(*system_);
  EXPECT_TRUE(turn::collect_moved_units(snapshot).previous.empty());
  MoveTo(*mover, {2, 1});
  // No map change was noted, so the mover's entry must stay at (1, 1). Reading the cells afresh
  // here would store (2, 1) and the move would be lost.
  turn::take_snapshot(snapshot, *system_);
  turn::moved_units_t moved = turn::collect_moved_units(snapshot);
  ASSERT_EQ(moved.previous.size(), 1u);
  EXPECT_EQ(moved.previous.at(mover.get()), to_grid_no({1, 1}));
  // The entry now holds (2, 1), written by the collection above and not by this call, so there is
  // no difference left to report.
  turn::take_snapshot(snapshot, *system_);
  EXPECT_TRUE(turn::collect_moved_units(snapshot).previous.empty()) << "nothing moved since";
  MoveTo(*stander, {3, 2});
  moved = turn::collect_moved_units(snapshot);
  ASSERT_EQ(moved.previous.size(), 1u);
  // The stander's entry has been carried unchanged through two snapshots and still gives (3, 1).
  EXPECT_EQ(moved.previous.at(stander.get()), to_grid_no({3, 1}));
}

// The map's entry replaced under the same serial: the snapshot must follow the new unit, and
// drop the old one, gone while the snapshot still refers to it.
TEST_F(PositionSnapshotTest, AUnitReplacedUnderItsSerialIsTakenInByTheNextRebuild) {
  auto first = Place({1, 1});
  const std::int32_t serial = first->serial;
  turn::position_snapshot_t snapshot = turn::make_snapshot(*system_);
  auto second = Place({4, 1});
  // One unit leaves and one entry is overwritten, so the map has the same number of units and the
  // same serials as at the snapshot. Neither would reveal the exchange; the noted change has to.
  system_->units.erase(second->serial);
  system_->units[serial] = second;
  unit::note_unit_map_change();
  // The map's reference went with the assignment above; this gives up the test's own before the
  // rebuild runs over the old entry.
  first.reset();
  turn::take_snapshot(snapshot, *system_);
  MoveTo(*second, {5, 1});
  const turn::moved_units_t moved = turn::collect_moved_units(snapshot);
  ASSERT_EQ(moved.previous.size(), 1u);
  // Entries are looked up by unit and not by serial: the new unit is found under its own pointer,
  // with the cell it had at the rebuild.
  EXPECT_EQ(moved.previous.at(second.get()), to_grid_no({4, 1}));
}

TEST(ScopeStackTest, TheCommandScopeIsReusedWhileItLivesOnTop) {
  // A weak pointer watches the record without prolonging its life, so it can tell at the end
  // whether the stack itself kept it alive.
  std::weak_ptr<turn::scope_record_t> released;
  {
    auto command = turn::acquire_command_scope();
    released = command;
    EXPECT_EQ(turn::acquire_command_scope(), command);
    {
      // This record lies above the command scope and is alive, so the next acquire cannot reach
      // the one below and opens a new one.
      auto ids = turn::open_id_scope({5, 6});
      EXPECT_EQ(ids->ids, (std::vector<std::int32_t>{5, 6}));
      auto inner = turn::acquire_command_scope();
      EXPECT_NE(inner, command) << "a live scope of another kind on top stops the search";
      EXPECT_EQ(inner->kind, turn::kCommandScope);
    }
    // Both inner records died with their block. They are dropped from the top first, which
    // uncovers the still living command scope, and that one is handed out again.
    EXPECT_EQ(turn::acquire_command_scope(), command) << "dead tops are popped";
  }
  EXPECT_TRUE(released.expired()) << "the stack holds its records weakly";
  EXPECT_EQ(turn::acquire_command_scope()->kind, turn::kCommandScope);
}

// One scope of each kind is opened and released before the count starts, leaving blocks that can
// be taken again. The counter is created only afterwards, so it sees just the second opening,
// which must not allocate at all.
TEST(ScopeStackTest, ScopesOpenedAgainTakeTheBlocksOfTheLastOnes) {
  { const auto warm = std::pair{turn::acquire_command_scope(), turn::open_id_scope({})}; }
  const test_support::AllocationCount count;
  {
    const auto command = turn::acquire_command_scope();
    const auto ids = turn::open_id_scope({});
    EXPECT_EQ(command->kind, turn::kCommandScope);
    EXPECT_EQ(ids->kind, 0);
  }
  EXPECT_EQ(count.count(), 0);
}

class TurnOrderTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    system_ = &Start();
  }
  // Gives the reference result: a stable sort with the order object itself as comparison, returned
  // as serials. The candidates are weak pointers, so the units passed in by value keep them
  // lockable until the serials are read.
  template <class Order>
  std::vector<std::int32_t> Sorted(std::vector<std::shared_ptr<battle_test::TestUnit>> units,
                                   const unit::unit_t* player) {
    turn::candidates_t candidates(units.begin(), units.end());
    Order order(*system_, player);
    // The sort takes its comparison by value; std::ref makes every comparison go to this one
    // object instead of to copies.
    std::stable_sort(candidates.begin(), candidates.end(), std::ref(order));
    std::vector<std::int32_t> serials;
    for (const auto& unit : candidates) serials.push_back(unit.lock()->serial);
    return serials;
  }

  system_t* system_ = nullptr;
};

TEST_F(TurnOrderTest, CompanionsGoByCrowdingThenByTheirKeys) {
  auto player = Place({0, 0}, 0x0001);
  auto late = Companion({3, 0}, 1, true);
  auto second = Companion({4, 0}, 2);
  auto first = Companion({5, 0}, 1);
  auto crowded = Companion({0, 0}, 9);
  auto unlisted = Place({5, 3}, 0x0002);
  auto fallen = Companion({1, 3}, 0);
  fallen->set_hp(0.0, false, 0.0);
  // The unit sharing the player's cell leads despite its key 9, then keys 1 and 2 follow. The
  // unlisted unit comes before the late one, although that has key 1, and the fallen one is last
  // although its key is the lowest. The input is shuffled, so keeping the order given would not
  // pass.
  EXPECT_EQ(Sorted<turn::companion_order_t>({fallen, late, unlisted, second, first, crowded}, player.get()),
            (std::vector<std::int32_t>{crowded->serial, first->serial, second->serial, unlisted->serial,
                                       late->serial, fallen->serial}));
}

TEST_F(TurnOrderTest, EnemiesGoBySideBitSizeThenDistance) {
  auto player = Place({0, 0}, 0x0001);
  auto far = Place({5, 3}, 0x0200);
  auto near = Place({3, 0}, 0x0200);
  auto first_bit = Place({5, 0}, 0x0300);
  auto big = Place({2, 2}, 0x0200, 2);
  // The unit with bit 0x0100 set leads from five cells away. Of the rest, the one at (3, 0)
  // precedes the one at (5, 3), and the size 2 unit is last although it stands nearer than the
  // latter.
  EXPECT_EQ(Sorted<turn::enemy_order_t>({big, far, near, first_bit}, player.get()),
            (std::vector<std::int32_t>{first_bit->serial, near->serial, far->serial, big->serial}));
}

TEST_F(TurnOrderTest, TouchingEnemiesInACorridorGoFurthestAheadFirst) {
  // A one-cell-high corridor: both cells are outside rooms.
  LoadFloor({"######", "......", "######"});
  auto player = Place({0, 1}, 0x0001);
  // The player stands at x 0. Facing 2 looks towards higher x, so the unit at 3 precedes the one
  // at 2; facing 6 looks back, so the one at 2 is furthest ahead. With the diagonal facing 1
  // distance decides, and the unit at 2 goes first wherever it stands in the list.
  struct case_t {
    std::int32_t dir;
    grid_point_t a;
    grid_point_t b;
    bool a_first;
  };
  // A diagonal facing decides nothing: the unit nearer to the player goes first.
  const case_t cases[] = {{2, {2, 1}, {3, 1}, false}, {6, {2, 1}, {3, 1}, true}, {1, {3, 1}, {2, 1}, false}};
  for (const case_t& c : cases) {
    auto a = Place(c.a, 0x0200);
    auto b = Place(c.b, 0x0200);
    a->dir = b->dir = c.dir;
    // The pair is always passed as a, b. The sort is stable, so a case that expects b in front
    // cannot pass on a tie.
    const auto sorted = Sorted<turn::enemy_order_t>({a, b}, player.get());
    EXPECT_EQ(sorted.front() == a->serial, c.a_first) << "facing " << c.dir;
    // The next case places units on the same cells, so this pair has to leave the map first.
    system_->units.erase(a->serial);
    system_->units.erase(b->serial);
  }
}

TEST_F(TurnOrderTest, TheTurnsSortsOrderAsTheLibraryStableSortOfTheSameComparisons) {
  // Enemies facing along a corridor away from the player: a touching pair goes furthest ahead
  // first, any other pair nearest first, so their comparisons are no strict weak ordering, and
  // only the same comparisons, made in the same order, leave the same order.
  LoadFloor({"............", "111111111111", "111111111111", "............"});
  auto player = Place({0, 2}, 0x0001);
  std::vector<std::shared_ptr<battle_test::TestUnit>> enemies;
  for (std::int32_t i = 0; i < 36; ++i) {
    // Steps of 5 through 12 columns visit each column once, so every dozen fills a row: rows 0 and
    // 3 are corridor, row 1 is room. For example, i = 25 gives 125 % 12 = 5, cell (5, 1).
    const grid_point_t cell{(i * 5) % 12, i < 12 ? 0 : (i < 24 ? 3 : 1)};
    auto enemy = Place(cell, i % 7 == 0 ? 0x0300 : 0x0200);
    enemy->dir = i < 24 ? 2 : (i * 3) % 8;
    enemies.push_back(enemy);
  }
  enemies[9]->set_hp(0.0, false, 0.0);
  // The sort works on a copy, so the reference below starts from the same input order. With
  // comparisons like these a different start could end differently.
  turn::candidates_t sorted(enemies.begin(), enemies.end());
  turn::sort_enemies(*system_, player.get(), sorted);
  std::vector<std::int32_t> serials;
  for (const auto& unit : sorted) serials.push_back(unit.lock()->serial);
  EXPECT_EQ(serials, Sorted<turn::enemy_order_t>(enemies, player.get()));

  // Two of them share cell (1, 2) and one stands on the player's cell, so crowding, keys and the
  // late flag all take part; the one with the lowest key falls below.
  std::vector<std::shared_ptr<battle_test::TestUnit>> companions{
      Companion({3, 2}, 4), Companion({1, 2}, 2), Companion({1, 2}, 7, true), Companion({6, 2}, 1),
      Companion({0, 2}, 3)};
  companions[3]->set_hp(0.0, false, 0.0);
  turn::candidates_t following(companions.begin(), companions.end());
  turn::sort_companions(*system_, player.get(), following);
  serials.clear();
  for (const auto& unit : following) serials.push_back(unit.lock()->serial);
  EXPECT_EQ(serials, Sorted<turn::companion_order_t>(companions, player.get()));
}

}  // namespace
