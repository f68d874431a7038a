// Timed reservations: what kinds 87 to 89 store, how a negative duration cancels by kind and id,
// and the turn step's countdown with the owner's passive 27 and with the owner gone.
#include "battle/logic/actions/timed_reservations.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/core/system.h"
#include "battle/logic/actions/action_factory.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using records_t = decltype(velkor::data::reserves_t::records);

// Gear whose passive 27 makes its wearer's reservations count down by one a step instead of two.
constexpr std::int32_t kSlowGear = 0x21000a01;

class TimedReservationsTest : public rules_test::PlacedUseTest {
 protected:
  TimedReservationsTest() : PlacedUseTest(0x10000090) {}
  void SetUp() override {
    PlacedUseTest::SetUp();
    saved_ = velkor::data::make_reserves();
    // The reservation table is shared by the whole process. Its records are swapped for an empty
    // set here and swapped back in TearDown, so a test neither sees nor leaves entries of others.
    std::swap(saved_->records, Records());
    Write("btPassive", std::vector{game_tables::Passive(kSlowGear, 27, 0)});
    // CountDown passes this world to the turn step, and the tests look up units, traps and
    // follow-ups through it.
    act_.world = velkor::battle::current_system();
  }
  void TearDown() override {
    std::swap(saved_->records, Records());
    PlacedUseTest::TearDown();
  }
  static records_t& Records() { return velkor::data::reserves().records; }

  // Runs the before-compute of an effect record of a kind made by the factory.
  bool Use(std::int32_t kind, std::int32_t id, std::int32_t duration, std::int32_t third = 0,
           std::int32_t record_id = 0x10800090) {
    // A deque keeps references to its elements valid when it grows at the end, so records from
    // earlier calls stay where they are.
    records_.push_back(rules_test::Effect(record_id, kind));
    velkor::info::skillinf_t& record = records_.back();
    record.params[0] = id;
    record.params[1] = duration;
    record.params[2] = third;
    // The action is destroyed when Use returns, so a reservation has to live on in the table
    // without it.
    std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, nullptr);
    auto* before = dynamic_cast<logic::has_global_before_compute_t*>(action.get());
    EXPECT_NE(before, nullptr) << "kind " << kind;
    return before != nullptr && before->before_compute(use_.targets);
  }
  // The counters after each turn step until the table is empty, at most `steps` steps.
  std::vector<std::int32_t> CountDown(int steps, act::orders_t* orders = nullptr) {
    std::vector<std::int32_t> counters;
    act::orders_t ignored;
    // Only the first entry is read after a step, so the result describes a table holding one
    // reservation. INT_MIN marks the step that emptied the table, and the loop stops there.
    for (int step = 0; step < steps && !Records().empty(); ++step) {
      logic::count_down_reservations(*act_.world, orders != nullptr ? *orders : ignored, nullptr);
      counters.push_back(Records().empty() ? INT_MIN : Records().begin()->second->span);
    }
    return counters;
  }

  std::unique_ptr<velkor::data::reserves_t> saved_;
  std::deque<velkor::info::skillinf_t> records_;
};

