// The target-group finds, the controller readers' boolean step and the reservation consumers.
#include "battle/logic/targets/target_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "battle/act/action.h"
#include "battle/core/system.h"
#include "battle/logic/actions/reservation_consumers.h"
#include "battle/unit/controllers.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace velkor::battle;

// A stored array of values, read back.
struct Stored {
  // Kept beside root, which is read out of these bytes, so that both last as long as the cursors a
  // test takes from begin() and end().
  std::vector<std::uint8_t> bytes;
  packed_node_t root;
  explicit Stored(velkor::tree_array_writer_t& writer) : bytes(writer.finish()) {
    const std::uint8_t* position = bytes.data();
    root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  }
  // The result of array() is used unchecked, so the stored value has to be an array, as the writer
  // taken by the constructor makes it. The pointers are good only while this object lives.
  const packed_node_t* begin() const { return root.array()->data(); }
  const packed_node_t* end() const { return begin() + root.array()->size(); }
};

class TargetGroupsTest : public rules_test::RulesTest {
 protected:
  logic::skill_target_t Group(std::vector<std::shared_ptr<unit::unit_t>> units) {
    logic::skill_target_t group;
    group.units = std::move(units);
    return group;
  }
};

TEST_F(TargetGroupsTest, TheLargestGroupIsTheFirstOfTheMostMembers) {
  Start();
  auto a = Place({0, 0});
  // The sizes are 2, 3 and 3, and index 1 wins because an equal later group does not replace it.
  // Size is the length of the list, so the same unit repeated counts each time.
  logic::target_groups_t groups{Group({a, a}), Group({a, a, a}), Group({a, a, a})};
  EXPECT_EQ(logic::largest_target_group(groups) - groups.begin(), 1);
  logic::target_groups_t none;
  EXPECT_EQ(logic::largest_target_group(none), none.end());
}

