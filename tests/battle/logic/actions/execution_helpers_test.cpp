// The execution's small steps: the defeat reasons, the facing toward a unit, the cell toward a
// point, the drop count's one step, and the passive and condition tests.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/actions/execution_helpers.h"
#include "data/items/item_list.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/random/xorshift.h"

namespace execution_helpers_test {

using namespace velkor::battle;
using velkor::data::rule_stream_t;
using velkor::info::passiveinf_t;

// Calls the small helpers of the execution step one at a time and checks their answers and what
// they leave behind. The defeat tests share a context that gathers the defeated units, the bosses
// and the orders to present, while the unit map tells whether a unit can still be booked. The
// others cover direction and cell choice, the drop stream, passives and conditions, and taking
// items from the bag. Each starts from a fresh floor where it needs one, and the bag tests restore
// the shared bag at their end.
class ExecutionHelpersTest : public rules_test::RulesTest {
 protected:
  // Adds a condition under passive kind 0, the place where the condition tests at the end look for
  // it.
  static void Hold(battle_test::TestUnit& unit, std::int32_t condition) {
    unit.conditions.append(velkor::data::passive_kind(0), {condition, 0, nullptr, nullptr, 5.0});
  }
  void Give(battle_test::TestUnit& unit, std::int32_t kind, std::int32_t p1, std::int32_t p2) {
    // The unit's table keeps a pointer to this record. A deque never moves its elements when it
    // grows at the end, so the pointers of earlier calls stay valid; a vector's would not.
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, kind, p1));
    // The second parameter lies in a raw part of the record, so its bytes are copied in.
    std::memcpy(record.unknown_20, &p2, sizeof p2);
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  std::deque<passiveinf_t> passives_;
};

TEST_F(ExecutionHelpersTest, TheDefeatReasonFollowsTheTableAndEveryDefeatIsBookedOnce) {
  struct case_t {
    std::int32_t doa;
    bool flag;
    bool shared;
    std::int32_t skill;
    // The rows run from strongest to weakest reason. The value 0x80000000 gives 6 whatever else is
    // set; after that the flag or skill 0x1000002b gives 5, a shared user gives 2, and a defeat
    // with none of these gives 0.
    std::int32_t reason;
  } cases[] = {
      {static_cast<std::int32_t>(0x80000000u), true, true, 0, 6},
      {1, true, true, 0, 5},
      {1, false, false, 0x1000002b, 5},
      {1, false, true, 0, 2},
      {1, false, false, 0, 0},
  };
  for (const case_t& c : cases) {
    // Each case needs a new floor, because booking a defeat takes the target out of the unit map.
    system_t& world = Start();
    auto user = Place({0, 0}, 0x0001);
    auto target = Place({1, 0}, 0x0200);
    target->raw_hp = 0.0;
    logic::defeat_context_t context;
    context.world = &world;
    context.skill_id = c.skill;
    act::action_t order;
    std::int32_t reason = -1;
    EXPECT_TRUE(logic::hit_result_code(context, order, c.doa, reason, user.get(), *target, c.flag,
                                       c.shared ? std::shared_ptr<unit::unit_t>(user) : nullptr));
    EXPECT_EQ(reason, c.reason);
    ASSERT_EQ(context.defeated.size(), 1u);
    EXPECT_EQ(world.units.count(target->serial), 0u) << "taken out of the unit map at once";
    EXPECT_EQ(context.bosses.count(target->serial), 1u) << "side byte B bit 1";
    const std::size_t settled = context.orders.size();
    // Books the same target a second time. The context knows the unit already, so no further order
    // may be added.
    logic::register_defeat(context, order, user.get(), *target, 0, 0);
    EXPECT_EQ(context.orders.size(), settled) << "presented once per action";
  }
  logic::defeat_context_t context;
  act::action_t order;
  std::int32_t reason = -1;
  auto unit = Place({2, 0}, 0x0200);
  // An outcome of 0 is no defeat: the call answers false and leaves the reason at the -1 it came
  // with.
  EXPECT_FALSE(logic::hit_result_code(context, order, 0, reason, nullptr, *unit, true, nullptr));
  EXPECT_EQ(reason, -1);
}