TEST_F(TimedReservationsTest, ACounterFallsByTwoOrByOneWithPassive27AndTheEntryEndsAtZeroOrBelow) {
  struct Case {
    const char* name;
    std::int32_t duration;
    bool slow;
    bool owner_gone;
    std::vector<std::int32_t> after_steps;  // INT_MIN: ended
  };
  // A duration d is stored as 2d + 1. For 2 that is 5, which falls by two to 3, 1 and -1 and ends
  // on the third step, or by one to 4, 3, 2, 1 and 0 and ends on the fifth. For 0 it is 1, which
  // either rate ends at once.
  const std::vector<Case> cases = {
      {"duration 2", 2, false, false, {3, 1, INT_MIN}},
      {"duration 2, passive 27", 2, true, false, {4, 3, 2, 1, INT_MIN}},
      {"duration 0", 0, false, false, {INT_MIN}},
      {"duration 0, passive 27", 0, true, false, {INT_MIN}},
      {"owner gone, passive 27", 2, true, true, {3, 1, INT_MIN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records().clear();
    // A new table drops the passives of the previous case; otherwise the slow rate would carry
    // over into the cases after it.
    user_->table = std::make_shared<velkor::data::passive_table_t>();
    if (c.slow) user_->AddPassivesOf(kSlowGear);
    ASSERT_TRUE(Use(87, 7, c.duration));
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records().begin()->second->span, c.duration * 2 + 1);
    // The owner has to be there when the reservation is made and is taken away only then. With no
    // unit to read passive 27 from, the counter falls by two. user_ keeps the unit alive, so it
    // can be put back below.
    if (c.owner_gone) act_.world->units.erase(user_->serial);
    EXPECT_EQ(CountDown(10), c.after_steps);
    act_.world->units[user_->serial] = user_;
  }
}

TEST_F(TimedReservationsTest, ARecordKeepsItsOwnerItsIdAndItsKindsValues) {
  // An id parameter of 0 is replaced by the effect record's id less bit 23: 0x10812345 becomes
  // 0x10012345.
  ASSERT_TRUE(Use(87, 0, 1, 0, 0x10812345));
  ASSERT_TRUE(Use(88, 44, 1, 0x21000777));
  ASSERT_TRUE(Use(87, 45, 2));
  ASSERT_EQ(Records().size(), 3u);
  // The table is keyed by effect kind less 86, so 87 is stored under 1 and 88 under 2. The entry
  // with id 45 was added last but comes second, because its key is 1.
  auto at = Records().begin();
  EXPECT_EQ(at->second->id, 0x10012345) << "the record's own id without bit 23";
  EXPECT_EQ(at->second->unit, user_->serial);
  ++at;
  EXPECT_EQ(at->first, 1) << "after the entries of its key";
  EXPECT_EQ(at->second->id, 45);
  ++at;
  ASSERT_EQ(at->first, 2);
  EXPECT_EQ(at->second->kind, 2);
  EXPECT_EQ(static_cast<const velkor::data::reserve_t<2>&>(*at->second).value, 0x21000777);

  Records().clear();
  // 2 * INT_MAX + 1 does not fit in 32 bits, so the span is held at INT_MAX. It counts down from
  // there by two like any other.
  ASSERT_TRUE(Use(87, 1, INT_MAX));
  EXPECT_EQ(Records().begin()->second->span, INT_MAX) << "2d + 1 held at the int range";
  EXPECT_EQ(CountDown(1), std::vector<std::int32_t>{INT_MAX - 2});
}

TEST_F(TimedReservationsTest, CancellingMatchesKindAndIdOfEveryOwnerAndAZeroIdLooksForZero) {
  auto other = Place({3, 3}, 0x0100);
  ASSERT_TRUE(Use(87, 5, 3));
  ASSERT_TRUE(Use(87, 0, 3, 0, 0x10800006));  // stored under id 0x10000006
  ASSERT_TRUE(Use(88, 5, 3));
  logic::target_entry_t other_entry(other);
  // From here on the second unit owns what Use stores, and it is also the one that cancels.
  use_.user = &other_entry;
  ASSERT_TRUE(Use(87, 5, 3));
  ASSERT_EQ(Records().size(), 4u);

  EXPECT_TRUE(Use(87, 9, -1)) << "no match still answers true";
  EXPECT_EQ(Records().size(), 4u);
  EXPECT_TRUE(Use(87, 0, -1, 0, 0x10800006));
  EXPECT_EQ(Records().size(), 4u) << "a zero id is not replaced by the record's own";
  // The second unit asks for this, yet the first unit's entry goes as well. What stays is the
  // entry of kind 2 with the same id 5 and the kind 1 entry stored under 0x10000006.
  EXPECT_TRUE(Use(87, 5, -1));
  ASSERT_EQ(Records().size(), 2u) << "both owners' kind-1 id-5 entries";
  for (const auto& [kind, record] : Records()) EXPECT_TRUE(kind == 2 || record->id == 0x10000006);
}

TEST_F(TimedReservationsTest, PlacedObjectsGoWhenTheReservationIsCancelledOrRunsOut) {
  LayTrap({2, 2}, 5);
  // LayTrap adds the trap's record at the end of infos_. Its id is the third parameter of kind 88,
  // which ties the object on the floor to the reservation.
  const std::int32_t trap = infos_.back().id;
  ASSERT_TRUE(Use(88, 3, 0, trap));
  ASSERT_TRUE(Use(88, 3, -1));
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(act_.world->lowers.entries.empty());
  // Cancelling happens inside an action, so the removal is shown through that action's log. When
  // the time runs out there is no action, and it goes into the orders given to the turn step.
  ASSERT_EQ(act_.log_suborders.size(), 1u);
  EXPECT_EQ(act_.log_suborders[0]->kind(), "erase_actors");

  LayTrap({3, 2}, 5);
  ASSERT_TRUE(Use(88, 3, 0, infos_.back().id));
  act::orders_t orders;
  CountDown(1, &orders);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(act_.world->lowers.entries.empty());
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]->kind(), "del_unit_actor");
}