TEST_F(TargetGroupsTest, GroupsWithoutAValidMember) {
  Start();
  auto valid = Place({0, 0});
  auto fixed = Place({1, 0}, 0, 1, 0x21000200);
  // Replaces the record of the unit just placed with one flagged as a fixed object. It has to
  // follow that Place directly, while the record is still the last one.
  infos_.back() = battle_test::UnitInfo(0x21000200, 1, 50.0f, 0x02);
  struct case_t {
    const char* name;
    std::vector<std::shared_ptr<unit::unit_t>> members;
    bool has_valid;
  };
  const std::vector<case_t> cases = {
      {"empty", {}, false},
      {"all null", {nullptr, nullptr}, false},
      {"all fixed objects", {fixed}, false},
      {"one valid among them", {nullptr, fixed, valid}, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    logic::target_groups_t groups{Group(c.members)};
    // For a single group exactly one of the two finds may succeed. An empty group belongs with
    // those that have no valid member.
    EXPECT_EQ(logic::find_group_with_valid_member(groups) != groups.end(), c.has_valid);
    EXPECT_EQ(logic::find_group_without_valid_member(groups) != groups.end(), !c.has_valid);
  }
  logic::target_groups_t groups{Group({fixed}), Group({valid}), Group({}), Group({nullptr, valid})};
  // As with std::remove_if, the kept groups move to the front and the new end is returned. The
  // fixed-only and the empty group go, which leaves {valid} and {nullptr, valid}. A null inside a
  // kept group stays where it is.
  const auto end = logic::remove_groups_without_valid_member(groups);
  ASSERT_EQ(end - groups.begin(), 2);
  EXPECT_EQ(groups[0].units.size(), 1u);
  EXPECT_EQ(groups[1].units.size(), 2u) << "the kept groups keep their order";
}

TEST_F(TargetGroupsTest, FindUnitOverlappingSkipsNullAndTouchingUnits) {
  Start();
  auto left = Place({0, 0});
  auto right = Place({2, 0});
  const logic::unit_refs_t units{nullptr, left, right};
  // Areas exclude their far edge. The left unit ends at x = 1, where this area begins, so the two
  // only touch, and the first overlap is the right unit at index 2. The narrower area below
  // touches both units and finds neither.
  EXPECT_EQ(logic::find_unit_overlapping(units, {1, 0, 3, 1}) - units.begin(), 2);
  EXPECT_EQ(logic::find_unit_overlapping(units, {1, 0, 2, 1}), units.end());
}

TEST(NextBoolOr, ReadsOneElementOrKeepsTheCursorAtTheEnd) {
  velkor::tree_array_writer_t writer;
  writer.write_bool(true);
  writer.write_int(7);
  writer.write_bool(false);
  const Stored stored(writer);
  const packed_node_t* cursor = stored.begin();
  const packed_node_t* end = stored.end();
  EXPECT_TRUE(logic::next_bool_or(cursor, end, false));
  EXPECT_EQ(cursor, stored.begin() + 1);
  (void)logic::next_bool_or(cursor, end, true);
  // The second element is an integer, not a boolean. The cursor still moves on by one, so the
  // elements after it keep their places.
  EXPECT_EQ(cursor, stored.begin() + 2);
  // The stored false comes back although the default is true, which shows that the element was
  // read.
  EXPECT_FALSE(logic::next_bool_or(cursor, end, true));
  EXPECT_TRUE(logic::next_bool_or(cursor, end, true)) << "the default at the end";
  EXPECT_EQ(cursor, end);
}

// The reservation table is shared by the whole program, so each test works on an empty one and the
// former records are put back afterwards.
class ReservationConsumersTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    saved_ = velkor::data::make_reserves();
    // After the swap saved_ holds the records that were there before, and the global table holds
    // the new, empty set.
    std::swap(saved_->records, velkor::data::reserves().records);
  }
  void TearDown() override {
    // Swapping again restores the old records and leaves whatever the test added in saved_, which
    // is destroyed with the fixture.
    std::swap(saved_->records, velkor::data::reserves().records);
    RulesTest::TearDown();
  }
  // A record of a kind for an owner; kind 2 names the objects' information id.
  void Reserve(std::int32_t kind, std::int32_t owner, std::int32_t value = 0) {
    velkor::tree_array_writer_t writer;
    // The fields are read back in this order, with the owner first and the value fourth. For kind
    // 2 the value is the information id of the reserved objects.
    for (std::int32_t field : {owner, 1, 3, value, 0}) writer.write_int(field);
    const Stored stored(writer);
    const packed_node_t* cursor = stored.begin();
    const packed_node_t* end = stored.end();
    std::unique_ptr<velkor::data::reserve_t<0>> record;
    // Only kinds 1 to 3 build a record. Another kind would put a null pointer into the table, so
    // callers must keep to these.
    if (kind == 1) record = std::make_unique<velkor::data::reserve_t<1>>(cursor, end);
    if (kind == 2) record = std::make_unique<velkor::data::reserve_t<2>>(cursor, end);
    if (kind == 3) record = std::make_unique<velkor::data::reserve_t<3>>(cursor, end);
    // The table is keyed by kind and accepts several records of one kind, as the tests with two
    // owners need.
    velkor::data::reserves().records.emplace(kind, std::move(record));
  }
  std::unique_ptr<velkor::data::reserves_t> saved_;
};

TEST_F(ReservationConsumersTest, CancellingAllEmptiesTheTableAndErasesOnlyObjectsThatWereThere) {
  system_t& system = Start();
  LayTrap({1, 1}, 5);
  const std::int32_t trap_id = infos_.back().id;
  Reserve(2, 0x20000001, trap_id);
  Reserve(2, 0x20000001, 0x21000999);  // its objects are already gone
  Reserve(1, 0x20000002);
  act::action_t action;
  action.world = &system;
  logic::cancel_all_reservations(action);
  EXPECT_TRUE(velkor::data::reserves().records.empty());
  // Three reservations give a single suborder with a single serial. The trap is the only object
  // found: the second id matches nothing, and the record of kind 1 names no object.
  ASSERT_EQ(action.log_suborders.size(), 1u);
  EXPECT_EQ(action.log_suborders[0]->kind(), "erase_actors");
  EXPECT_EQ(action.log_suborders[0]->serials().size(), 1u);
}