TEST_F(ExecutionHelpersTest, ARecordIsBookedOnlyForAUnitStillInTheMapWithAnOutcome) {
  system_t& world = Start();
  auto user = Place({0, 0}, 0x0001);
  auto target = Place({1, 0}, 0x0100);
  logic::defeat_context_t context;
  context.world = &world;
  act::action_t order;
  act::subject_t record;
  record.serial = target->serial;
  // A null record is accepted and books nothing; the next call has a record, but its outcome is
  // still 0.
  logic::hit_result_code_of_record(context, order, nullptr, user.get(), false);
  logic::hit_result_code_of_record(context, order, &record, user.get(), false);
  EXPECT_TRUE(context.defeated.empty()) << "outcome 0";
  record.result_value = act::subject_t::kTakenOff;
  logic::hit_result_code_of_record(context, order, &record, user.get(), true);
  EXPECT_EQ(record.dead_reason, 6) << "6 before the flag's 5";
  EXPECT_EQ(context.defeated.size(), 1u);
  // The record still says that the unit was taken off, but the unit left the map with the first
  // booking. That is what keeps it from being booked twice.
  logic::hit_result_code_of_record(context, order, &record, user.get(), false);
  EXPECT_EQ(context.defeated.size(), 1u) << "gone from the unit map";
}

// The use's own kill credits the user (kind 2, the log's template 244); a unit taken off the floor
// is kind 6; a record whose unit already left the map, or that neither died nor left, is untouched.
TEST_F(ExecutionHelpersTest, AUsesOwnKillIsCreditedToTheUserInTheRecordsGoneKind) {
  struct case_t {
    const char* why;
    bool dead;
    std::int32_t result_value;
    bool in_map;
    bool booked;
    std::int32_t gone_kind;
  } cases[] = {
      {"killed by the use", true, 0, true, true, 2},
      {"taken off the floor", false, act::subject_t::kTakenOff, true, true, 6},
      {"already out of the map", true, 0, false, false, -1},
      {"alive", false, 0, true, false, -1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.why);
    system_t& world = Start();
    auto user = Place({0, 0}, 0x0001);
    auto target = Place({1, 0}, 0x0100);
    // The target pointer keeps the unit alive after the erase, so this case tests its absence from
    // the map and not a missing unit.
    if (!c.in_map) world.units.erase(target->serial);
    logic::defeat_context_t context;
    context.world = &world;
    act::action_t order;
    act::subject_t record;
    record.serial = target->serial;
    record.dead = c.dead;
    record.result_value = c.result_value;
    // -1 is none of the kinds that are handed out, so finding it afterwards proves that the field
    // was not written.
    record.gone_kind = -1;
    EXPECT_EQ(logic::classify_target_record(context, order, record, user.get(), target), c.booked);
    EXPECT_EQ(record.gone_kind, c.gone_kind);
    EXPECT_EQ(context.defeated.size(), c.booked ? 1u : 0u);
  }
}

TEST_F(ExecutionHelpersTest, AUnitFacesTheHolderOrTurnsAroundOnTheSameArea) {
  Start();
  auto holder = Place({2, 2}, 0x0100);
  auto east = Place({4, 2}, 0x0100);
  auto north = Place({2, 0}, 0x0100);
  // The holder itself is told apart from another unit on the same area: it gets -1, while the twin
  // below is turned around.
  EXPECT_EQ(logic::facing_toward(*holder, *holder), -1);
  EXPECT_EQ(logic::facing_toward(*holder, *east), 2);
  EXPECT_EQ(logic::facing_toward(*holder, *north), 0);
  // On the same area there is no direction between the two, so the twin's own facing is turned by
  // half of the eight directions: 1 becomes 5. Direction 8 is outside 0 to 7 and gives -1.
  auto twin = Place({2, 2}, 0x0100);
  twin->dir = 1;
  EXPECT_EQ(logic::facing_toward(*holder, *twin), 5) << "the opposite of its own facing";
  twin->dir = 8;
  EXPECT_EQ(logic::facing_toward(*holder, *twin), -1) << "no direction to turn from";
}

