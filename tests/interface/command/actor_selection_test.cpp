// Selecting the pending commands of units: which nodes the predicates accept, and the joins over
// a queue that wait for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/command/actor_selection.h"
#include "interface/command/command.h"
#include "interface/command/waits.h"
#include "tests/interface/view/view_fixture.h"

namespace {

using velkor::Interface::has_actor_t;
using velkor::Interface::has_actors_t;
using velkor::Interface::implement_t;
using velkor::Interface::is_actor_t;
using velkor::Interface::is_actors_t;
using velkor::Interface::odd_t;

// A node bound to one unit, held open until finished by hand.
class OneUnitNode : public velkor::driver::node_t, public has_actor_t {
 public:
  explicit OneUnitNode(std::int32_t unit) : has_actor_t(unit) {}
};

// A node bound to several units at once. One matching id is enough for a predicate to accept it.
class ManyUnitsNode : public velkor::driver::node_t, public has_actors_t {
 public:
  explicit ManyUnitsNode(std::vector<std::int32_t> units) : has_actors_t(std::move(units)) {}
};

// Raises the flag directly instead of calling finish(), then hands the same node back so that it
// can be built in one expression.
std::shared_ptr<velkor::driver::node_t> Finished(std::shared_ptr<velkor::driver::node_t> node) {
  node->finished = true;
  return node;
}

TEST(CommandSelection, WhichNodesEachPredicateAccepts) {
  const auto one = std::make_shared<OneUnitNode>(5);
  const auto other = std::make_shared<OneUnitNode>(6);
  const auto many = std::make_shared<ManyUnitsNode>(std::vector<std::int32_t>{9, 5, 3});
  // The watched reference is empty, but the node has not been driven yet, so it still counts as
  // unfinished.
  const auto odd = std::make_shared<odd_t>(nullptr, std::weak_ptr<const void>());
  const auto plain = std::make_shared<velkor::driver::dummy_t>();
  const auto finished_one = Finished(std::make_shared<OneUnitNode>(5));
  const auto finished_odd = Finished(std::make_shared<odd_t>(nullptr, std::weak_ptr<const void>()));

  struct Case {
    const char* name;
    std::function<bool(const velkor::driver::node_t&)> predicate;
    std::vector<bool> accepts;  // one, other, many, odd, plain, finished one, finished odd
  };
  const std::vector<std::int32_t> borrowed{6, 7};
  // Three columns hold for every row: an unfinished odd wait is accepted even by a predicate
  // without ids, a node bound to no unit is refused, and so is a finished node, whatever it is
  // bound to.
  const Case cases[] = {
      {"is_actor 5", is_actor_t(5), {true, false, true, true, false, false, false}},
      {"is_actor 3", is_actor_t(3), {false, false, true, true, false, false, false}},
      {"is_actors 0 0", is_actors_t(nullptr, 0, 0, 0, 0), {false, false, false, true, false, false, false}},
      {"is_actors 5 5", is_actors_t(nullptr, 0, 0, 5, 5), {true, false, true, true, false, false, false}},
      {"is_actors {6, 7}", is_actors_t(borrowed), {false, true, false, true, false, false, false}},
      {"is_actors {9, 6}", is_actors_t(std::vector<std::int32_t>{9, 6}), {false, true, true, true, false, false, false}},
  };
  // The order must match the columns of accepts, since the two are paired by index.
  const velkor::driver::node_t* nodes[] = {one.get(), other.get(), many.get(), odd.get(),
                                           plain.get(), finished_one.get(), finished_odd.get()};
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < std::size(nodes); ++i) EXPECT_EQ(c.predicate(*nodes[i]), c.accepts[i]) << c.name << " node " << i;
  }
}