TEST_F(ReservationConsumersTest, CancellingAndEndingByOwner) {
  system_t& system = Start();
  Reserve(1, 0x20000001);
  Reserve(1, 0x20000002);
  act::action_t action;
  action.world = &system;
  // The empty set means no owner, not every owner.
  logic::cancel_reservations_of({}, action);
  EXPECT_EQ(velkor::data::reserves().records.size(), 2u) << "an empty set changes nothing";
  logic::cancel_reservations_of({0x20000002}, action);
  ASSERT_EQ(velkor::data::reserves().records.size(), 1u);
  EXPECT_EQ(velkor::data::reserves().records.begin()->second->unit, 0x20000001);

  LayTrap({2, 2}, 6);
  // Owner 0x20000001 now has a record of kind 1 and one of kind 2, and both must go when its
  // reservations end.
  Reserve(2, 0x20000001, infos_.back().id);
  Reserve(1, 0x20000003);
  auto owner = Place({0, 0});
  // Reservations are matched by serial, so the placed unit takes the one named in the records.
  owner->serial = 0x20000001;
  act::orders_t orders;
  logic::end_reservations_of(system, *owner, orders);
  ASSERT_EQ(velkor::data::reserves().records.size(), 1u) << "other owners' reservations stay";
  EXPECT_EQ(velkor::data::reserves().records.begin()->second->unit, 0x20000003);
  // Ending an owner writes to the orders list, where cancelling adds a suborder to the action. The
  // trap gives the one order here, and the record of kind 1 gives none.
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]->kind(), "del_unit_actor");
}

TEST_F(ReservationConsumersTest, AWithdrawnOwnerComesBackAroundTheCellItsRecordKept) {
  system_t& system = Start();
  // The smallest int32. Both relocation coordinates must hold it again after each consumer.
  const std::int32_t invalid = static_cast<std::int32_t>(0x80000000u);
  const std::vector<const char*> consumers = {"cancel all", "cancel of owners", "end of the owner"};
  for (std::size_t consumer = 0; consumer < consumers.size(); ++consumer) {
    SCOPED_TRACE(consumers[consumer]);
    auto owner = Place({4, 2});
    velkor::data::reserves().records.emplace(
        3, std::make_unique<velkor::data::reserve_t<3>>(owner->serial, 1, 3, 4, 2));
    // Puts the owner off the floor as a withdrawn unit. Its old cell (4, 2) survives only in the
    // last two fields of the record.
    owner->area = {-100, -100, -99, -99};
    act::action_t action;
    action.world = &system;
    // The cancelled return aims at the action's area and turns from the kept cell toward it.
    action.aim_area = {1, 2, 2, 3};
    act::orders_t orders;
    if (consumer == 0) logic::cancel_all_reservations(action);
    if (consumer == 1) logic::cancel_reservations_of({owner->serial}, action);
    if (consumer == 2) logic::end_reservations_of(system, *owner, orders);
    EXPECT_TRUE(velkor::data::reserves().records.empty());
    const grid_point_t back{owner->area.x0, owner->area.z0};
    // Both cancelling consumers bring the owner back at the cell of the aim area, (1, 2). Ending
    // has no action to aim with and uses the cell kept in the record, (4, 2).
    EXPECT_EQ(back, (consumer == 2 ? grid_point_t{4, 2} : grid_point_t{1, 2}));
    EXPECT_EQ(system.follow_ups.relocation_x, invalid) << "the relocation point is put back";
    EXPECT_EQ(system.follow_ups.relocation_z, invalid);
    // Removes the returned owner, so that the next round starts without it on the floor.
    system.units.erase(owner->serial);
  }
}

}  // namespace