TEST_F(ExecutionHelpersTest, TheCellTowardAPointPrefersAlignedThenNearerCells) {
  struct case_t {
    grid_rect_t rect;
    grid_point_t p;
    velkor::battle::float_point_t q;
    bool diagonal;
    velkor::battle::float_point_t expected;
  } cases[] = {
      {{3, 3, 4, 4}, {0, 0}, {0.0f, 0.0f}, false, {3.0f, 3.0f}},
      {{2, 2, 5, 5}, {0, 3}, {0.0f, 3.0f}, false, {2.0f, 3.0f}},
      {{2, 2, 5, 5}, {0, 0}, {0.0f, 0.0f}, true, {2.0f, 2.0f}},
      {{2, 2, 4, 4}, {6, 6}, {3.0f, 2.0f}, false, {3.0f, 3.0f}},
  };
  for (const case_t& c : cases) {
    const auto cell = logic::pick_cell_toward(c.rect, c.p, c.q, c.diagonal);
    EXPECT_EQ(cell.x, c.expected.x) << c.rect.x0 << "," << c.p.x;
    EXPECT_EQ(cell.z, c.expected.z) << c.rect.x0 << "," << c.p.x;
  }
  // Equal edges leave no cell to choose from, so the answer falls back to the centre.
  const grid_rect_t empty{2, 2, 2, 2};
  EXPECT_EQ(logic::pick_cell_toward(empty, {0, 0}, {0.0f, 0.0f}, false).x, rect_center(empty).x)
      << "no cell: the centre";
}

TEST_F(ExecutionHelpersTest, TheDropCountMovesTheSavedStreamOneStepWhateverItAnswers) {
  Start();
  // Computes the state that a stream word has after exactly one draw, for comparison with the
  // saved word.
  const auto step = [](std::uint32_t word) {
    xorshift32_t generator(word);
    generator.next();
    return generator.state();
  };
  struct case_t {
    double chance;
    double weights[3];
    std::uint32_t n;
    std::uint32_t expected;
  } cases[] = {
      {0.0, {1.0, 1.0, 1.0}, 5, 0}, {1.0, {0.0, 0.0, 5.0}, 1, 1}, {1.0, {0.0, 0.0, 0.0}, 4, 1},
      {1.0, {0.0, 0.0, 5.0}, 4, 3}, {1.0, {0.0, 0.0, 5.0}, 2, 2},
  };
  for (const case_t& c : cases) {
    // Entry 226 is the chance of a drop, and 227 to 229 are the weights for one, two and three.
    WriteConfig({{226, c.chance}, {227, c.weights[0]}, {228, c.weights[1]}, {229, c.weights[2]}});
    auto& word = velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::drop);
    word = 0x2468ace1u;
    EXPECT_EQ(logic::roll_drop_count(c.n), c.expected) << c.chance << " " << c.n;
    // Holds for a chance of 0 as well: a roll that yields nothing must use up its step, or later
    // drops would depend on the earlier result.
    EXPECT_EQ(StreamWord(rule_stream_t::drop), step(0x2468ace1u));
  }
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::drop) = 7;
  EXPECT_EQ(logic::roll_drop_count(0), 0u);
  EXPECT_EQ(StreamWord(rule_stream_t::drop), 7u) << "none to break: nothing drawn";
}