TEST_F(TimedReservationsTest, AWithdrawnOwnerLeavesTheFloorAndComesBackWhenItEnds) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "run out");
    // The first pass checks only that the owner is back on the floor, not in which cell, so the
    // second pass sets the starting cell again.
    user_->area = {2, 1, 3, 2};
    ASSERT_TRUE(Use(89, 2, 0));
    // Kind 89 is stored under 3 and keeps the cell the owner left, {2, 1}. The entry is removed
    // further down, so it is read before that.
    const auto& record = static_cast<const velkor::data::reserve_t<3>&>(*Records().begin()->second);
    EXPECT_EQ(record.value, 2);
    EXPECT_EQ(record.second_value, 1);
    // -100 in both coordinates is the mark of a unit that is off the floor.
    EXPECT_EQ(user_->area.x0, -100);
    EXPECT_EQ(user_->area.z0, -100);
    // What the action shows over its user (a burrow's blast) plays where the owner stood.
    EXPECT_EQ((grid_point_t{act_.user.area.x0, act_.user.area.z0}), (grid_point_t{2, 1}));
    act::orders_t orders;
    if (cancel) {
      ASSERT_TRUE(Use(89, 2, -1));
    } else {
      CountDown(1, &orders);
    }
    EXPECT_TRUE(Records().empty());
    EXPECT_GE(user_->area.x0, 0) << "back on the floor";
    EXPECT_GE(user_->area.z0, 0);
    if (!cancel) {
      EXPECT_EQ((grid_point_t{user_->area.x0, user_->area.z0}), (grid_point_t{2, 1}));
    }
    EXPECT_EQ(orders.empty(), cancel) << "running out shows the return";
    // This is shared state of the world, not of the reservation. It must be INT32_MIN again after
    // either way of ending, so that nothing of this return stays behind.
    EXPECT_EQ(act_.world->follow_ups.relocation_x, static_cast<std::int32_t>(0x80000000u)) << "put back";
  }
}

// A withdrawal record read from a save may name any return cell: one off the grid leaves the owner
// off the floor, said in the log, where the search around it ran beyond the coordinates' range.
TEST_F(TimedReservationsTest, AWithdrawalWhoseReturnCellLiesOffTheGridLeavesTheOwnerOffTheFloor) {
  // The extreme values would overflow a 32-bit coordinate as soon as a search added to or
  // subtracted from them. {64, 1} and {2, -1} are small numbers with just one coordinate off the
  // grid.
  const grid_point_t cells[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, 0}, {2, INT32_MAX}, {64, 1}, {2, -1}};
  for (const bool cancel : {true, false}) {
    for (const grid_point_t cell : cells) {
      SCOPED_TRACE(std::string(cancel ? "cancelled, " : "run out, ") + std::to_string(cell.x) + "," +
                   std::to_string(cell.z));
      // Each pass leaves the owner at -100, so it has to be put back on the floor before it can
      // withdraw again.
      user_->area = {2, 1, 3, 2};
      ASSERT_TRUE(Use(89, 2, 0));
      auto& record = static_cast<velkor::data::reserve_t<3>&>(*Records().begin()->second);
      // Overwrites the cell that the withdrawal stored, as a loaded record might hold it, before
      // the reservation ends.
      record.value = cell.x;
      record.second_value = cell.z;
      act::orders_t orders;
      if (cancel) {
        ASSERT_TRUE(Use(89, 2, -1));
      } else {
        CountDown(1, &orders);
      }
      // The entry goes even though the owner cannot return, so the return is not tried again on a
      // later step.
      EXPECT_TRUE(Records().empty());
      EXPECT_EQ(user_->area.x0, -100) << "still off the floor";
      EXPECT_EQ(user_->area.z0, -100);
      EXPECT_EQ(act_.world->follow_ups.relocation_x, static_cast<std::int32_t>(0x80000000u)) << "put back";
    }
  }
}

}  // namespace