TEST(CommandSelection, RecordsAreReadAtTheirStrideAndZeroIdsAreSkippedButDuplicatesKept) {
  // The id fills the first 4 of 16 bytes, so a wrong stride would read padding as ids.
  struct Record {
    std::int32_t unit;
    float padding[3];
  };
  const Record records[] = {{7, {}}, {0, {}}, {3, {}}};
  // The records give 7, 0 and 3. The extra 7 is added although it is already there, and the extra
  // 0 is dropped, which sorted makes {0, 3, 7, 7}.
  const is_actors_t predicate(records, std::size(records), sizeof(Record), 7, 0);
  EXPECT_EQ(predicate.list(), (std::vector<std::int32_t>{0, 3, 7, 7}))
      << "record ids are taken as they are; of the two extra ids only non-zero ones";
  // The count of 5 goes with a null array and must be ignored, which leaves the extra id 4 as the
  // whole list.
  EXPECT_EQ(is_actors_t(nullptr, 5, sizeof(Record), 0, 4).list(), std::vector<std::int32_t>{4})
      << "no array: its count is not read";
}

TEST(CommandSelection, ACopyOfABorrowingPredicateOwnsItsList) {
  // Held by pointer so that the list can be destroyed while both predicates still exist.
  auto ids = std::make_unique<std::vector<std::int32_t>>(std::vector<std::int32_t>{2, 4});
  // This one refers to the caller's list and must not be used once ids is reset; after that the
  // test touches only the copy.
  const is_actors_t borrowing = is_actors_t::borrowing(*ids);
  EXPECT_TRUE(borrowing.borrowed());
  // Copying turns the borrowed list into an owned one, so a predicate that is stored, for example
  // in a std::function, does not depend on the caller's list.
  const is_actors_t copy = borrowing;
  ids.reset();
  EXPECT_FALSE(copy.borrowed());
  EXPECT_EQ(copy.list(), (std::vector<std::int32_t>{2, 4}));
  EXPECT_TRUE(copy(OneUnitNode(4)));
}

class CommandJoinTest : public view_test::ViewFixture {};

TEST_F(CommandJoinTest, AJoinOverUnitsWithNothingPendingFinishesAtTheNextDrive) {
  // No command matches, yet a real node comes back that a caller can chain on. It finishes when
  // its queue is driven, not inside this call.
  const auto join = facade().select_actor_commands(0x20000001);
  ASSERT_NE(join, nullptr);
  EXPECT_FALSE(join->finished);
  frame(0.02);
  EXPECT_TRUE(join->finished);
}

TEST_F(CommandJoinTest, AJoinWaitsForTheUnitsCommandsAndEveryOddWaitOfItsQueue) {
  // The joins watch their nodes expire: the queues hold the only references.
  const std::weak_ptr<velkor::driver::node_t> mine = facade().second_driver().push(std::make_shared<OneUnitNode>(5));
  const std::weak_ptr<velkor::driver::node_t> others =
      facade().second_driver().push(std::make_shared<OneUnitNode>(6));
  // The odd wait is bound to no unit and lasts as long as this token, so it holds up the joins of
  // the second queue whichever unit they ask for.
  auto token = std::make_shared<int>(0);
  facade().second_driver().push(facade().odd(token));
  // Unit 5 also has a command in the first queue. The join over the second queue must finish while
  // this one is still running.
  const std::weak_ptr<velkor::driver::node_t> in_first =
      facade().first_driver().push(std::make_shared<OneUnitNode>(5));

  const auto join = facade().select_driver_actor_commands(5);
  // The zero stands for no unit, so this join depends on unit 6 and the odd wait.
  const auto pair = facade().select_driver_actor_commands_pair(0, 6);
  const auto first_queue_join = facade().select_actors_commands({5});
  frame(0.02);
  EXPECT_FALSE(join->finished);
  // The pointer from lock() lives just for this statement. Keeping it would stop the node from
  // expiring, and the join would go on waiting.
  mine.lock()->finish();
  frame(0.02);
  EXPECT_FALSE(join->finished) << "the odd wait still runs";
  token.reset();
  // Two frames are allowed because the odd wait has to end and leave its queue before the join can
  // see it expired.
  frame(0.02);
  frame(0.02);
  EXPECT_TRUE(join->finished);
  EXPECT_FALSE(pair->finished) << "unit 6's command still runs";
  others.lock()->finish();
  frame(0.02);
  EXPECT_TRUE(pair->finished);
  // Unit 5's command in the second queue ended long ago; this join is held by the one in the first
  // queue.
  EXPECT_FALSE(first_queue_join->finished);
  in_first.lock()->finish();
  frame(0.02);
  EXPECT_TRUE(first_queue_join->finished);
}

}  // namespace