TEST_F(ExecutionHelpersTest, PassiveValuesAndConditionListsAnswerAsTheirModesSay) {
  Start();
  auto unit = Place({1, 1}, 0x0100);
  // The last argument is the key that is searched for. The first and third passives carry
  // 0x10000040, so their values come back in the order in which they were added.
  Give(*unit, 116, 0x24000003, 0x10000040);
  Give(*unit, 116, 0x24000004, 0x10000041);
  Give(*unit, 116, 0x24000005, 0x10000040);
  EXPECT_EQ(logic::collect_passive_values(*unit, 0, 116, 0x10000040),
            (std::vector<std::int32_t>{0x24000003, 0x24000005}));
  EXPECT_TRUE(logic::collect_passive_values(*unit, 0, 130, 0x10000040).empty())
      << "mode 0 without the passive";
  EXPECT_TRUE(logic::collect_passive_values(*unit, 2, 116, 0x10000040).empty());
  Hold(*unit, 0x24000003);
  const std::vector<std::int32_t> both{0x24000003, 0x24000005};
  // The unit holds only the first of the two conditions. One is therefore missing, and it is
  // equally untrue that none is present.
  EXPECT_TRUE(logic::any_condition_missing(both, *unit));
  EXPECT_FALSE(logic::any_condition_missing({}, *unit));
  EXPECT_FALSE(logic::no_condition_present(both, *unit));
  EXPECT_TRUE(logic::no_condition_present({0x24000005}, *unit));
  // An empty list answers false here too, although no condition of it is present, so a caller
  // can't read false as proof that one was found.
  EXPECT_FALSE(logic::no_condition_present({}, *unit));
}

TEST_F(ExecutionHelpersTest, TheBagTakerTakesOneLooseItemAndLeavesAWornCursedOne) {
  Start();
  auto& bag = velkor::data::bag();
  const std::vector<velkor::data::item_t> saved = bag.records();
  velkor::data::item_t worn;
  worn.id = 0x21000601;
  worn.flags = velkor::data::item_t::kEquipment | velkor::data::item_t::kCursed;
  worn.wearer = 3;
  velkor::data::item_t loose;
  loose.id = 0x21000601;
  bag.modify() = {worn, loose};
  logic::item_taker_t taker;
  taker.wanted = 0x21000601;
  // A copy with the same id and contents. It must be refused because the taker goes by the
  // record's place in the bag and not by its values.
  velkor::data::item_t outside = loose;
  EXPECT_FALSE(taker(outside)) << "an item outside the bag";
  EXPECT_FALSE(taker(bag.records()[0]));
  // Taking the item removes this record from the bag, so a reference to it must not be used after
  // the call.
  EXPECT_TRUE(taker(bag.records()[1]));
  EXPECT_EQ(bag.records().size(), 1u);
  EXPECT_EQ(taker.taken, (std::vector<std::int32_t>{0x21000601}));
  bag.modify() = saved;
}

TEST_F(ExecutionHelpersTest, TheBagTakerUsesUpOnePieceOfAStack) {
  Start();
  auto& bag = velkor::data::bag();
  const std::vector<velkor::data::item_t> saved = bag.records();
  velkor::data::item_t stack;
  stack.id = 0x06000001;
  stack.stack_count = 3;
  bag.modify() = {stack};
  // Starting from 3, the two rounds leave 2 and 1. Each round has a new taker, as one taker is
  // used for one piece.
  for (const int left : {2, 1}) {
    logic::item_taker_t taker;
    taker.wanted = stack.id;
    ASSERT_TRUE(taker(bag.records()[0]));
    ASSERT_EQ(bag.records().size(), 1u);
    EXPECT_EQ(bag.records()[0].stack_count, left);
  }
  logic::item_taker_t last;
  last.wanted = stack.id;
  EXPECT_TRUE(last(bag.records()[0]));
  EXPECT_TRUE(bag.records().empty()) << "the last piece takes the record with it";
  bag.modify() = saved;
}

}  // namespace execution_helpers_test
